// 部品を保存 and the copy file.

#include "cad/parts/part_save.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <memory>

#include "cad/commands/explode_commands.h"
#include "cad/commands/shape_commands.h"
#include "cad/engine/area_select.h"
#include "cad/engine/axis_angle.h"
#include "cad/commands/selection_keeper.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/dispatch_tables.h"
#include "cad/engine/pick_list.h"
#include "cad/engine/selection.h"
#include "cad/engine/snap.h"
#include "cad/model/doc_cut.h"
#include "cad/model/draw_doc.h"
#include "cad/model/line_view.h"
#include "cad/model/record_replace.h"
#include "cad/parts/figure_text.h"
#include "cad/parts/part_dlg_data.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"
#include "platform/atomic_file.h"
#include "platform/cp932.h"
#include "platform/file_error.h"

namespace tv {

namespace {

namespace fs = std::filesystem;

constexpr int kCmdSavePart = 32969;
constexpr int kPromptPickGroup = 601;
constexpr int kPromptBasePoint = 602;
constexpr int kDragPick = 13;
constexpr int kDragPoint = 11;
constexpr unsigned kMbOkWarning = 0x30;  // MB_OK | MB_ICONWARNING
// The kinds that CopyRectToFigureFile hands to the border cut. Other kinds are either broken into
// lines before it or taken only when they lie inside.
constexpr int kMaskTrimmed = FIG_LINE | FIG_POLYLINE | FIG_CIRCLE | FIG_ELLIPSE;
constexpr int kMaskDissolved =
    FIG_POLYLINE | FIG_DIM | FIG_ANGDIM | FIG_LEADER | FIG_BALLOON | FIG_HATCH | FIG_CURVE;
constexpr int kMaskAnnotations = FIG_DIM | FIG_ANGDIM | FIG_LEADER | FIG_BALLOON;

// Calls f(kind, index) for every live picked entity (point entities only
// from the marks list; segment lines travel with their polyline).
template <class F>
void ForEachPickedEntity(CDrawDoc& d, PickLists& L, F f) {
  const DocLines lines(d);
  auto walk = [&](auto& list, int kind) {
    for (std::size_t n = 0; n < list.size(); ++n) {
      const auto& it = list[n];
      // Dropped picks stay in the lists with kind -1, so a walk has to pass over such entries.
      if (it.kind <= 0 || it.index < 0) continue;
      if (kind == FIG_POINT && !(it.kind & FIG_POINT)) continue;
      // A line owned by a polyline is skipped because the copy of its polyline gets segments of
      // its own; visiting both would double it.
      if (kind == FIG_LINE && (!lines.Has(it.index) || lines.OwnerOf(it.index) >= 0)) continue;
      const tagFIGHEADS* h = d.GetFigAt(it.index, kind);
      if (!h || h->state < 0) continue;
      f(kind, it.index);
    }
  };
  walk(L.lines, FIG_LINE);
  walk(L.polylines, FIG_POLYLINE);
  walk(L.circles, FIG_CIRCLE);
  walk(L.ellipses, FIG_ELLIPSE);
  walk(L.marks, FIG_POINT);
  walk(L.texts, FIG_TEXT);
  walk(L.dims, FIG_DIM);
  walk(L.angDims, FIG_ANGDIM);
  walk(L.leaders, FIG_LEADER);
  walk(L.balloons, FIG_BALLOON);
  walk(L.hatches, FIG_HATCH);
  walk(L.curves, FIG_CURVE);
}

// Drops the picks of the entities f says no to.
template <class F>
void DropPicks(CDrawDoc& d, PickLists& L, F drop) {
  // A pick goes when drop returns true. The entry is only marked with kind -1, not erased, so the
  // positions in the list stay valid during the walk.
  const DocLines lines(d);
  auto walk = [&](auto& list, int kind) {
    for (auto& it : list) {
      if (it.kind <= 0 || it.index < 0) continue;
      if (kind == FIG_POINT && !(it.kind & FIG_POINT)) continue;
      // Lines are looked up through DocLines, and unlike in ForEachPickedEntity the segments of
      // polylines are tested too.
      const tagFIGHEADS* h = kind != FIG_LINE             ? d.GetFigAt(it.index, kind)
                             : lines.Has(it.index) ? &lines[it.index].head
                                                   : nullptr;
      if (h && drop(*h)) it.kind = -1;
    }
  };
  walk(L.lines, FIG_LINE);
  walk(L.polylines, FIG_POLYLINE);
  walk(L.circles, FIG_CIRCLE);
  walk(L.ellipses, FIG_ELLIPSE);
  walk(L.marks, FIG_POINT);
  walk(L.texts, FIG_TEXT);
  walk(L.dims, FIG_DIM);
  walk(L.angDims, FIG_ANGDIM);
  walk(L.leaders, FIG_LEADER);
  walk(L.balloons, FIG_BALLOON);
  walk(L.hatches, FIG_HATCH);
  walk(L.curves, FIG_CURVE);
}

// A copy of an entity with another link, appended; its index or -1.
int AppendRelinked(CDrawDoc& d, int kind, int index, int link) {
  // The record is taken by value, so the original keeps its link and state until the caller
  // records the replacement.
  auto take = [&](auto rec) {
    rec.head.link = link;
    rec.head.state = 1;
    return rec;
  };
  switch (kind) {
    case FIG_LINE: {
      tagFIGLINE c = take(DocLines(d).Record(index));
      return d.AppendLine(&c);
    }
    case FIG_POLYLINE: {
      tagFIGPOLY c = take(d.m_Polylines[index]);
      // The copy must not point at the original's segment lines; ExplodePolyline below gives it
      // its own.
      c.firstSegment = -1;
      const int n = static_cast<int>(FigArrayCount(c.nPoints, c.points));
      // A polyline without points counts as a failure, which makes RelinkPicked stop.
      if (n <= 0) return -1;
      const int i = d.AppendPolyline(n, &c, c.points.data());
      if (i >= 0 && !d.ExplodePolyline(i)) return -1;
      return i;
    }
    case FIG_CIRCLE: {
      tagFIGCIRC c = take(d.m_Circles[index]);
      return d.AppendCircle(&c);
    }
    case FIG_ELLIPSE: {
      tagFIGELLIPSE c = take(d.m_Ellipses[index]);
      return d.AppendEllipse(&c, false);
    }
    case FIG_POINT: {
      tagFIGMARK c = take(d.m_Marks[index]);
      return d.AppendMark(&c);
    }
    case FIG_TEXT: {
      tagFIGTEXT c = take(d.m_Texts[index]);
      return d.AppendText(nullptr, &c);
    }
    case FIG_DIM: {
      tagFIGDIM c = take(d.m_Dims[index]);
      return d.AppendDim(&c, false);
    }
    case FIG_ANGDIM: {
      tagFIGANGDIM c = take(d.m_AngDims[index]);
      return d.AppendAngDim(&c, false);
    }
    case FIG_LEADER: {
      tagFIGLEADER c = take(d.m_Leaders[index]);
      return d.AppendLeader(nullptr, &c, true);
    }
    case FIG_BALLOON: {
      tagFIGBALLOON c = take(d.m_Balloons[index]);
      return d.AppendBalloon(nullptr, &c, true);
    }
    case FIG_HATCH: {
      tagFIGHATCH c = take(d.m_Hatches[index]);
      return d.AppendHatch(&c);
    }
    case FIG_CURVE: {
      tagFIGCURVE c = take(d.m_Curves[index]);
      return d.AppendCurve(&c, true);
    }
    default:
      return -1;
  }
}

// Writes all of text to a descriptor; false (errno set) on failure.
bool WriteAllTo(int fd, const std::string& text) {
  // One write may take fewer bytes than asked. If 4096 of 10000 go out, p moves on by 4096 and the
  // loop writes the remaining 5904.
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      // An interrupted call wrote nothing, so the same bytes are tried again.
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// Sets *on in either case and returns 0 when the axis angle is off, so callers can use the result
// without a test.
double AxisOf(DocSelection& sel, bool* on) {
  const DrawContext* dc = sel.temps.Context();
  *on = IsAxisAngleOn(dc);
  return *on ? GetAxisAngle(dc) : 0.0;
}

// Counts entries with a state above 0; CopyRectToFigureFile chooses the section kind by it.
int LiveSubfigs(CDrawDoc& d) {
  int n = 0;
  for (int i = 0; i < d.m_Subfigs.Count(); ++i)
    if (d.m_Subfigs[i].state > 0) ++n;
  return n;
}

// The placement that undoes the writer's frame: turned back by the axis
// angle the file was written in and moved by its base point, so that the
// figures come back where they were.
class BackInPlace : public FigurePlacement {
 public:
  // The sine and cosine are worked out once, since every point and vector of the file needs them.
  BackInPlace(const tagBPOINT& base, double axis)
      : m_base(base),
        m_axis(axis),
        m_cos(std::cos(axis * kRadPerDegree)),
        m_sin(std::sin(axis * kRadPerDegree)) {}
  tagBPOINT MapPoint(const tagBPOINT& p) const override {
    // Turns first and then adds the base. With base (100, 50) and an axis of 90 degrees, the
    // file's point (10, 0) comes back at about (100, 60).
    return {m_base.x + p.x * m_cos - p.y * m_sin, m_base.y + p.x * m_sin + p.y * m_cos};
  }
  tagBPOINT MapVector(const tagBPOINT& v) const override {
    // A vector has no position, so the base point is left out.
    return {v.x * m_cos - v.y * m_sin, v.x * m_sin + v.y * m_cos};
  }
  // Angles have to turn by the same amount as the points, or arcs and texts would come back askew.
  double Rotation() const override { return m_axis; }

 private:
  static constexpr double kRadPerDegree = 3.1415926535 / 180.0;
  tagBPOINT m_base;
  double m_axis;
  double m_cos, m_sin;
};

}  // namespace

PartSaveCommands::PartSaveCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection)
    : CommandSet(engine, snap, selection) {}

const std::vector<int>& PartSaveCommands::CommandIds() {
  static const std::vector<int> ids = {kCmdSavePart};
  return ids;
}

std::size_t PartSaveCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  // The callback is asked by handler name; nullptr means this class has no handler for that name.
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
    if (name == "OnSavePart") return [this] { OnSavePart(); };
    return nullptr;
  });
  // This step routine and the handler above hold this, so neither may be called once the object is
  // gone.
  m_engine.Steps().Set(StepId::SavePart, [this](CommandEngine&, int e) { StepSavePart(e); });
  return n;
}

