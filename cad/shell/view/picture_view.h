#pragma once
// The drawing view's side of the pictures placed on a drawing
// (cad/model/cntr_items.h): the selected picture, moving and resizing it
// with the tracker, the selection frame, and the view's picture commands:
// insert (57856, also for a dropped file), order (33246-33249, 33480,
// 33481), scale (33226), delete (57632) and cut (57635).  The verb menu
// item 33484 stays disabled: pictures have no program of their own here.
// Dialogs and messages come through hooks the frame sets (picture_wiring).

#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cad/model/cntr_items.h"
#include "cad/shell/settings/file_dialog.h"

class QPainter;

namespace tv {

class CDrawView;
class CommandMap;
struct DrawContext;

inline constexpr unsigned ID_INSERT_OBJECT_CMD = 57856;
inline constexpr unsigned ID_ITEM_SCALE_CMD = 33226;
inline constexpr unsigned ID_ITEM_VERB_MENU = 33484;
inline constexpr unsigned ID_ITEM_DELETE_CMD = 57632;
inline constexpr unsigned ID_ITEM_CUT_CMD = 57635;
inline constexpr unsigned ID_OBJECT_MENU = 231;

// The insertable-types table: (extension, filter pattern, description).
struct InsertableType {
  const char* ext;
  const char* pattern;
  const char* description;
};
extern const InsertableType kInsertableTypes[9];
// Whether this program decodes pictures of the extension ("jpg", ".png" ...).
bool HasInsertableServer(const std::string& ext);
// The file dialog's rows: the table's entries this program decodes, then
// all files.
FileFilterList InsertObjectFilters();
// "このファイルは図面に埋め込めません。" and the like (UTF-8).
QString NotEmbeddableMessage(const std::string& fileName);

// The world-to-device mapping of a drawing context for the items.
class DcCntrMapping final : public ICntrMapping {
 public:
  explicit DcCntrMapping(const DrawContext* dc) : m_dc(dc) {}
  void WorldToDevice(double x, double y, int* dx, int* dy) const override;
  void DeviceToWorld(int x, int y, double* wx, double* wy) const override;

 private:
  const DrawContext* m_dc;
};

class PictureItemsView {
 public:
  explicit PictureItemsView(CDrawView& view);

  struct Hooks {
    // The insert dialog: true with the path and the link choice.
    std::function<bool(const std::string& title, const FileFilterList& filters,
                       std::string* path, bool* link)>
        promptFile;
    // The scale dialog: true on OK with the values changed in place.
    std::function<bool(int* heightPercent, int* widthPercent, bool* keep, double baseHeight,
                       double baseWidth)>
        scaleDialog;
    // A message box (UTF-8).
    std::function<void(const QString& text)> message;
    // Puts the picture on the clipboard (cut).
    std::function<void(const std::string& bytes)> copyPicture;
    // Whether a right click on an empty spot may select a picture.
    std::function<bool()> objectSelectMode;
  };
  Hooks hooks;

  void Register(CommandMap& map);

  CDrawCntrItem* Selected() const;
  void Select(CDrawCntrItem* item);

  // Mouse: true when the event was taken (a picture hit while no command
  // runs, or a tracking under way).
  bool Press(int x, int y);
  bool Move(int x, int y);
  bool Release(int x, int y);
  bool DoubleClick(int x, int y);
  bool Tracking() const { return handle_ != CNTR_HIT_NONE; }
  // The right click: true when the object menu is to be shown (a picture
  // is selected, or, with the selection mode, one is under the point of an
  // empty spot — entityFound false).
  bool WantsObjectMenu(int x, int y, bool entityFound);
  // The selection frame with its handles and the rectangle being tracked.
  void PaintOverlay(QPainter& p) const;

  // The file the next insertion takes instead of asking (a dropped file).
  void SetDroppedFile(const std::string& path) { dropped_ = path; }
  // Commands.
  void OnInsertObject();
  // Inserts the picture file centred at the view's centre; false (after
  // a message) when it is no picture this program decodes.
  bool InsertFile(const std::string& path, bool link);
  void OnItemOrder(unsigned id);
  void OnItemScale();
  void OnDelete();
  void OnCut();

  // The device rectangles of every item from the view's mapping.
  void UpdateDeviceRects();

 private:
  CDrawDoc& Doc() const;
  CCntrTracker TrackerFor(const CDrawCntrItem& item) const;
  void Redraw();

  CDrawView& view_;
  std::uint64_t selected_ = 0;  // serial of the selected item, 0 none
  int handle_ = CNTR_HIT_NONE;
  QPoint pressAt_;
  CntrRect startRect_, trackRect_;
  std::string dropped_;
};

}  // namespace tv
