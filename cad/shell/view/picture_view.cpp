/*
 * Puts picture files on a drawing and lets the user select, drag, scale, reorder and remove them.
 * The selection is kept as a serial number and looked up in the document's list on each use. Mouse
 * hits are tested in device coordinates, so the items' rectangles are refreshed from the view's
 * mapping first. A drag runs through Press, Move and Release, and the item itself is changed only
 * in Release. Insertion goes from OnInsertObject to InsertFile, which checks the file completely
 * before it touches the document's list.
 */
#include "cad/shell/view/picture_view.h"

#include <QByteArray>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "cad/engine/draw_context.h"
#include "cad/model/draw_doc.h"
#include "cad/output/qt/picture_items.h"
#include "cad/res/command_router.h"
#include "cad/shell/view/draw_view.h"

namespace tv {

const InsertableType kInsertableTypes[9] = {
    {".jpg", ".jpg;*.jpeg", "JPEG (*.jpg;*.jpeg)"},
    {".gif", ".gif", "GIF (*.gif)"},
    {".png", ".png", "PNG (*.png)"},
    {".bmp", ".bmp", "Bitmap (*.bmp)"},
    {".tif", ".tif;*.tiff", "TIFF (*.tif;*.tiff)"},
    {".doc", ".doc", "Word (*.doc)"},
    {".xls", ".xls;*.xlc", "Excel (*.xls;*.xlc)"},
    {".ppt", ".ppt;*.pps", "PowerPoint (*.ppt;*.pps)"},
    {".pdf", ".pdf", "Acrobat (*.pdf)"},
};

namespace {

// Pictures larger than this are not read into a drawing.
constexpr std::uintmax_t kMaxPictureBytes = std::uintmax_t{512} << 20;

std::string LowerExt(const std::string& path) {
  std::string e = std::filesystem::path(path).extension().string();
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // the bytes of non-ASCII names can be.
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

QByteArray QtFormatName(PictureFormat f) {
  switch (f) {
    case PictureFormat::Jpeg: return "jpeg";
    case PictureFormat::Gif: return "gif";
    case PictureFormat::Png: return "png";
    case PictureFormat::Bmp: return "bmp";
    case PictureFormat::Tiff: return "tiff";
    default: return {};
  }
}

}  // namespace

// A format without a Qt name is refused; for the others the answer depends on the image plugins Qt
// finds at run time, so the dialog's rows can differ between installations.
bool HasInsertableServer(const std::string& ext) {
  const QByteArray name = QtFormatName(PictureFormatOfExtension(ext));
  return !name.isEmpty() && QImageReader::supportedImageFormats().contains(name);
}

FileFilterList InsertObjectFilters() {
  FileFilterList rows;
  // The table's patterns lack their first star, which is added here: ".jpg;*.jpeg" becomes
  // "*.jpg;*.jpeg".
  for (const InsertableType& t : kInsertableTypes)
    if (HasInsertableServer(t.ext)) rows.emplace_back(t.description, std::string("*") + t.pattern);
  rows.emplace_back("すべてのファイル (*.*)", "*.*");
  return rows;
}

QString NotEmbeddableMessage(const std::string& fileName) {
  return QStringLiteral("%1\nこのファイルは図面に埋め込めません。図面に挿入できるのは画像ファイル"
                        "（JPEG、GIF、PNG、BMP、TIFF）だけです。")
      .arg(QString::fromStdString(fileName));
}

void DcCntrMapping::WorldToDevice(double x, double y, int* dx, int* dy) const {
  const DevPoint p = DcWorldToDevice(m_dc, x, y);
  *dx = p.x;
  *dy = p.y;
}

void DcCntrMapping::DeviceToWorld(int x, int y, double* wx, double* wy) const {
  const tagBPOINT w = DcDeviceToWorld(m_dc, {x, y});
  *wx = w.x;
  *wy = w.y;
}

// ---- PictureItemsView ----------------------------------------------------------------------

PictureItemsView::PictureItemsView(CDrawView& view) : view_(view) {}

CDrawDoc& PictureItemsView::Doc() const { return view_.Doc(); }

// When the item has left the list this gives null although selected_ still holds its serial, so
// callers must test the pointer and not the number.
CDrawCntrItem* PictureItemsView::Selected() const {
  if (selected_ == 0) return nullptr;
  const CntrItemList& list = DocCntrItemsView(Doc());
  for (int i = 0; i < list.Count(); ++i)
    if (list.At(i)->Serial() == selected_) return list.At(i);
  return nullptr;
}

void PictureItemsView::Select(CDrawCntrItem* item) {
  const std::uint64_t s = item ? item->Serial() : 0;
  if (s == selected_) return;
  selected_ = s;
  if (QWidget* c = view_.Canvas()) c->update();
}

// Must run before a hit test or a paint that follows a change of zoom, scroll position or item
// placement, since m_rect is only a cached device rectangle.
void PictureItemsView::UpdateDeviceRects() {
  const CntrItemList& list = DocCntrItemsView(Doc());
  const DcCntrMapping map(view_.Context());
  for (int i = 0; i < list.Count(); ++i) list.At(i)->UpdateDeviceRect(map);
}

CCntrTracker PictureItemsView::TrackerFor(const CDrawCntrItem& item) const {
  CCntrTracker t;
  const CntrRect& r = item.m_rect;
  // The item's rectangle may have its sides swapped; the tracker gets it with left <= right and
  // top <= bottom.
  t.m_rect = {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
              std::max(r.top, r.bottom)};
  t.m_bKeepProportions = item.m_bKeepProportions;
  const DrawContext* dc = view_.Context();
  // At a small zoom the natural size can round to 0 pixels; the floor of 1 keeps the tracker's
  // proportions usable.
  t.m_nNaturalWidth = std::max(1, DcWorldToDeviceLength(dc, item.m_dNaturalWidth));
  t.m_nNaturalHeight = std::max(1, DcWorldToDeviceLength(dc, item.m_dNaturalHeight));
  return t;
}

void PictureItemsView::Redraw() {
  UpdateDeviceRects();
  view_.InvalidateView();
}

bool PictureItemsView::Press(int x, int y) {
  CntrItemList& list = DocCntrItems(Doc());
  if (list.Empty()) return false;
  // While a command runs the click is the command's; a selection ends.
  if (view_.Session().engine.nCommand != 0) {
    Select(nullptr);
    return false;
  }
  UpdateDeviceRects();
  CDrawCntrItem* item = nullptr;
  int handle = CNTR_HIT_NONE;
  // The selected picture is tried before the list, so its handles can be grabbed even where
  // another picture overlaps them.
  if (CDrawCntrItem* sel = Selected()) {
    handle = TrackerFor(*sel).HitTest(x, y);
    if (handle != CNTR_HIT_NONE) item = sel;
  }
  if (!item) {
    item = list.HitTest(x, y);
    if (item) handle = CNTR_HIT_MIDDLE;
  }
  // A miss passes null here, which is how a click beside the pictures clears the selection.
  Select(item);
  if (!item) return false;
  // Setting handle_ starts the drag, because Tracking() looks at nothing else.
  handle_ = handle;
  pressAt_ = {x, y};
  // Both rectangles start equal, which lets Release tell a plain click from a drag.
  startRect_ = trackRect_ = TrackerFor(*item).m_rect;
  return true;
}

bool PictureItemsView::Move(int x, int y) {
  if (!Tracking()) return false;
  CDrawCntrItem* item = Selected();
  // The item can vanish during a drag; the tracking is then given up.
  if (!item) {
    handle_ = CNTR_HIT_NONE;
    return false;
  }
  // The offset counts from the press point and is applied to the starting rectangle, so rounding
  // does not add up over many moves. A press at (100, 100) and a pointer at (130, 110) give 30 and
  // 10.
  trackRect_ = TrackerFor(*item).Track(startRect_, handle_, x - pressAt_.x(), y - pressAt_.y());
  if (QWidget* c = view_.Canvas()) c->update();
  return true;
}

bool PictureItemsView::Release(int x, int y) {
  if (!Tracking()) return false;
  // The release point may differ from the last move, so it is tracked once more. handle_ is read
  // only afterwards, as Move may have reset it.
  Move(x, y);
  const int handle = handle_;
  handle_ = CNTR_HIT_NONE;
  CDrawCntrItem* item = Selected();
  if (!item || trackRect_ == startRect_) {
    if (QWidget* c = view_.Canvas()) c->update();
    return true;
  }
  const DcCntrMapping map(view_.Context());
  // The rectangle goes into the item first because the next two calls receive only the mapping.
  // Dragging the middle moves the picture and leaves its scale percentages alone.
  item->m_rect = trackRect_;
  if (handle != CNTR_HIT_MIDDLE) item->ScaleFromDeviceRect(map);
  item->MoveToDeviceRect(map);
  Redraw();
  return true;
}

bool PictureItemsView::DoubleClick(int x, int y) {
  // A double click only selects: pictures have no program to open here.
  if (DocCntrItemsView(Doc()).Empty() || view_.Session().engine.nCommand != 0) return false;
  UpdateDeviceRects();
  CDrawCntrItem* item = DocCntrItems(Doc()).HitTest(x, y);
  if (!item) return false;
  Select(item);
  return true;
}

bool PictureItemsView::WantsObjectMenu(int x, int y, bool entityFound) {
  if (Selected()) return true;
  if (entityFound || view_.Session().engine.nCommand != 0) return false;
  // An unset hook counts as permission; only a hook that answers false blocks the selection.
  if (hooks.objectSelectMode && !hooks.objectSelectMode()) return false;
  if (DocCntrItemsView(Doc()).Empty()) return false;
  UpdateDeviceRects();
  CDrawCntrItem* item = DocCntrItems(Doc()).HitTest(x, y);
  if (!item) return false;
  Select(item);
  return true;
}

void PictureItemsView::PaintOverlay(QPainter& p) const {
  const CDrawCntrItem* item = Selected();
  if (!item) return;
  const CCntrTracker t = TrackerFor(*item);
  p.save();
  p.setBrush(Qt::NoBrush);
  QPen pen(QColor(0, 0, 0));
  p.setPen(pen);
  const CntrRect& r = t.m_rect;
  p.drawRect(QRect(r.left, r.top, r.Width(), r.Height()));
  p.setBrush(QColor(0, 0, 0));
  for (int h = 0; h < 8; ++h) {
    // drawRect with a one-pixel pen covers one pixel more than the given size, so a handle 5 wide
    // is drawn with 4.
    const CntrRect b = t.HandleRect(h);
    p.drawRect(QRect(b.left, b.top, b.Width() - 1, b.Height() - 1));
  }
  // During a drag the solid frame stays at the item's old place and the dashed one shows where it
  // would land.
  if (Tracking()) {
    pen.setStyle(Qt::DashLine);
    pen.setColor(QColor(255, 0, 0));
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(trackRect_.left, trackRect_.top, trackRect_.Width(), trackRect_.Height()));
  }
  p.restore();
}

void PictureItemsView::Register(CommandMap& map) {
  // The handlers capture this object, so it has to outlive their use by the map.
  map.On(ID_INSERT_OBJECT_CMD, [this] { OnInsertObject(); });
  map.OnUpdate(ID_INSERT_OBJECT_CMD, [](CmdUI& ui) { ui.Enable(); });
  map.OnRange(ID_CNTR_ORDER_TO_FRONT, ID_CNTR_ORDER_BACKWARD,
              [this](unsigned id) { OnItemOrder(id); });
  map.OnRange(ID_CNTR_ORDER_FRONT_OF_DRAWING, ID_CNTR_ORDER_BEHIND_DRAWING,
              [this](unsigned id) { OnItemOrder(id); });
  map.On(ID_ITEM_SCALE_CMD, [this] { OnItemScale(); });
  map.On(ID_ITEM_DELETE_CMD, [this] { OnDelete(); });
  map.On(ID_ITEM_CUT_CMD, [this] { OnCut(); });
  auto selected = [this](CmdUI& ui) { ui.Enable(Selected() != nullptr); };
  for (unsigned id : {ID_ITEM_SCALE_CMD, ID_ITEM_DELETE_CMD, ID_ITEM_CUT_CMD})
    map.OnUpdate(id, selected);
  map.OnUpdateRange(ID_CNTR_ORDER_TO_FRONT, ID_CNTR_ORDER_BACKWARD, selected);
  map.OnUpdateRange(ID_CNTR_ORDER_FRONT_OF_DRAWING, ID_CNTR_ORDER_BEHIND_DRAWING, selected);
  map.OnUpdate(ID_ITEM_VERB_MENU, [](CmdUI& ui) { ui.Enable(false); });
}

void PictureItemsView::OnInsertObject() {
  DrawSession& s = view_.Session();
  s.engine.OnCommandEnd();
  Doc().StatusNotice(0, 0);
  std::string path;
  bool link = false;
  // A dropped path serves one insertion only; it is cleared so that the next command opens the
  // dialog again. link stays false for it.
  if (!dropped_.empty()) {
    path = dropped_;
    dropped_.clear();
  } else {
    if (!hooks.promptFile) return;
    if (!hooks.promptFile("オブジェクトの挿入", InsertObjectFilters(), &path, &link)) return;
  }
  if (LowerExt(path).empty()) return;
  InsertFile(path, link);
}

bool PictureItemsView::InsertFile(const std::string& path, bool link) {
  const std::string ext = LowerExt(path);
  const std::string name = std::filesystem::path(path).filename().string();
  auto fail = [&](const QString& text) {
    if (hooks.message) hooks.message(text);
    return false;
  };
  const PictureFormat format = PictureFormatOfExtension(ext);
  if (format == PictureFormat::Unknown || !HasInsertableServer(ext))
    return fail(NotEmbeddableMessage(name));
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  const QString failed = QStringLiteral("オブジェクトの作成に失敗しました。");
  // The size is checked before reading, so an oversized file never gets into memory. A missing
  // file is caught here too, through ec.
  if (ec || size == 0 || size > kMaxPictureBytes) return fail(failed);
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that could not be opened has its fail state set without end of file.
  if (!in && !in.eof()) return fail(failed);
  double w = 0, h = 0;
  // A picture that cannot be decoded or has no size is refused.
  if (!DecodePictureExtent(format, bytes, &w, &h) || !(w > 0) || !(h > 0))
    return fail(failed);
  // Links need a program that keeps the file; the picture is embedded.
  if (link) Doc().StatusNotice(989, 0);
  CntrItemList& list = DocCntrItems(Doc());
  const tagBPOINT centre = DcGetWorldCentre(view_.Context());
  // The position is the picture's upper left corner with y pointing up: a 40 x 20 picture around
  // (100, 50) starts at (80, 60).
  auto item = std::make_unique<CDrawCntrItem>(&Doc(), centre.x - w / 2, centre.y + h / 2);
  item->m_bytes = std::move(bytes);
  // The content outranks the extension, so PNG data in a file named .jpg is kept as PNG. m_bytes
  // must be filled before this.
  item->m_format = PictureFormatOfBytes(item->m_bytes) != PictureFormat::Unknown
                       ? PictureFormatOfBytes(item->m_bytes)
                       : format;
  item->m_bBehind = list.NewItemBehindFlag();
  const DcCntrMapping map(view_.Context());
  item->UpdateFromExtent(w, h, &map);
  // Ownership passes to the list; from here on the item is reached through the pointer Add
  // returns.
  Select(list.Add(std::move(item)));
  Doc().SetModifiedFlag(true);
  Redraw();
  return true;
}

void PictureItemsView::OnItemOrder(unsigned id) {
  CDrawCntrItem* item = Selected();
  if (!item) return;
  // When Order reports no change, the document is not marked as modified.
  if (!DocCntrItems(Doc()).Order(item, static_cast<int>(id))) return;
  if (id == ID_CNTR_ORDER_FRONT_OF_DRAWING) Doc().StatusNotice(935, 0);
  Doc().SetModifiedFlag(true);
  Redraw();
}

void PictureItemsView::OnItemScale() {
  CDrawCntrItem* item = Selected();
  if (!item || !hooks.scaleDialog) return;
  // The dialog works on copies, so cancelling leaves the item as it was.
  int h = item->m_nVScale, w = item->m_nHScale;
  bool keep = item->m_bKeepProportions != 0;
  if (!hooks.scaleDialog(&h, &w, &keep, item->m_dNaturalHeight, item->m_dNaturalWidth)) return;
  bool changed = false;
  if (h != item->m_nVScale || w != item->m_nHScale) {
    item->m_nVScale = ClampCntrScale(h);
    item->m_nHScale = ClampCntrScale(w);
    changed = true;
  }
  if (keep != (item->m_bKeepProportions != 0)) {
    item->m_bKeepProportions = keep ? 1 : 0;
    changed = true;
  }
  if (!changed) return;
  // Switching only the proportions flag also gets here, so the percentages are applied again in
  // that case.
  item->ApplyScale();
  Redraw();
}

void PictureItemsView::OnDelete() {
  CDrawCntrItem* item = Selected();
  if (!item) return;
  DocCntrItems(Doc()).Take(item);
  // Cleared directly instead of through Select, as Redraw refreshes the view anyway.
  selected_ = 0;
  Doc().SetModifiedFlag(true);
  Redraw();
}

void PictureItemsView::OnCut() {
  CDrawCntrItem* item = Selected();
  if (!item) return;
  // The bytes have to be handed over before OnDelete takes the item out of the list.
  if (hooks.copyPicture) hooks.copyPicture(item->m_bytes);
  OnDelete();
}

}  // namespace tv