// ---- 部品を保存 ------------------------------------------------------------------------------

void PartSaveCommands::OnSavePart() {
  if (!StartCommand(kCmdSavePart)) return;
  ShowCommandStrip(kCmdSavePart);
  // Zero means that no group has been chosen yet.
  m_groupLink = 0;
  SavePartPrompt();
}

void PartSaveCommands::SavePartPrompt() {
  if (StepRef() == 2) m_engine.SetCommandPrompt(kPromptBasePoint, 0, 0, kDragPoint, 0);
  else m_engine.SetCommandPrompt(kPromptPickGroup, 0, 0, kDragPick, 0);
}

// Runs in two steps: step 1 picks a group, step 2 takes the base point and saves. A successful
// save returns to step 1 for the next group. Events other than back and point only set the prompt
// again.
void PartSaveCommands::StepSavePart(int event) {
  int& step = StepRef();
  if (event == kEventBack) {
    if (step == 2) {
      // Back in step 2 gives up the chosen group without touching the drawing; in step 1 it undoes
      // the last action instead.
      ClearAllPicks();
      m_groupLink = 0;
      step = 1;
    } else {
      UndoLast();
    }
  } else if (event == kEventPoint) {
    if (step == 2) {
      tagBPOINT base{0, 0};
      Snapped(&base);
      // The mark is set before the dialog opens. When the save fails it is removed and the step
      // stays 2, so another base point can be given for the same group.
      Mark(base, 0, -1);
      if (SaveAtBase(base)) {
        ClearAllPicks();
        m_groupLink = 0;
        step = 1;
      } else {
        RemoveLastMark();
      }
    } else {
      int kind = 0;
      const int index = m_engine.PickEntity(m_engine.State().clickPoint, FIG_ALL_KINDS, &kind);
      // The sign of a link tells its kind: above 0 a group, below 0 a part, and 0 a free entity.
      const int link = index >= 0 ? Doc().GetFigLink(index, kind) : 0;
      // Only a group is saved; parts and free entities are passed over.
      if (link > 0) {
        ClearAllPicks();
        m_sel.PickGroupMembers(link);
        // Without a picked member the step stays 1, so step 2 can rely on having something to
        // save.
        if (m_sel.lists.HasPickedEntities()) {
          m_sel.ForEachPicked(0, 0);
          m_groupLink = link;
          step = 2;
        }
      }
    }
  }
  SavePartPrompt();
}

