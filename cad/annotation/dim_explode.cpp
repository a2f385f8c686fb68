// Dissolving dimension figures into plain entities.

#include "cad/annotation/dim_explode.h"

#include <cmath>
#include <string>
#include <tuple>
#include <unordered_set>
#include <utility>

#include "cad/engine/command_engine.h"
#include "cad/engine/dispatch_tables.h"
#include "cad/engine/option_readback.h"
#include "cad/engine/pick_list.h"
#include "cad/engine/selection.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "cad/res/command_router.h"
#include "cad/res/ids/step_list.h"

namespace tv {

namespace {

constexpr int kCmdExplodeDimensions = 33156;
constexpr int kCmdExplodeDimensionNow = 33366;
constexpr int kPromptExplode = 808;

// Balloons take the leader overload and angular dimensions the dimension one, through their base
// records.
bool HasShownText(const tagFIGDIMCORE& d) { return d.textKind != DIM_TEXT_NONE; }
bool HasShownText(const tagFIGLEADER& l) { return l.hasText != 0; }

// One run over the pick lists: the environment, the options and the undo
// bookkeeping.
class ExplodeRun {
 public:
  // Keeps a copy of env.rowAttributes, because Text and UseFigureAttrs install their own function
  // in env for the figure at hand.
  ExplodeRun(DimBuildEnv& env, bool* newStep, bool useKindAttrs, bool valueOnly)
      : m_env(env),
        m_doc(env.doc),
        m_newStep(newStep),
        m_kindAttrs(useKindAttrs),
        m_valueOnly(valueOnly),
        m_rows(env.rowAttributes) {}

  // Puts the caller's row function back on every way out, a failed run included. The function Text
  // installs captures this run, so it must not stay in env once the run is gone.
  ~ExplodeRun() { m_env.rowAttributes = m_rows; }

  // Dimensions and angular dimensions.
  bool Dim(int kind, int index) {
    // A copy: appends may move the store.
    if (kind == FIG_DIM) {
      const tagFIGDIM f = m_doc.m_Dims[index];
      // A skipped figure returns true so that Walk goes on; false is kept for a piece that could
      // not be stored.
      if (!Begin(f, kind, index)) return true;
      // Begin has already logged the figure as deleted, so it lives on as a new record: a copy
      // without text is appended under a new index and logged as added, and the text follows as a
      // separate entity of the same group.
      if (m_valueOnly) {
        tagFIGDIM copy = f;
        StripDim(copy);
        const int i = m_doc.AppendDim(&copy, true);
        if (i < 0) return false;
        m_doc.RecordDimChange(UNDO_ADDED, i);
        return Text(f.text, f.head);
      }
      UseFigureAttrs(f.head);
      return Linear(f);
    }
    const tagFIGANGDIM f = m_doc.m_AngDims[index];
    if (!Begin(f, kind, index)) return true;
    if (m_valueOnly) {
      tagFIGANGDIM copy = f;
      StripDim(copy);
      const int i = m_doc.AppendAngDim(&copy, true);
      if (i < 0) return false;
      m_doc.RecordAngDimChange(UNDO_ADDED, i);
      return Text(f.text, f.head);
    }
    UseFigureAttrs(f.head);
    // No Fresh check is made on this path: m_written holds the lines of linear dimensions alone.
    return DimEmitAngular(m_env, f, m_group) != 0;
  }

  bool Leader(int kind, int index) {
    if (kind == FIG_LEADER) {
      const tagFIGLEADER f = m_doc.m_Leaders[index];
      if (!Begin(f, kind, index)) return true;
      if (m_valueOnly) {
        tagFIGLEADER copy = f;
        StripLeader(copy);
        const int i = m_doc.AppendLeader(nullptr, &copy, true);
        if (i < 0) return false;
        m_doc.RecordLeaderChange(UNDO_ADDED, i);
        return Text(f.text, f.head);
      }
      UseFigureAttrs(f.head);
      return LeaderEmit(m_env, f, m_group) != 0;
    }
    const tagFIGBALLOON f = m_doc.m_Balloons[index];
    if (!Begin(f, kind, index)) return true;
    if (m_valueOnly) {
      tagFIGBALLOON copy = f;
      StripLeader(copy);
      const int i = m_doc.AppendBalloon(nullptr, &copy, true);
      if (i < 0) return false;
      m_doc.RecordBalloonChange(UNDO_ADDED, i);
      return Text(f.text, f.head);
    }
    UseFigureAttrs(f.head);
    return BalloonEmit(m_env, f, m_group) != 0;
  }

