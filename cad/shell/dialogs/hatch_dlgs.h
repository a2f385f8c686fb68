#pragma once
// The hatch dialogs: "パターン" (the nine pattern previews, angle, real-size
// pitches, pitch editing and storing the defaults) over CHattingDlgData,
// "パターンの編集" (two pitches) over CChangeHatDlgData
// (cad/annotation/hatch_settings.h) and "分割数" (the perspective hatch's
// counts) over CHatPersDlgData (cad/annotation/hatch_persp.h).
#include <functional>

#include "cad/annotation/hatch_persp.h"
#include "cad/annotation/hatch_settings.h"

class QPoint;
class QWidget;

namespace tv {

class DrawSession;

// Each runs its dialog modally: 1 (OK) or 2 (cancel).
int RunHattingDialog(CHattingDlgData& data, QWidget* parent);
int RunChangeHatDialog(CChangeHatDlgData& data, QWidget* parent);
// near: the screen point the dialog opens beside (null: the toolkit's).
int RunHatPersDialog(CHatPersDlgData& data, QWidget* parent, const QPoint* near);

// Installs the three dialogs: the pattern dialog of the session's 32975
// command, the pitch editor (process-wide hook) and the perspective
// hatch's count dialog.  storeDefaults writes the nine "Hat#%d" keys,
// refreshOptionBar rebuilds the option bar.
void InstallHatchDialogs(DrawSession& session, QWidget* parent, std::function<void()> storeDefaults,
                         std::function<void()> refreshOptionBar);

}  // namespace tv