// The order protects the drawing and the target file. The text is first written in full to the new
// file, then the part is made and the entities are relinked, and only then does Commit put the
// file in place. False leaves the caller in the base point step.
bool PartSaveCommands::SaveAtBase(const tagBPOINT& base) {
  CDrawDoc& d = Doc();
  EngineHost& host = m_engine.Host();
  PartSaveDlgData data;
  data.history = m_hooks.folderHistory ? m_hooks.folderHistory() : std::vector<std::string>{};
  data.folder = PartFirstExistingFolder(data.history);
  for (;;) {
    // Cleared on every round so that an answer from the round before is not taken for a new one.
    data.path.clear();
    data.comment.clear();
    data.historyChoice.clear();
    // Without a dialog hook the answer is 2, which ends the save as a cancel does.
    const int answer = m_hooks.runSaveDialog ? m_hooks.runSaveDialog(data) : 2;
    if (answer != 1) {
      // A folder chosen in the history before Cancel: the dialog opens
      // again in it.
      if (data.historyChoice.empty()) return false;
      PartFolderToFront(data.history, data.historyChoice);
      if (m_hooks.rememberFolder) m_hooks.rememberFolder(data.historyChoice, {});
      data.folder = data.historyChoice;
      continue;
    }
    // A refused name opens the dialog again, so the loop is left only with an accepted name or by
    // returning false.
    if (!PartSaveNameAccepted(data.path)) {
      host.Beep();
      continue;
    }
    break;
  }
  // Normalised by text alone, without asking the disk: "/a/b/../c.pt" becomes "/a/c.pt". Folder,
  // title and the part's stored path are all derived from this one form.
  const std::string path = fs::path(data.path).lexically_normal().string();
  const std::string folder = fs::path(path).parent_path().string();
  const std::string title = PartFileTitle(path);
  // The folder is remembered before the file is created, so it stays in the history even if the
  // save then fails.
  if (m_hooks.rememberFolder) m_hooks.rememberFolder(folder, path);

  auto report = [&](const std::string& message) {
    if (m_hooks.reportFileError) m_hooks.reportFileError(message);
    else host.MessageBox(cw::Utf8ToCp932(message), kMbOkWarning);
  };
  // The file is made (beside its target) before anything changes.
  cw::AtomicFile out;
  cw::CFileException error;
  if (!out.Create(path, &error)) {
    report(error.GetErrorMessage());
    return false;
  }

  // Links count from 1 and the group table from 0, so link 3 is found at index 2. A group that is
  // not found gives an empty link text.
  const tagFIGGROUP* group = d.m_Groups.Find(m_groupLink - 1);
  const std::string linkText = group && group->linkText ? group->linkText.c_str() : "";
  const FigureSelection sel = FigureSelectionFromPicks(m_sel.lists);
  FigureWriteOptions o;
  o.sectionFlag = FIGTEXT_SECTION_PART;
  o.base = base;
  o.axisAngle = AxisOf(m_sel, &o.axisOn);
  o.partLink = linkText;
  o.partComment = data.comment;
  std::string text;
  const FigureWriteResult written = WriteFigureText(d, sel, o, &text);
  // WriteAllTo runs only when the text was made, so errno belongs to the disk write whenever
  // written.ok is true. Otherwise the writer's own message is reported.
  if (!written.ok || !WriteAllTo(out.Handle(), text)) {
    report(written.ok ? cw::CFileException::FromErrno(errno, path).GetErrorMessage()
                      : written.error);
    return false;
  }

  // The part and the group's entities relinked to it form one undo step.
  {
    // The guard's scope ends before Commit, so the step is closed by the time a failed commit has
    // to take it back.
    UndoStepGuard step(d);
    const int part = d.NewNamedPart(title.c_str(), path.c_str(), linkText.c_str());
    if (part <= 0) return false;
    d.AddUndoRecord(FIG_PART, part, UNDO_ADDED);
    // The link is negative because the entities now belong to a part and no longer to a group.
    if (!RelinkPicked(-part)) return false;
  }
  m_sel.UpdateGroupMembers(true);
  if (!out.Commit(&error)) {
    // The part without its file is taken back.
    d.UndoStep(false);
    d.TrimUndoLog();
    report(error.GetErrorMessage());
    return false;
  }
  // Called only after Commit, so whoever listens can count on the file being there.
  if (m_hooks.partSaved) m_hooks.partSaved(path, title, data.comment);
  return true;
}