 private:
  // The dimension line and the shown extension lines, each unless the same
  // line was written on that layer during this run, then the arrowheads and
  // the value.
  bool Linear(const tagFIGDIM& f) {
    // The head serves to find the layer for Fresh: the document's attributes first, then
    // DimPrimitiveAttrs for the dimension line row.
    tagFIGHEAD head{};
    m_doc.FillFigHead(&head);
    DimPrimitiveAttrs(m_env, DimRow::DimLine, nullptr, &head);
    // A line seen before is skipped without counting as a failure, because the emitter runs only
    // when Fresh returns true. Two chained dimensions that share an extension line on one layer
    // therefore leave one line, not two.
    if (Fresh(f.dimLine, head.layer) &&
        DimEmitLine(m_env, f.dimLine, DimRow::DimLine, m_group, nullptr) < 0)
      return false;
    for (int e = 0; e < 2; ++e) {
      if (!f.extShown[e]) continue;
      if (Fresh(f.extLine[e], head.layer) &&
          DimEmitLine(m_env, f.extLine[e], DimRow::ExtLine, m_group, nullptr) < 0)
        return false;
    }
    return DimEmitArrowheadsAndText(m_env, f, m_group) != 0;
  }

  // True the first time a line (either direction, ends rounded to 1e-6) is
  // seen on a layer.
  bool Fresh(const tagBLINE& l, int layer) {
    // Coordinates become whole millionths so that tiny differences compare equal: 12.3456784 and
    // 12.3456781 both give 12345678.
    const auto q = [](double v) { return static_cast<long long>(std::llround(v * 1e6)); };
    LineKey k{layer, q(l.p1.x), q(l.p1.y), q(l.p2.x), q(l.p2.y)};
    // The end with the smaller x, then y, goes first, so (10,0)-(0,0) and (0,0)-(10,0) make the
    // same key.
    if (std::tie(k.x2, k.y2) < std::tie(k.x1, k.y1)) {
      std::swap(k.x1, k.x2);
      std::swap(k.y1, k.y2);
    }
    return m_written.insert(k).second;
  }

  struct LineKey {
    int layer;
    long long x1, y1, x2, y2;
    bool operator==(const LineKey&) const = default;
  };
  // Mixes the layer and the four coordinates in order; keys whose hashes collide are still told
  // apart by operator==.
  struct LineKeyHash {
    std::size_t operator()(const LineKey& k) const {
      std::size_t h = static_cast<std::size_t>(k.layer);
      for (long long v : {k.x1, k.y1, k.x2, k.y2}) h = h * 1000003u ^ std::hash<long long>()(v);
      return h;
    }
  };

  // The figure logged as deleted and its group chosen; false when the
  // figure is left as it is.
  template <class Fig>
  bool Begin(const Fig& f, int kind, int index) {
    // Both refusals come before the undo record, so a figure left as it is adds nothing to the
    // step.
    if (f.head.state < 0) return false;
    if (m_valueOnly && !HasShownText(f)) return false;
    m_doc.AddUndoRecord(kind, index, UNDO_DELETED);
    *m_newStep = false;
    // Link 0 means the figure has no group. If NewGroup yields nothing above 0, m_group falls back
    // to 0 and the pieces are stored without a group. Begin has to run before the strip and emit
    // calls, which read m_group.
    m_group = f.head.link;
    if (m_group == 0) {
      m_group = m_doc.NewGroup();
      if (m_group > 0) m_doc.AddUndoRecord(FIG_GROUP, m_group, UNDO_ADDED);
      else m_group = 0;
    }
    return true;
  }

