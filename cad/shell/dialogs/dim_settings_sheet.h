#pragma once
// The dimension settings in Qt: the sheet "寸法の設定" (pages 寸法線, 寸法値,
// 矢印), the sheet "補助線" (pages 直線, 合計), the dialogs "引出し線",
// "バルーン" and "寸法許容差", over the data of
// cad/annotation/dim_settings_dlgs.h and dim_tolerance.h.  A page that
// refuses a value when it is left beeps, focuses the value and stays.

#include <QIcon>
#include <QPoint>

#include <functional>

#include "cad/annotation/dim_settings_dlgs.h"
#include "cad/annotation/dim_tolerance.h"

class QWidget;

namespace tv {

class DrawSession;
class DrawAppSettings;

// A terminator list's picture of an arrowhead kind (0: the empty one): the
// picture the option strip's arrow lists show for that kind (32 x 16), of
// the second set (the head pointing inward, 内向き) when inward.
QIcon DimArrowIcon(int kind, bool inward = false);

// Each runs modally over the data; true for OK (the data then holds the
// accepted values).
// colorAndLayer opens the figure colour and layer dialog over the sheet
// ("色とﾚｲﾔ(&Z)..."; unset: the button is disabled).
bool RunDimSettingsSheet(DimSettingsSheetData& data, QWidget* parent,
                         const std::function<void(QWidget*)>& colorAndLayer = {});
bool RunDimExtLineSheet(DimExtLineSheetData& data, QWidget* parent);
bool RunDimLabelDialog(CDimLabelDlgData& data, QWidget* parent);
// `near` is the screen point the dialog opens beside (null: centred).
bool RunDimToleranceDialog(DimToleranceDlgData& data, QWidget* parent, const QPoint* near);
// The tolerance dialog as a positioned dialog: it opens 5 pixels beyond the
// client point `at` of the anchor window, kept inside that window.
bool RunDimToleranceDialogAt(DimToleranceDlgData& data, QWidget* parent, QWidget* anchor,
                             QPoint at);

// The layer dialog's "オプション": the layer page's four layer-access
// options and the scale page (dimension scale choice, "Write_Scale").
struct LayerAccessOptions {
  bool writeLayer = true;  // "Write_Layer"
  bool viewLayer = false;  // "View_Layer"
  bool editLayer = false;  // "Edit_Layer"
  bool layerData = false;  // "Layer_Data"
};
bool RunLayerAndScaleOptions(LayerAccessOptions* layer, int* scale, int* writeScale,
                             QWidget* parent);

// The settings the dimension sheets and dialogs edit, from the program's
// settings (app.program.dim) into the profile copies of groups 6, 7 and 9 and the
// scale options.
void DimSheetSettingsToProfile(DrawAppSettings& app);

}  // namespace tv