bool PartSaveCommands::RelinkPicked(int link) {
  CDrawDoc& d = Doc();
  // The picks are collected first because the loop below appends and replaces entities in the same
  // document.
  std::vector<std::pair<int, int>> items;
  ForEachPickedEntity(d, m_sel.lists,
                      [&](int kind, int index) { items.emplace_back(kind, index); });
  for (const auto& [kind, index] : items) {
    const int added = AppendRelinked(d, kind, index, link);
    // Stops at the first failed append, leaving the remaining entities with their old link.
    if (added < 0) return false;
    // A polyline is logged as one deletion and one addition; the other kinds go through
    // RecordReplaceOfKind.
    if (kind == FIG_POLYLINE) {
      d.RecordPolylineChange(UNDO_DELETED, index);
      d.RecordPolylineChange(UNDO_ADDED, added);
    } else {
      RecordReplaceOfKind(d, kind, index, added);
    }
  }
  return true;
}

// ---- the copy file -------------------------------------------------------------------------

bool PartSaveCommands::WritePickedTo(const std::string& path, const tagBPOINT& base,
                                     int sectionFlag,
                                     const std::optional<std::array<double, 4>>& sizeFactors) {
  // The path is empty when no copyFilePath hook is set; nothing is written then, and the
  // remembered base and axis stay.
  if (path.empty()) return false;
  CDrawDoc& d = Doc();
  FigureWriteOptions o;
  o.sectionFlag = sectionFlag;
  o.sizeFactors = sizeFactors;
  o.base = base;
  o.axisAngle = AxisOf(m_sel, &o.axisOn);
  const FigureSelection sel = FigureSelectionFromPicks(m_sel.lists);
  if (!WriteFigureTextFile(d, sel, o, path).ok) return false;
  // Base and axis are kept only after a successful write, because ReplaceFiguresFromCopyFile turns
  // the file back by them and they must match what is on disk.
  m_copyBase = base;
  m_copyAxis = o.axisOn ? o.axisAngle : 0.0;
  if (m_hooks.copyFileWritten) m_hooks.copyFileWritten();
  return true;
}