  // The copy takes m_group as its link, so a figure that had no group joins the new one together
  // with its text.
  void StripDim(tagFIGDIMCORE& copy) const {
    copy.head.state = 1;
    copy.head.link = m_group;
    FigDimClearText(&copy);
  }

  void StripLeader(tagFIGLEADER& copy) const {
    copy.head.state = 1;
    copy.head.link = m_group;
    copy.hasText = 0;
    copy.text.text.reset();
    copy.text.width = 0;
  }

  // The shown text as a separate text of the group.
  bool Text(const tagTEXTATTR& attr, const tagFIGHEAD& head) {
    const std::string s = attr.text.str();
    // With kind attributes DimEmitText gets no head, and the row function starts from the figure's
    // layer and partial drawing, which the saved row may then overwrite. Without them the figure's
    // own head is passed on.
    if (m_kindAttrs) {
      // The current colour, then the value row.
      m_env.rowAttributes = [this, head](DimRow row, tagFIGHEAD* out) {
        out->layer = head.layer;
        out->subfig = head.subfig;
        // Calls the saved copy, not env.rowAttributes, which by now is this very function and
        // would call itself without end. The copy may be empty.
        if (m_rows) m_rows(row, out);
      };
      return DimEmitText(m_env, attr, s, m_group, nullptr) >= 0;
    }
    return DimEmitText(m_env, attr, s, m_group, &head) >= 0;
  }

  // The emitters take their attributes from the rows; without the kind
  // attributes the rows become the figure's own.
  void UseFigureAttrs(const tagFIGHEAD& head) {
    if (m_kindAttrs) {
      m_env.rowAttributes = m_rows;
      return;
    }
    // Captures the head by value, so it does not depend on the caller's local figure. The row is
    // ignored: every piece gets the same layer, partial drawing and colour, and the other fields
    // of out stay as they were.
    m_env.rowAttributes = [head](DimRow, tagFIGHEAD* out) {
      out->layer = head.layer;
      out->subfig = head.subfig;
      out->color = head.color;
    };
  }

  DimBuildEnv& m_env;
  CDrawDoc& m_doc;
  bool* m_newStep;
  bool m_kindAttrs;
  bool m_valueOnly;
  std::function<void(DimRow, tagFIGHEAD*)> m_rows;
  int m_group = 0;
  std::unordered_set<LineKey, LineKeyHash> m_written;
};

// Each live entry of the list from the last to the first: its highlight
// erased, the figure handled, the entry marked dead.  False when a piece
// could not be stored.
template <class List, class Fn>
bool Walk(List& list, Fn&& fn) {
  // Counting down this way suits an unsigned index and an empty list: size 3 visits 2, 1, 0, and
  // size 0 visits nothing.
  for (std::size_t k = list.size(); k-- > 0;) {
    auto& item = list[k];
    if (item.kind <= 0 || item.index < 0) continue;
    const int index = item.index;
    // Marked dead before the figure is handled, so the entry is spent even if fn fails.
    item.kind = -1;
    if (!fn(index)) return false;
  }
  return true;
}

}  // namespace

// Runs the four lists in a fixed order and stops at the first failure; entries not yet reached
// stay live.
int ExplodeDimensions(DimBuildEnv& env, PickLists& picks, bool* newStep, bool useKindAttrs,
                      bool valueOnly) {
  CDrawDoc& d = env.doc;
  bool localStep = true;
  // Begin writes through this pointer without a test, so a null from the caller is replaced by a
  // local flag.
  if (!newStep) newStep = &localStep;
  // A line written once is not written again by a later figure.
  env.firstNewLine = d.m_Lines.Size();
  UndoStepGuard step(d);
  // One run serves all four lists, so its set of written lines spans all the figures. Declared
  // after the guard, it is destroyed first and restores env while the guard still exists.
  ExplodeRun run(env, newStep, useKindAttrs, valueOnly);
  if (!Walk(picks.dims, [&](int i) { return run.Dim(FIG_DIM, i); })) return 0;
  if (!Walk(picks.angDims, [&](int i) { return run.Dim(FIG_ANGDIM, i); })) return 0;
  if (!Walk(picks.leaders, [&](int i) { return run.Leader(FIG_LEADER, i); })) return 0;
  if (!Walk(picks.balloons, [&](int i) { return run.Leader(FIG_BALLOON, i); })) return 0;
  return 1;
}

// ---- the command family ---------------------------------------------------------------------

DimExplodeCommands::DimExplodeCommands(CommandEngine& engine, SnapEngine& snap,
                                       DocSelection& selection)
    : DimCommandSet(engine, snap, selection) {}

const std::vector<int>& DimExplodeCommands::CommandIds() {
  static const std::vector<int> ids = {kCmdExplodeDimensions};
  return ids;
}

std::size_t DimExplodeCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
    if (name == "OnExplodeDimensions") return [this] { OnExplodeDimensions(); };
    return nullptr;
  });
  m_engine.Steps().Set(StepId::ExplodeDimensions,
                       [this](CommandEngine&, int e) { StepExplodeDimensions(e); });
  return n;
}

