/*
 * Runs the commands that insert, edit, move, resize and delete the drawing's one scanned image,
 * the record doc.m_SxfImage. Register binds the command names to the handlers and hands the two
 * step routines to the engine's step registry. Those routines take point, back and reset events
 * and alternate between picking a reference (step 1) and applying the second point (step 2), with
 * m_ref and m_corner carrying the pick from one to the other. Dialogs, questions and redrawing go
 * through hooks that may be unset.
 */
#include "cad/commands/sxf_image_commands.h"

#include <algorithm>
#include <filesystem>

#include "cad/engine/command_engine.h"
#include "cad/engine/dispatch_tables.h"
#include "cad/engine/engine_host.h"
#include "cad/engine/option_readback.h"
#include "cad/formats/sxf/sxf_image.h"
#include "cad/model/draw_doc.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"
#include "common/geometry/paper.h"
#include "platform/cp932.h"

namespace tv {

namespace {

constexpr int kCmdImgInsert = 33388;
constexpr int kCmdImgAttributes = 33389;
constexpr int kCmdImgMove = 33390;
constexpr int kCmdImgResize = 33391;
constexpr int kCmdImgDelete = 33392;
constexpr int kPromptMove = 850;
constexpr int kPromptMoveTo = 851;
constexpr int kPromptResize = 852;
constexpr int kPromptResizeTo = 853;
constexpr unsigned kWarnNoUndo = 832;
constexpr int kDragPick = 10;
constexpr int kDragMoveImage = 20;
constexpr int kDragCorner = 44;

// The placeholder is sought after the conversion, so name has to be UTF-8 as well. One "%s" is
// filled in; a text without it comes back unchanged.
std::string Text(unsigned id, const std::string& name) {
  std::string t = cw::Cp932ToUtf8(std::string(res::StringCp932(id)));
  const std::size_t at = t.find("%s");
  if (at != std::string::npos) t.replace(at, 2, name);
  return t;
}

}  // namespace

SxfImageCommands::SxfImageCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection)
    : CommandSet(engine, snap, selection) {}

const std::vector<int>& SxfImageCommands::CommandIds() {
  static const std::vector<int> ids = {kCmdImgInsert, kCmdImgAttributes, kCmdImgMove, kCmdImgResize, kCmdImgDelete};
  return ids;
}

std::size_t SxfImageCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  // The handlers, the update rules and the step routines capture this, so the object has to
  // outlive the command map and the engine's step registry.
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
    if (name == "OnInsertSxfImage") return [this] { OnInsert(); };
    if (name == "OnSxfImageAttributes") return [this] { OnAttributes(); };
    if (name == "OnMoveSxfImage") return [this] { OnMove(); };
    if (name == "OnResizeSxfImage") return [this] { OnResize(); };
    if (name == "OnDeleteSxfImage") return [this] { OnDelete(); };
    return nullptr;
  });
  for (int id : {kCmdImgAttributes, kCmdImgMove, kCmdImgDelete})
    docMap.OnUpdate(static_cast<unsigned>(id), [this](CmdUI& ui) { ui.Enable(HasImage()); });
  StepRegistry& steps = m_engine.Steps();
  steps.Set(StepId::MoveSizeSxfImage, [this](CommandEngine&, int e) { StepMove(e); });
  steps.Set(StepId::MoveSxfImage, [this](CommandEngine&, int e) { StepResize(e); });
  return n;
}

bool SxfImageCommands::HasImage() { return SxfImageIsLive(&Doc().m_SxfImage); }

void SxfImageCommands::Refresh() {
  if (m_hooks.refresh) m_hooks.refresh();
  else m_engine.Host().RefreshView();
}

bool SxfImageCommands::Load(const std::string& name, const std::string& folder) {
  CDrawDoc& doc = Doc();
  SxfImagePlace place;
  tagBPOINT tl = m_hooks.viewTopLeft ? m_hooks.viewTopLeft() : tagBPOINT{0, 0};
  tagBLINE paper{};
  PaperGetSize(doc.m_nPaper, &paper);
  // The image starts at the view's corner but not left of x = 0 nor above the paper's upper edge:
  // a view corner of (-50, 400) on paper whose larger y is 297 gives (0, 297).
  place.topLeft = {std::max(tl.x, 0.0), std::min(tl.y, std::max(paper.p1.y, paper.p2.y))};
  place.layer = doc.m_nCurLayer;
  place.subfig = doc.m_nCurSubfig;
  // Taken before the load, so that a load returning 0 still marks the drawing as modified if it
  // held an image beforehand. The caller gets true for the result 1 alone.
  const bool had = HasImage();
  const int r = SxfImageLoad(doc, cw::Utf8ToCp932(name), std::filesystem::path(folder), nullptr, place,
                             m_hooks.report);
  if (r || had) {
    doc.SetModifiedFlag(true);
    doc.UpdateLayersInUse(true);
  }
  Refresh();
  return r == 1;
}

void SxfImageCommands::OnInsert() {
  CDrawDoc& doc = Doc();
  if (HasImage()) {
    // The replace question comes before the file dialog, and the old image is not touched until
    // Load, so cancelling either one leaves it in place.
    const std::string name = cw::Cp932ToUtf8(doc.m_SxfImage.fileName.value_or(std::string()));
    if (m_hooks.askYesNo && !m_hooks.askYesNo(Text(845, name))) return;
  }
  const std::string folder = std::filesystem::path(doc.GetPathName()).parent_path().string();
  if (!m_hooks.chooseTiff) return;
  const std::optional<std::string> name = m_hooks.chooseTiff(folder);
  if (!name || name->empty()) return;
  Load(*name, folder);
}