bool PartSaveCommands::CopyRectToFigureFile(const tagBPOINT outline[5], bool includeParts,
                                            const tagBPOINT* base,
                                            const std::optional<std::array<double, 4>>& sizeFactors,
                                            bool rectCopy) {
  // Works on the drawing itself: figures that may cross the border are broken into simpler ones
  // and cut there, and what then lies inside is picked and written. The changes are left in the
  // drawing; WriteRectCopyFile takes them back afterwards. Once ok is false, the later stages are
  // skipped.
  CDrawDoc& d = Doc();
  PickLists& L = m_sel.lists;
  bool ok = true;
  {
    SelectionKeeper keep(m_sel, m_engine);
    SelectionSettings& s = m_sel.Settings();
    UndoStepGuard step(d);
    // Corners 0 and 2 of the outline are opposite each other, so these two span the rectangle.
    const tagBPOINT& c1 = outline[0];
    const tagBPOINT& c2 = outline[2];
    auto select = [&](int criterion, int mask) {
      s.nAreaMode = criterion;
      return m_sel.SelectInArea(mask, &c1, &c2);
    };
    // Fixes the selection settings for all passes below, whatever the user had chosen.
    s.bTogglePicks = 0;
    s.bAddMode = 0;
    s.bKeepPicked = 0;
    s.nLineMatchMode = 2;
    s.nPickCheckMode = 0;
    L.ClearAllPicks(false);
    auto dropPartMembers = [&] {
      // A link below 0 marks a member of a part. Without includeParts such members are dropped
      // from each pass, so parts are neither broken up nor cut.
      if (includeParts) return;
      DropPicks(d, L, [](const tagFIGHEADS& h) { return h.link < 0; });
    };

    // Parts inside or crossing become groups.
    if (includeParts && d.m_Parts.Count() > 0 && m_hooks.groupPickedParts) {
      d.m_bGroupPick = 1;
      m_sel.SetPickMask(FIG_PART);
      d.ResetGroupPartMarks(FIG_GROUP | FIG_PART);
      select(kAreaInside, FIG_ALL_KINDS);
      select(kAreaPartly, FIG_ALL_KINDS);
      // The hook is called only when something was picked, so a rectangle without parts is not a
      // failure.
      if (L.HasPickedEntities() && !m_hooks.groupPickedParts()) ok = false;
      L.ClearAllPicks(false);
    }
    // Turned off again after the parts, so that the passes below pick single entities and not
    // whole groups.
    d.m_bGroupPick = 0;
    m_sel.SetPickMask(FIG_ALL_KINDS);

    // What is dissolved: polylines, dimensions, leaders, balloons, hatches
    // and curves inside or crossing.
    auto pickDissolved = [&](int mask) {
      d.ResetGroupPartMarks(FIG_GROUP | FIG_PART);
      select(kAreaInside, mask);
      select(kAreaPartly, mask);
      dropPartMembers();
    };
    // Polylines are broken up before the cut, which leaves them lines that can end at the border.
    if (ok) {
      pickDissolved(FIG_POLYLINE);
      for (auto& it : L.polylines) {
        if (it.kind <= 0 || it.index < 0) continue;
        // The pick is dropped before the polyline is broken up, so the list does not keep pointing
        // at an entity that is being replaced.
        it.kind = -1;
        if (!ExplodeFigureToLines(d, it.index, FIG_POLYLINE)) ok = false;
      }
      L.ClearAllPicks(false);
    }
    // Without the hook this stage is skipped. Dimensions, leaders and balloons then stay whole,
    // and as they are not among the trimmed kinds they are copied only when inside.
    if (ok && m_hooks.explodePickedDimensions) {
      pickDissolved(kMaskAnnotations);
      if ((AnyPickedEntity(L.dims) || AnyPickedEntity(L.angDims) || AnyPickedEntity(L.leaders) || AnyPickedEntity(L.balloons)) &&
          !m_hooks.explodePickedDimensions())
        ok = false;
      L.ClearAllPicks(false);
    }
    // Skipped without the hook, like the dimensions above.
    if (ok && m_hooks.convertPickedHatchesToLines) {
      pickDissolved(FIG_HATCH);
      // Solid fills stay as they are.
      for (auto& it : L.hatches)
        if (it.kind > 0 && it.index >= 0 && d.m_Hatches[it.index].pattern == 8) it.kind = -1;
      if (AnyPickedEntity(L.hatches) && !m_hooks.convertPickedHatchesToLines()) ok = false;
      L.ClearAllPicks(false);
    }
    if (ok) {
      // Curves are not among the trimmed kinds, so they have to become lines before the cut can
      // shorten them.
      pickDissolved(FIG_CURVE);
      for (auto& it : L.curves) {
        if (it.kind <= 0 || it.index < 0) continue;
        it.kind = -1;
        if (!ExplodeFigureToLines(d, it.index, FIG_CURVE)) ok = false;
      }
      L.ClearAllPicks(false);
    }

    // What crosses the border is cut there; the inside pieces are kept
    // beside the originals.
    if (ok) {
      d.ResetGroupPartMarks(FIG_GROUP | FIG_PART);
      select(kAreaInside, kMaskTrimmed);
      select(kAreaPartly, kMaskTrimmed);
      dropPartMembers();
      // The targets are taken out of the picks before these are cleared; the cut works from this
      // list.
      const CutTargets targets = PickedCutTargets(L);
      L.ClearAllPicks(false);
      bool axisOn = false;
      const double axis = AxisOf(m_sel, &axisOn);
      // With an axis angle the rectangle stands turned, so all of its outline is needed; two
      // corners describe only an upright one.
      const CutArea area =
          axisOn && axis != 0 ? CutArea::FromOutline(outline, axis) : CutArea::FromCorners(c1, c2);
      int newStep = 1;
      if (!CutPickedByRect(d, area, 0, targets, &newStep)) ok = false;
    }

    // Everything now inside.
    if (ok) {
      // This pass comes after the cut so that it finds the new inside pieces as well as the
      // figures that never touched the border.
      d.ResetGroupPartMarks(FIG_GROUP | FIG_PART);
      select(kAreaInside, FIG_ALL_KINDS);
      dropPartMembers();
      if (!includeParts) {
        // Parts wholly inside go whole; only editable layers are copied.
        if (d.m_Parts.Count() > 0) {
          d.m_bGroupPick = 1;
          m_sel.SetPickMask(FIG_PART);
          // The parts are meant to join the entities picked just above, hence add mode for this
          // one selection.
          s.bAddMode = 1;
          select(kAreaInside, FIG_ALL_KINDS);
          d.m_bGroupPick = 0;
          m_sel.SetPickMask(FIG_ALL_KINDS);
        }
        DropPicks(d, L, [&](const tagFIGHEADS& h) { return !d.IsLayerEditable(h.layer); });
      }
    }
  }
  // An empty rectangle counts as a failure too, so the previous copy file is not overwritten with
  // nothing.
  if (!ok || !L.HasPickedEntities()) {
    L.ClearAllPicks(false);
    return false;
  }
  // Runs before the extents are read for the centre and the drag size.
  m_sel.ForEachPicked(0, 0);
  const tagBPOINT centre{(d.m_ExtMin.x + d.m_ExtMax.x) / 2, (d.m_ExtMin.y + d.m_ExtMax.y) / 2};
  if (base && m_hooks.setDragSize)
    m_hooks.setDragSize(d.m_ExtMax.x - d.m_ExtMin.x, d.m_ExtMax.y - d.m_ExtMin.y, 0);
  // Without a base point the middle of the extents serves: extents from (0, 0) to (40, 20) give
  // (20, 10).
  const tagBPOINT at = base ? *base : centre;
  const int flag =
      rectCopy || LiveSubfigs(d) < 2 ? FIGTEXT_SECTION_FIGURES : FIGTEXT_SECTION_SUBFIGS;
  // Without the hook the path is empty, and WritePickedTo then returns false.
  const std::string path = m_hooks.copyFilePath ? m_hooks.copyFilePath() : std::string();
  const bool written = WritePickedTo(path, at, flag, sizeFactors);
  L.ClearAllPicks(false);
  return written;
}