void DimExplodeCommands::OnExplodeDimensions() {
  TakeOptions();
  if (!m_engine.BeginCommand(kCmdExplodeDimensions, kFamilyDimensions)) return;
  m_engine.SetCommandPrompt(kPromptExplode, 1, 0, 13, 1);
  m_engine.SetPickKindMask(kDimFigureMask);
  ShowCommandStrip(kCmdExplodeDimensions);
}

void DimExplodeCommands::StepExplodeDimensions(int event) {
  CDrawDoc& d = Doc();
  if (event == kEventPoint) {
    // Options are taken again at each point event, before the values are read, and not just when
    // the command starts.
    TakeOptions();
    const OptionValues& o = OptionBarValues();
    DimBuildEnv env(d, m_engine.Settings().dim);
    PrepareEnv(env);
    bool newStep = true;
    {
      // The inner block ends the guard before the picks are cleared and the prompt is set again
      // for the next pick.
      UndoStepGuard undo(d);
      ExplodeDimensions(env, m_sel.lists, &newStep, o.bDissolveRecolour != 0,
                        o.bDissolveValueOnly != 0);
    }
    m_sel.lists.ClearAllPicks(true);
  } else if (event == kEventBack) {
    d.CancelSelectionOrUndo();
  }
  m_engine.SetCommandPrompt(kPromptExplode, 1, 0, 13, 1);
}

bool DimExplodeCommands::ExplodePicked() {
  DimBuildEnv env(Doc(), m_engine.Settings().dim);
  PrepareEnv(env);
  // No guard is opened here: the flag starts false, and the guard inside ExplodeDimensions joins
  // the step the caller holds.
  bool newStep = false;
  return ExplodeDimensions(env, m_sel.lists, &newStep, false, false) != 0;
}

bool DimExplodeCommands::ExplodeFigureNow(int kind, int index) {
  // The kind is tested as a bit of the mask. Both refusals come before the command is interrupted
  // and the picks are cleared.
  if ((kind & kDimFigureMask) == 0 || index < 0) return false;
  if (!m_sel.CheckEditable(kind, index)) return false;
  CDrawDoc& d = Doc();
  m_engine.InterruptCommand(true, kCmdExplodeDimensionNow);
  // Emptied first because ExplodeDimensions acts on every live entry, and here it must find just
  // this figure.
  m_sel.lists.ClearAllPicks(true);
  m_sel.lists.PickEntityAt(kind, index);
  {
    DimBuildEnv env(d, m_engine.Settings().dim);
    PrepareEnv(env);
    bool newStep = true;
    // Ends with the block, before the interrupted command is started again.
    UndoStepGuard undo(d);
    ExplodeDimensions(env, m_sel.lists, &newStep, false, false);
  }
  m_sel.lists.ClearAllPicks(true);
  m_engine.InterruptCommand(false, 0);
  return true;
}

}  // namespace tv