bool SxfImageCommands::DropTiff(const std::string& path) {
  // Kept as a bare name only beside the drawing, so that it is found again
  // when the saved drawing is read.
  const std::filesystem::path p(path);
  const std::filesystem::path drawing = std::filesystem::path(Doc().GetPathName()).parent_path();
  std::error_code ec;
  // With the error code passed, a folder that cannot be compared gives false instead of an
  // exception, and the full path is kept. An empty drawing folder also counts as not beside.
  const bool beside = !drawing.empty() && std::filesystem::equivalent(p.parent_path(), drawing, ec);
  return Load(beside ? p.filename().string() : p.string(), p.parent_path().string());
}

void SxfImageCommands::OnAttributes() {
  CDrawDoc& doc = Doc();
  if (!HasImage() || !m_hooks.editAttributes) return;
  // The dialog edits the live record in place, so nothing is copied back here; on false neither
  // the modified flag nor the layer use is updated.
  if (m_hooks.editAttributes(doc.m_SxfImage)) {
    doc.SetModifiedFlag(true);
    doc.UpdateLayersInUse(true);
    Refresh();
  }
}

void SxfImageCommands::OnDelete() {
  CDrawDoc& doc = Doc();
  if (!HasImage()) return;
  // The name is copied for the question while the record still holds it; the record is freed only
  // after the answer.
  const std::string name = cw::Cp932ToUtf8(doc.m_SxfImage.fileName.value_or(std::string()));
  if (m_hooks.askYesNo && !m_hooks.askYesNo(Text(844, name))) return;
  SxfImageFreeRecord(&doc.m_SxfImage);
  doc.m_SxfImage.reserved = 1;
  doc.SetModifiedFlag(true);
  doc.UpdateLayersInUse(true);
  Refresh();
}

int SxfImageCommands::CornerNear(const tagBPOINT& p) {
  const tagSXFIMAGE& img = Doc().m_SxfImage;
  // Without a positive snap radius the tolerance falls back to 1.0 drawing unit. On an image small
  // enough for several corners to be within reach, the first in the order below wins.
  const double tol = m_engine.snapRadius > 0 ? m_engine.snapRadius : 1.0;
  for (int k : {3, 2, 1, 0})
    if (GeoPointsNear(&p, &img.corners[k], tol)) return k;
  return -1;
}

void SxfImageCommands::OnMove() {
  // The option bar has to be read first, because nImageOp decides between moving and resizing.
  // OnResize does not read the bar itself.
  TakeOptions();
  if (OptionBarValues().nImageOp == 1) {
    OnResize();
    return;
  }
  if (!HasImage() || !StartCommand(kCmdImgMove)) return;
  ShowCommandStrip(kCmdImgMove);
  Doc().StatusWarn(kWarnNoUndo);
  m_engine.SetCommandPrompt(kPromptMove, 0, 0, kDragPick, 0);
}

void SxfImageCommands::OnResize() {
  if (!HasImage() || !StartCommand(kCmdImgResize)) return;
  ShowCommandStrip(kCmdImgResize);
  Doc().StatusWarn(kWarnNoUndo);
  m_engine.SetCommandPrompt(kPromptResize, 0, 0, kDragPick, 0);
}

void SxfImageCommands::StepMove(int event) {
  int& step = StepRef();
  if (step < 1) step = 1;
  tagSXFIMAGE& img = Doc().m_SxfImage;
  if (event == kEventPoint && HasImage()) {
    tagBPOINT p{};
    Snapped(&p);
    if (step == 1) {
      const int k = CornerNear(p);
      // Near a corner the reference is that exact corner, otherwise the image's centre, the mean
      // of the opposite corners 0 and 2. The snapped point itself is not used.
      m_ref = k >= 0 ? img.corners[k]
                     : tagBPOINT{(img.corners[0].x + img.corners[2].x) / 2,
                                 (img.corners[0].y + img.corners[2].y) / 2};
      Mark(m_ref, 0, -1);
      step = 2;
    } else {
      // The shift is measured from the reference: from (10, 10) to (25, 5) the image moves by (15,
      // -5). Going back to step 1 lets another move follow.
      SxfImageMoveBy(&img, {p.x - m_ref.x, p.y - m_ref.y});
      Doc().SetModifiedFlag(true);
      ClearMarks();
      Refresh();
      step = 1;
    }
  } else if (event == kEventBack || event == kEventReset) {
    ClearMarks();
    step = 1;
  }
  // The prompt is set again after whatever event came in, since step may have changed above; an
  // unhandled event just repeats the current one.
  if (step == 1) m_engine.SetCommandPrompt(kPromptMove, 0, 0, kDragPick, 0);
  else m_engine.SetCommandPrompt(kPromptMoveTo, 0, 0, kDragMoveImage, 0);
}

void SxfImageCommands::StepResize(int event) {
  int& step = StepRef();
  if (step < 1) step = 1;
  tagSXFIMAGE& img = Doc().m_SxfImage;
  if (event == kEventPoint && HasImage()) {
    tagBPOINT p{};
    Snapped(&p);
    if (step == 1) {
      m_corner = CornerNear(p);
      // A point away from the corners leaves the command in step 1, so step 2 can rely on m_corner
      // being 0 to 3.
      if (m_corner >= 0) {
        Mark(img.corners[m_corner], 0, -1);
        step = 2;
      }
    } else {
      SxfImageResizeCorner(&img, m_corner, p);
      Doc().SetModifiedFlag(true);
      ClearMarks();
      Refresh();
      step = 1;
    }
  } else if (event == kEventBack || event == kEventReset) {
    ClearMarks();
    step = 1;
  }
  if (step == 1) m_engine.SetCommandPrompt(kPromptResize, 0, 0, kDragPick, 0);
  else m_engine.SetCommandPrompt(kPromptResizeTo, 0, 0, kDragCorner, 0);
}

}  // namespace tv