bool PartSaveCommands::WriteRectCopyFile(const tagBPOINT& corner1, const tagBPOINT& corner2,
                                         const tagBPOINT& origin) {
  CDrawDoc& d = Doc();
  // Taken before any conversion, so that the loop below knows how far to go back. The modified
  // flag is noted for the same reason.
  const int mark = d.UndoStepCounter();
  const bool wasModified = d.IsModified();
  tagBPOINT outline[5];
  bool axisOn = false;
  const double axis = AxisOf(m_sel, &axisOn);
  if (axisOn && axis != 0) {
    CmdAxisRectFromCorners(corner2, nullptr, outline, corner1, axis);
  } else {
    // The corners run round the rectangle and close at the first one, so corner2 lands at index 2,
    // where CopyRectToFigureFile expects the opposite corner.
    outline[0] = corner1;
    outline[1] = {corner2.x, corner1.y};
    outline[2] = corner2;
    outline[3] = {corner1.x, corner2.y};
    outline[4] = corner1;
  }
  const bool written = CopyRectToFigureFile(outline, true, &origin, std::nullopt, true);
  // The conversions are taken back: the drawing stays as it was.
  while (d.UndoStepCounter() > mark && d.CanUndo()) d.UndoStep(false);
  d.TrimUndoLog();
  // Converting and undoing may both touch the flag, so a drawing that was unmodified before the
  // copy is set back to that.
  d.SetModifiedFlag(wasModified);
  return written;
}

bool PartSaveCommands::WriteCopyFile(const tagBPOINT& origin) {
  const std::string path = m_hooks.copyFilePath ? m_hooks.copyFilePath() : std::string();
  // Writes the current picks as they are, with no cutting, and leaves them picked.
  return WritePickedTo(path, origin, FIGTEXT_SECTION_SUBFIGS, std::nullopt);
}

// Needs a copy file written by this object, since the base and axis kept from that write bring the
// figures back to their places. The file is read twice: once as a trial, once into the drawing.
bool PartSaveCommands::ReplaceFiguresFromCopyFile() {
  const std::string path = m_hooks.copyFilePath ? m_hooks.copyFilePath() : std::string();
  if (path.empty()) return false;
  CDrawDoc& d = Doc();
  BackInPlace place(m_copyBase, m_copyAxis);
  FigureReadOptions o;
  o.dim = m_engine.Settings().dim;
  // The read is not logged.
  o.mode = FIGTEXT_READ_NO_UNDO;
  o.placement = &place;
  // Links are taken from the file so that the figures keep their groups and parts.
  o.keepFileLinks = true;
  o.layerMode = 3;
  {
    // The staging read: the file must read to its end.
    CDrawDoc staging(&d.Settings());
    staging.ResetDocumentState(false);
    const FigureReadResult r = ReadFigureText(path, staging, o);
    // Returning here leaves the drawing untouched. The figures are deleted below only after the
    // whole file has been read once without trouble.
    if (!r.opened || !r.complete) return false;
  }
  d.DeleteAllFigs(false);
  // Membership is brought up to date after the deletion and again after the read, because each
  // changes which entities exist.
  m_sel.UpdateGroupMembers(false);
  const FigureReadResult r = ReadFigureText(path, d, o);
  m_sel.UpdateGroupMembers(true);
  return r.opened;
}

}  // namespace tv
