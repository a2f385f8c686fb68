#pragma once
// CDrawDoc: the one document of the drawing program.  It owns the drawing
// (one store per record kind), the layer tables, the current attributes, the
// drawing tables, the extents and used-attribute tables and the document's
// settings, and gives every command, reader, writer and renderer the
// operations on them: bounds-checked lookup, appends of caller-built
// records, state changes instead of removal, clearing, the bulk operations
// over every entity, extents and the used-item passes.
//
// Indexes are identities: records never move while the drawing is open,
// except through the remove operations and the hatch draw-order swaps.
// Lookups throw std::invalid_argument for an index outside a store.
// Every index a record carries (segment lines, outline elements, text
// formats, group and part links, partial drawings) may come from a file and
// is checked before it is followed.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cad/model/dim_records.h"
#include "cad/model/doc_file_state.h"
#include "cad/model/doc_services.h"
#include "cad/model/ellipse_points.h"
#include "cad/model/fig_records.h"
#include "cad/model/fig_store.h"
#include "cad/model/org_records.h"
#include "cad/model/sxf_image.h"
#include "cad/model/undo_notify.h"
#include "common/geometry/geo.h"

namespace cw {
class CArchive;
}

namespace tv {

class CDocSummaryProps;
class FigSpatialIndex;

// One record of the undo log.
struct tagUNDOREC {
  std::int32_t step = 0;  // step number the record belongs to
  std::uint16_t op = 0;  // UNDO_*
  std::int32_t kind = 0;  // FIG_* kind bit, FIG_TEXTFORMAT, FIG_GROUP or FIG_PART
  std::int32_t index = 0;  // index in its store (groups and parts: the number)
};

enum : std::uint16_t {
  UNDO_DELETED = 0,
  UNDO_ADDED = 1,
  UNDO_HATCH_TO_FRONT = 2,
  UNDO_HATCH_TO_BACK = 3,
  UNDO_HATCH_FORWARD = 4,
  UNDO_HATCH_BACKWARD = 5,
  UNDO_POLYLINE_SPLIT = 6,
};

// The command engine's per-document state that the document's own
// operations read (the engine keeps and changes it).
struct DocCommandState {
  int command = 0;  // running command id; 0 idle, 1 and 2 pseudo commands
  int family = 0;  // its tool-bar family; 0 none
  int step = 1;  // step of the running command, 1 at its start
  int promptId = 0;  // current prompt
  int clickCount = 0;  // click counter shown after the prompt
  int clickTotal = 0;  // its total; 0: the counter alone
  int dragMode = 0;
  bool capture = false;  // the view holds the mouse capture for a drag
  bool snapPending = false;  // the first point of a two-click snap is pending
  int undoMark = 0;  // undo step counter when the command began; 0 idle
  bool canUndo = false;  // enables undo while idle
  int lineSymbolMode = 0;  // routine of command 33117
};

// Operations of CDrawDoc::ApplyToAllFigs.
enum : int {
  BULK_EXTENTS = 0,
  BULK_NONE = 1,
  BULK_DRAW_LAYER = 2,
  BULK_DRAW_LAYER_OWN = 3,
  BULK_DRAW_SUBFIG_OWN = 4,
  BULK_ERASE_OTHER_LAYERS = 5,
  BULK_ERASE_LAYER = 6,
  BULK_MOVE_LAYER = 7,
  BULK_COPY_LAYER = 8,
  BULK_DELETE_LAYER = 9,
  BULK_PICK_LAYER = 10,
  BULK_MOVE_SUBFIG = 11,
  BULK_COPY_SUBFIG = 12,
  BULK_DELETE_SUBFIG = 13,
};

inline constexpr int DOC_LAYER_GROUPS = 16;
inline constexpr int DOC_LAYERS = 256;
inline constexpr int DOC_COLORS = 256;
inline constexpr int DOC_LINETYPES = 15;
inline constexpr int DOC_WIDTHS = 17;
inline constexpr int DOC_TEXTFORMAT_SLOTS = 26;

// The per-entity step of the bulk operations; 0 when the entity is to be
// drawn, 1 otherwise (for copies: 1 copy it).
int FigApplyBulkOp(tagFIGHEADS* head, int key, int value, int op);
// Whether a head matches an op's key.
int FigBulkKeyTest(int key, int op, const tagFIGHEADS* head);
// On layer key and not in a part.
int FigBulkSelectTest(const tagFIGHEADS* head, int key);

class CDrawDoc {
 public:
  CDrawDoc();
  explicit CDrawDoc(const DocSettings* settings);
  ~CDrawDoc();
  CDrawDoc(const CDrawDoc&) = delete;
  CDrawDoc& operator=(const CDrawDoc&) = delete;

  // ---- services ----------------------------------------------------------------
  // Null pointers restore the defaults; the objects are not owned.
  void SetPainter(IFigPainter* p) { m_pPainter = p ? p : &m_defPainter; }
  void SetTextMetrics(ITextMetrics* p) { m_pText = p ? p : &m_defText; }
  void SetPickHost(IPickHost* p) { m_pPick = p ? p : &m_defPick; }
  void SetAngleSystem(IAngleSystem* p) { m_pAngles = p ? p : &m_defAngles; }
  void SetLayerBar(ILayerBar* p) { m_pLayerBar = p ? p : &m_defLayerBar; }
  void SetAppHost(IAppHost* p) { m_pApp = p ? p : &m_defApp; }
  void SetStatusBar(IStatusBar* p) { m_pStatus = p; }
  // Told of every logged and replayed change; null: nobody is told.
  void SetUndoObserver(IUndoObserver* p) { m_pUndoObserver = p ? p : &m_defUndoObserver; }
  IFigPainter& Painter() { return *m_pPainter; }
  ITextMetrics& TextMetrics() const { return *m_pText; }
  IPickHost& PickHost() { return *m_pPick; }
  IUndoObserver& UndoObserver() { return *m_pUndoObserver; }
  IAppHost& AppHost() { return *m_pApp; }
  IAngleSystem& Angles() const { return *m_pAngles; }
  IStatusBar* StatusBar() const { return m_pStatus; }
  const DocSettings& Settings() const { return *m_pSettings; }
  // The settings are not owned; null restores the built-in defaults.
  void SetSettings(const DocSettings* s) { m_pSettings = s ? s : &DefaultSettings(); }
  static const DocSettings& DefaultSettings();

  // ---- lookup ------------------------------------------------------------------
  // The record of entity kind `kind` at index as its head; null for any
  // other kind.
  tagFIGHEADS* GetFigAt(int index, int kind);
  tagFIGLINE* GetLineAt(int index) { return &m_Lines.At(index); }
  tagFIGPOLY* GetPolylineAt(int index) { return &m_Polylines.At(index); }
  tagFIGCIRC* GetCircleAt(int index) { return &m_Circles.At(index); }
  tagFIGELLIPSE* GetEllipseAt(int index) { return &m_Ellipses.At(index); }
  tagFIGMARK* GetMarkAt(int index) { return &m_Marks.At(index); }
  tagFIGTEXT* GetTextAt(int index) { return &m_Texts.At(index); }
  tagFIGDIM* GetDimAt(int index) { return &m_Dims.At(index); }
  tagFIGANGDIM* GetAngDimAt(int index) { return &m_AngDims.At(index); }
  tagFIGLEADER* GetLeaderAt(int index) { return &m_Leaders.At(index); }
  tagFIGBALLOON* GetBalloonAt(int index) { return &m_Balloons.At(index); }
  tagFIGHATCH* GetHatchAt(int index) { return &m_Hatches.At(index); }
  tagFIGCURVE* GetCurveAt(int index) { return &m_Curves.At(index); }
  tagHATCHEDGE* GetHatchEdgeAt(int index) { return &m_HatchEdges.At(index); }
  tagBLINE* GetLineGeometry(int index, tagBLINE* out);
  tagBCIRC* GetCircleGeometry(int index, tagBCIRC* out);
  tagSUBFIG* GetSubfigAt(int index) { return &m_Subfigs.At(index); }
  tagSCALEAREA* GetScaleAreaAt(int index) { return &m_ScaleAreas.At(index); }
  tagTEXTFORMAT* GetTextFormatAt(int index) { return &m_TextFormats.At(index); }
  tagFIGGROUP* GetGroupByNumber(int n) { return &m_Groups.At(n - 1); }
  tagFIGPART* GetPartByNumber(int n) { return &m_Parts.At(n - 1); }
  // Link >= 1 the group, <= -1 the part; 0 or beyond the store throws.
  tagFIGGROUP* GetGroupOrPart(int link);
  int GetFigLayer(int index, int kind);
  int GetFigLink(int index, int kind);
  std::string GetSubfigName(int index);
  tagBLINE* GetHatchEdgeLineAt(int index);

  // ---- appends -------------------------------------------------------------------
  // Each takes over the record (its arrays and strings) and returns the new
  // index, or -1 after reporting memory exhaustion (store unchanged).
  int AppendLine(const tagFIGLINE* rec);
  int AppendPolyline(int n, const tagFIGPOLY* rec, const tagBPOINT* pts);
  int AppendCircle(const tagFIGCIRC* rec);
  int AppendEllipse(tagFIGELLIPSE* rec, bool bBuild);
  int AppendMark(const tagFIGMARK* rec);
  int AppendText(const char* text, const tagFIGTEXT* rec);
  int AppendHatch(const tagFIGHATCH* rec);
  int AppendHatchEdge(const tagHATCHEDGE* rec);
  int AppendDim(const tagFIGDIM* rec, bool bCopyStrings);
  int AppendAngDim(const tagFIGANGDIM* rec, bool bCopyStrings);
  int AppendLeader(const char* text, const tagFIGLEADER* rec, bool bCopy);
  int AppendBalloon(const char* text, const tagFIGBALLOON* rec, bool bCopy);
  int AppendCurve(const tagFIGCURVE* rec, bool bCopy);
  int AppendSubfig(const tagSUBFIG* rec);
  int AppendScaleArea(const tagSCALEAREA* rec);
  int AppendTextFormat(const tagTEXTFORMAT* rec);
  // Group and part numbers (index + 1); 0 on failure.
  int NewGroup();
  int NewPart();

  // Builders from geometry and the current settings.
  void FillFigHead(tagFIGHEAD* head) const;
  void FillFigHeadLinked(tagFIGHEAD* head, int link) const;
  int AppendLineGeom(const tagBLINE* line, int link);
  int AppendCircleGeom(int link, const tagBCIRC* circ);
  int AppendMarkGeom(const tagBPOINT* pt, int link);
  int AppendTextAt(int format, const char* text, double angle, int link, const tagBPOINT* pos);
  int AppendHatchEdgeAt(int kind, int flag, double x, double y);
  int AppendHatchFromEdges(int first, int count, int link);
  int AppendSolidFillPolygon(const tagBPOINT* pts, int count, const tagFIGHEAD* attrs);
  int AppendHatchForCircle(double innerRadius, const tagBCIRC* circ);
  int AppendMainSubfig();
  int AppendScaleSubfig(bool bSetMode);
  int AppendNamedSubfig(const char* name);
  int NewNamedGroup(const char* name, const char* linkText);
  // A new group or part made like the one link names (group > 0, negated
  // part < 0): its name and link text and, for a part, its placement.  The
  // new link, or 0 when link names none or the store is full.
  int NewLinkLike(int link);
  int NewNamedPart(const char* name, const char* sourcePath, const char* linkText);
  // Reference mode 0 and the first element's point; a first element
  // outside the outline store throws.
  void SetHatchRefPoint(tagFIGHATCH* hatch);

  // Builds the outline approximation of an ellipse (see BuildEllipsePoints);
  // preview chords go to the temporary-line array.  Mode >= 0 leaves the
  // record in the stores' form: its count only, the outline made on demand
  // (SetEllipseOutlineOnDemand).
  int BuildEllipsePoints(tagFIGELLIPSE* e, int mode);

  // ---- deleting and removing ---------------------------------------------------
  int DeleteSubfig(int index);
  int DeleteTextFormat(int index);
  void TruncateTextFormats(int count);
  void FreeTextFormats();
  void FreeScaleAreasAndTextFormats();
  void RemoveLastHatch();
  void RemoveHatchEdges(int end, int first);
  void FreeTexts();
  void DeleteAllFigs(bool bSubfigs);
  void SyncStoreCounts();
  void PurgeDegenerateFigs();
  void NormalizeFigs();
  // Gives a polyline its segment lines: numbers from kSegmentBase on, one
  // for each pair of consecutive points; 1, or 0 when they could not be
  // given.  An index outside the store throws.
  int ExplodePolyline(int index);
  // The segment numbers of a polyline: [*first, *end).  False when it has
  // none.
  bool SegmentRange(const tagFIGPOLY* poly, int* first, int* end) const;

  // ---- polyline segments ---------------------------------------------------------
  // A polyline's segment lines are not kept in the line store.  They are
  // numbered from kSegmentBase on, a polyline's consecutively from its
  // firstSegment, and read from its points and head (line_view.h).  Taking
  // a polyline apart (SetPolylineState with -1) makes free lines of them;
  // its segment numbers then stand for those lines (FreedLineOf).
  static constexpr int kSegmentBase = 1 << 30;
  // The polyline whose segment `number` is (its segment's place in it into
  // *segment); -1 when the number names no segment of a polyline in the
  // store.
  int SegmentOwner(int number, int* segment = nullptr) const;
  // The free line the segment numbered `number` was made into when its
  // polyline was taken apart, while that holds; -1 otherwise.
  int FreedLineOf(int number) const;
  // The segment numbers in order: the first, the one after `number`; -1
  // past the last.
  int FirstSegmentNumber() const;
  int NextSegmentNumber(int number) const;
  // How many segment numbers there are.
  int SegmentNumberCount() const;

  // ---- partial drawings ----------------------------------------------------------
  std::string MakeSubfigName() const;
  void CountSubfigs();
  bool IsFigInCurrentSubfig(int index, int kind);
  void SelectFigSubfig(int index, int kind);
  // Makes partial drawing n the write partial drawing (outside the store
  // throws).
  void SelectWritePartialDrawing(int n);

  // ---- groups and parts ----------------------------------------------------------
  int MarkLinkUsed(int link);
  int GetLinkOrdinal(int link);
  tagFIGGROUP* SetLinkLive(tagFIGGROUP* rec, int link);
  void ResetGroupPartMarks(int flags);

  void ValidateTextFormatIndex(int* index) const;
  // The text format an index names, or null when outside the store.
  const tagTEXTFORMAT* FindTextFormat(int index) const { return m_TextFormats.Find(index); }

  // ---- visibility and permission ---------------------------------------------------
  bool IsLayerShown(int layer) const;
  bool IsFigVisible(const tagFIGHEADS* head) const;
  bool IsLayerReadable(int layer) const;
  bool IsFigReadable(const tagFIGHEADS* head) const;
  bool IsLayerEditable(int layer) const;
  bool IsFigInKeyPlan(const tagFIGHEADS* head) const;
  bool IsFigPrinted(const tagFIGHEADS* head) const;
  bool IsFigPrintedWithWidth(const tagFIGHEAD* head) const;
  // -1 when the print settings leave the entity out; otherwise its pen
  // (0-16, or 256 when pens play no part) with its print colour in *colour,
  // by the rules of the page being drawn.  width 0: the head's width index.
  int GetPrintPenColor(const PrintPageRules& rules, const tagFIGHEAD& head, std::uint32_t* colour,
                       int width = 0) const;

  // ---- text widths and frames ------------------------------------------------------
  void RecomputeTextWidth(int index, const tagTEXTFORMAT* format);
  void TextRecomputeWidth(tagTEXTATTR* attr, const tagTEXTFORMAT* format) {
    m_pText->RecomputeWidth(*this, attr, format);
  }
  void GetTextFrame(const tagFIGTEXT* text, tagBPOINT out[5]) const {
    m_pText->GetFrame(*this, &text->attr, out);
  }

  // ---- bulk operations and extents --------------------------------------------------
  int ApplyToAllFigs(int op, int key, int value);
  void ExtendExtents(double x, double y);
  void ExtendExtentsBySegment(const tagBLINE* line);
  void ExtendExtentsByArc(const tagBCIRC* circ);
  void ExtendExtentsByDim(const tagFIGDIM* dim);
  void ExtendExtentsByAngDim(const tagFIGANGDIM* dim);
  void ExtendExtentsByDimParts(const tagFIGDIMCORE* dim);
  void ExtendExtentsByLeader(const tagFIGLEADER* leader);
  void ExtendExtentsByBalloon(const tagFIGBALLOON* balloon);
  void ExtendExtentsByTerminator(int kind, const tagBCIRC circles[2], int count,
                                 const tagBPOINT* outline);
  void ExtendExtentsByHatch(const tagFIGHATCH* hatch);
  void MarkUsedItems(int mode, bool bSkipZeroWidth);
  void MarkUsedItemsAndCurrentSubfig();
  void MarkFigUsed(tagFIGHEADS* head);
  int MarkFigPenUsed(const tagFIGHEADS* head, int color, int lineType, int width,
                     bool bSkipZeroWidth);
  int MarkFigPenUsed(const tagFIGHEAD* head, bool bSkipZeroWidth);
  void ClearUsedPenTables();
  void UpdateLayersInUse(bool bRefreshBars);
  // Swaps hatch index with the next (previous) live hatch below the used
  // count; the other hatch's index, or -1 when there is none.  An index
  // outside the store throws.
  int HatchSwapNext(int index);
  int HatchSwapPrevious(int index);

  // ---- life --------------------------------------------------------------------------
  // The settings of a new drawing (tables, layers, partial drawing 0, grid,
  // text-format slots); with bResetUnits the length and dimension units
  // become millimetres.  The entity stores are not touched.
  void ResetDocumentState(bool bResetUnits);
  // Appends the standard text formats (kStandardTextFormats, in the
  // document's default font) the store still lacks, so that it holds at
  // least ten; the modified flag stays as it was.  False after reporting
  // memory exhaustion (the formats appended so far stay).  A new document
  // has them; a drawing read from a file gets them after the read.
  bool EnsureStandardTextFormats();

  // ---- file ------------------------------------------------------------------------
  // The file the drawing came from and the native file's settings the
  // document keeps beside its tables.
  DocFileInfo m_File;
  DocNativeState m_Native;
  // Reads or writes the drawing in the native format (defined with the
  // native reader and writer in cad/formats; the program's values come
  // from SetNativeProgramState there).
  void Serialize(cw::CArchive& ar);
  // Before a read: frees scale areas and text formats, deletes every
  // entity and partial drawing and clears the undo log.
  void ResetForLoad();
  // Takes over the drawing of `from` (a document a reader filled): its
  // stores, tables, settings, file state, summary and path; the services,
  // the command state and the undo log of this document stay (the log is
  // cleared).  `from` is left empty.
  void TakeDrawingFrom(CDrawDoc& from);

  // ---- status bar (nothing without one) ---------------------------------------------
  // The notices the document's own operations and the readers give; the
  // status texts of the view and the commands are built by the engine's
  // status formatter (cad/engine/status_format.h).  The prompt pane shows
  // string id up to its first newline with icon 0 (note), 1 (warning) or
  // 2 (hint).
  void StatusNotice(unsigned id, int icon);
  void StatusWarn(unsigned id) { StatusNotice(id, 1); }
  void StatusProgress(const std::string& text, int step);
  std::string LoadString(unsigned id) const { return m_pApp->LoadString(id); }

  // ---- undo and redo --------------------------------------------------------------
  // Records are grouped into steps by UndoStepGuard: the records logged
  // while a guard lives form one step; a record logged while none is open
  // is a step of its own.
  //
  // Logs one change; the redo tail is discarded first.  Op 0 sets the
  // item's state to -1.  Returns the new number of records, 0 after
  // reporting memory exhaustion (nothing logged, nothing changed).  An
  // index outside its store throws before anything changes.
  int AddUndoRecord(int kind, int index, int op);
  // A new group logged as added; its number, 0 when none could be made.
  int NewGroupStep();
  // Under an open UndoStepGuard: the records logged next join the newest
  // step instead of opening one, for a command whose one step spans
  // several events.  False (nothing changes) without an open guard or a
  // step, or when undone steps lie beyond the newest.
  bool ContinueUndoStep();
  // Ends the step the open guards are logging: what is logged from now on
  // is a step of its own (a step routine that places an entity and then
  // asks for the next one commits the placement first).
  void EndUndoStep();
  // Whether what is logged now joins a step already begun.
  bool UndoStepBegun() const { return m_nStepGuards > 0 && m_bStepBegun; }
  // Announce the change (the view draws (op 1) or erases (op 0) the
  // entity), then log it.
  int RecordLineChange(int op, int index) { return RecordChange(FIG_LINE, op, index); }
  int RecordPolylineChange(int op, int index) { return RecordChange(FIG_POLYLINE, op, index); }
  int RecordCircleChange(int op, int index) { return RecordChange(FIG_CIRCLE, op, index); }
  int RecordEllipseChange(int op, int index) { return RecordChange(FIG_ELLIPSE, op, index); }
  int RecordPointChange(int op, int index) { return RecordChange(FIG_POINT, op, index); }
  int RecordTextChange(int op, int index) { return RecordChange(FIG_TEXT, op, index); }
  int RecordDimChange(int op, int index) { return RecordChange(FIG_DIM, op, index); }
  int RecordAngDimChange(int op, int index) { return RecordChange(FIG_ANGDIM, op, index); }
  int RecordLeaderChange(int op, int index) { return RecordChange(FIG_LEADER, op, index); }
  int RecordBalloonChange(int op, int index) { return RecordChange(FIG_BALLOON, op, index); }
  int RecordHatchChange(int op, int index) { return RecordChange(FIG_HATCH, op, index); }
  int RecordCurveChange(int op, int index) { return RecordChange(FIG_CURVE, op, index); }
  // The old entity deleted, the new one added, in one step.  Returns 0.
  int RecordLineReplace(int oldIndex, int newIndex) {
    return RecordReplace(FIG_LINE, oldIndex, newIndex);
  }
  int RecordCircleReplace(int oldIndex, int newIndex) {
    return RecordReplace(FIG_CIRCLE, oldIndex, newIndex);
  }
  int RecordEllipseReplace(int oldIndex, int newIndex) {
    return RecordReplace(FIG_ELLIPSE, oldIndex, newIndex);
  }
  int RecordPointReplace(int oldIndex, int newIndex) {
    return RecordReplace(FIG_POINT, oldIndex, newIndex);
  }
  int RecordTextReplace(int oldIndex, int newIndex) {
    return RecordReplace(FIG_TEXT, oldIndex, newIndex);
  }
  int RecordDimReplace(int oldIndex, int newIndex) {
    return RecordReplace(FIG_DIM, oldIndex, newIndex);
  }
  int RecordAngDimReplace(int oldIndex, int newIndex) {
    return RecordReplace(FIG_ANGDIM, oldIndex, newIndex);
  }
  int RecordLeaderReplace(int oldIndex, int newIndex) {
    return RecordReplace(FIG_LEADER, oldIndex, newIndex);
  }
  int RecordBalloonReplace(int oldIndex, int newIndex) {
    return RecordReplace(FIG_BALLOON, oldIndex, newIndex);
  }
  int RecordHatchReplace(int oldIndex, int newIndex) {
    return RecordReplace(FIG_HATCH, oldIndex, newIndex);
  }
  int RecordCurveReplace(int oldIndex, int newIndex) {
    return RecordReplace(FIG_CURVE, oldIndex, newIndex);
  }
  // Undoes the newest step; with bReselect the items it brings back are
  // picked again (the observer is told).
  void UndoStep(bool bReselect);
  bool CanUndo() const;
  void CancelSelectionOrUndo();
  // Frees the redo tail; one less than the step of the lowest record freed
  // (the step counter when none).
  int TrimUndoLog();
  void ClearUndoLog();
  // 1 when the state was set, 0 for a kind that has none.  An item brought
  // back (state 1) whose text format is deleted or beyond the format store
  // takes text format 0, so that undo never loses it.  An index outside its
  // store throws.
  int SetFigState(int index, int kind, int state);
  int GetFigState(int index, int kind);
  // Dissolves (-1) or re-forms (1) a polyline and its segment lines.
  void SetPolylineState(int index, int state);
  void OnEditUndo();
  bool OnUpdateEditUndo() const;
  void OnEditRedo();
  bool OnUpdateEditRedo() const;

  const std::vector<tagUNDOREC>& UndoLog() const { return m_UndoLog; }
  int UndoStepCounter() const { return m_nUndoStep; }
  int UndoPosition() const { return m_nUndoPos; }
  int UndoEnd() const { return static_cast<int>(m_UndoLog.size()); }
  // Whether an UndoStepGuard is open.
  bool UndoStepOpen() const { return m_nStepGuards > 0; }

  // ---- document object -----------------------------------------------------------------
  CDocSummaryProps* Summary() { return m_pSummary.get(); }
  void SetPathAndTitle(const std::string& path, bool bAddToMRU);
  const std::string& GetPathName() const { return m_strPath; }
  const std::string& GetTitle() const { return m_strTitle; }
  void SetTitle(const std::string& title) { m_strTitle = title; }

  // ---- change counter ---------------------------------------------------------------
  // Moves on every append (seen at the next read), state change, undo log
  // record, undo and redo step, closed undo step, removal, bulk operation
  // and load (fig_index.cpp).  Code that changes an entity's geometry in
  // place through a store reference reports it: NoteFigChange(kind, index),
  // kind 0 or index -1 for every entity (of the kind).
  std::uint64_t ChangeCounter() const;
  void NoteFigChange(int kind = 0, int index = -1) {
    if (m_pFigIndex) SettleFigIndex();
    ++m_nChangeCounter;
    if (m_bFigChangesOver) return;
    if (kind == 0 || m_FigChanges.size() >= kMaxFigChanges) {
      m_bFigChangesOver = true;
      m_FigChanges.clear();
      return;
    }
    m_FigChanges.emplace_back(kind, index);
  }
  // Moves the entities reported since the last call into *out (kind,
  // index); true when the list ran over and every entity counts as changed.
  bool TakeFigChanges(std::vector<std::pair<int, int>>* out) {
    out->clear();
    const bool over = m_bFigChangesOver;
    out->swap(m_FigChanges);
    m_bFigChangesOver = false;
    return over;
  }
  // Reported changes kept; beyond this every entity counts as changed.
  static constexpr std::size_t kMaxFigChanges = 1u << 16;
  // The spatial index of picking and snapping (fig_index.h), made on
  // first use.
  std::shared_ptr<FigSpatialIndex> m_pFigIndex;
  // Waits for a build of the index running beside the caller
  // (FigSpatialIndex::PrepareInBackground): the edit paths call it before
  // they change anything.
  void SettleFigIndex() const;

  // ---- flags -----------------------------------------------------------------------
  bool IsModified() const { return m_bModified; }
  void SetModifiedFlag(bool b = true) { m_bModified = b; }

  DocCommandState m_Cmd;
  bool m_bChanged = false;  // an entity change was logged

  // ---- stores ------------------------------------------------------------------------
  CFigStore<tagSUBFIG> m_Subfigs;
  int m_nCurSubfig = 0;
  CFigStore<tagFIGPART> m_Parts;
  CFigStore<tagFIGGROUP> m_Groups;
  CFigStore<tagSCALEAREA> m_ScaleAreas;
  CFigStore<tagTEXTFORMAT> m_TextFormats;
  CFigStore<tagFIGLINE> m_Lines;
  CFigStore<tagFIGPOLY> m_Polylines;
  CFigStore<tagFIGCIRC> m_Circles;
  CFigStore<tagFIGELLIPSE> m_Ellipses;
  CFigStore<tagFIGMARK> m_Marks;
  CFigStore<tagFIGTEXT> m_Texts;
  CFigStore<tagFIGDIM> m_Dims;
  CFigStore<tagFIGANGDIM> m_AngDims;
  CFigStore<tagFIGLEADER> m_Leaders;
  CFigStore<tagFIGBALLOON> m_Balloons;
  CFigStore<tagFIGHATCH> m_Hatches;
  CFigStore<tagHATCHEDGE> m_HatchEdges;
  CFigStore<tagFIGCURVE> m_Curves;
  // The polylines' segment numbers: one run for each explode, in number
  // order (a run whose polyline has since been given other numbers, or is
  // past the store, names nothing).
  struct SegmentRun {
    int first;  // the run's first segment number
    int poly;
  };
  std::vector<SegmentRun> m_SegmentRuns;
  int m_nNextSegment = kSegmentBase;
  // The free lines a polyline was taken apart into, by polyline: kept when
  // it is put together again, so that a redo takes the same lines.
  struct FreedLines {
    int firstSegment;  // the polyline's firstSegment when they were made
    int firstLine;
    int count;
    bool active;  // they stand for the polyline's segments now
  };
  std::map<int, FreedLines> m_FreedLines;
  tagSXFIMAGE m_SxfImage;
  // The pictures placed on the drawing, back to front (cntr_items.h; made
  // on first use through DocCntrItems).
  std::shared_ptr<class CntrItemList> m_pCntrItems;

  // ---- layers and current attributes ---------------------------------------------
  tagLAYERGROUP m_LayerGroups[DOC_LAYER_GROUPS]{};
  CDraftLayer m_Layers[DOC_LAYERS];
  int m_nCurLayer = 0;
  int m_nCurLayerInGroup = 0;
  int m_nCurColor = 0;
  int m_nCurLineType = 0;
  int m_nCurWidth = 1;

  // ---- drawing tables ----------------------------------------------------------------
  std::array<std::uint32_t, DOC_COLORS> m_ColorTable{};
  std::array<tagLINETYPE, DOC_LINETYPES> m_LineTypes{};
  std::array<double, DOC_WIDTHS> m_WidthMm{};
  std::array<std::int32_t, DOC_WIDTHS> m_WidthPx{};

  // ---- paper, scale, origin, units ------------------------------------------------------
  int m_nPaper = 0;
  double m_dDisplayScale = 1.0;
  double m_dCurScale = 1.0;
  tagBPOINT m_Origin{0, 0};
  int m_nLengthUnit = 0;
  int m_nDimUnit = 0;

  // ---- grid ------------------------------------------------------------------------------
  struct Grid {
    double value = 0;
    tagBPOINT origin{0, 0};
    double pitchX = 20.0;
    double pitchY = 20.0;
    int shown = 1;
    int flags = 0;
  } m_Grid;

  // ---- text defaults ----------------------------------------------------------------------
  LOGFONTA m_DefaultFont{};
  std::array<int, DOC_TEXTFORMAT_SLOTS> m_TextFormatSlots{};

  // ---- work lists --------------------------------------------------------------------------
  std::vector<tagBPOINT> m_VertexWork;  // vertex work list (polyline input)
  std::vector<tagBLINE> m_HatchEdgeLines;  // hatch-outline segment work list
  std::vector<tagBLINE> m_TempLines;  // temporary figures
  std::vector<tagBCIRC> m_TempCircles;
  std::vector<tagBPOINT> m_TempPoints;
  int m_bGroupPick = 0;  // copies of group members go into group copies

  // ---- extents and used tables ------------------------------------------------------------
  tagBPOINT m_ExtMin{0, 0};
  tagBPOINT m_ExtMax{0, 0};
  std::array<std::uint8_t, DOC_COLORS> m_UsedColors{};
  std::array<std::uint8_t, DOC_LINETYPES> m_UsedLineTypes{};
  std::array<std::uint8_t, DOC_WIDTHS> m_UsedWidths{};

 private:
  void InitMembers();
  // Runs the copy operations (8 and 12) over one store.
  template <class T, class AppendFn>
  int CopyStore(CFigStore<T>& store, int kind, int op, int key, int value, AppendFn append);
  // The link of a copy: 0 without the group-pick flag, else the link of the
  // copy of the group or part (made on first use).
  int CopyLinkFor(int link);
  template <class T>
  void MarkStoreUsed(CFigStore<T>& store, int mode, bool bSkipZeroWidth, bool bCountLive);

  IFigPainter m_defPainter;
  ITextMetrics m_defText;
  IPickHost m_defPick;
  IAngleSystem m_defAngles;
  ILayerBar m_defLayerBar;
  IAppHost m_defApp;
  IFigPainter* m_pPainter = &m_defPainter;
  ITextMetrics* m_pText = &m_defText;
  IPickHost* m_pPick = &m_defPick;
  IAngleSystem* m_pAngles = &m_defAngles;
  ILayerBar* m_pLayerBar = &m_defLayerBar;
  IAppHost* m_pApp = &m_defApp;
  IStatusBar* m_pStatus = nullptr;
  IUndoObserver m_defUndoObserver;
  IUndoObserver* m_pUndoObserver = &m_defUndoObserver;
  const DocSettings* m_pSettings = nullptr;

  friend class UndoStepGuard;
  int RecordChange(int kind, int op, int index);
  int RecordReplace(int kind, int oldIndex, int newIndex);
  // The step of the next record: a new one unless an open guard's step has
  // begun.
  void BeginStepIfNeeded(bool bModified);
  // SetFigState for the undo walks: an index outside its store counts as a
  // record that cannot be restored (0).
  int SetFigStateSafe(int index, int kind, int state);
  // The state of an entity; -1 when there is none at index.
  int FigStateOrNone(int index, int kind);
  bool ItemExists(int kind, int index) const;
  void ApplyUndoRecord(const tagUNDOREC& r, bool bUndo, bool bReselect);
  int FirstLiveHatch() const;
  int LastLiveHatch() const;

  bool m_bModified = false;
  std::vector<tagUNDOREC> m_UndoLog;
  int m_nUndoStep = 0;  // newest step
  int m_nUndoPos = 0;  // first record not in force
  int m_nStepGuards = 0;  // open UndoStepGuards
  bool m_bStepBegun = false;  // the open guards' step has its first record
  std::unique_ptr<CDocSummaryProps> m_pSummary;
  std::string m_strPath;
  std::string m_strTitle;
  // Copies made by the copy operations since the operation began: the
  // number of the group or part copied to that of its copy.
  std::vector<std::pair<int, int>> m_CopyLinks;
  // The change counter, the store sizes it last saw, and the entities
  // reported changed since the index last took them.
  mutable std::uint64_t m_nChangeCounter = 0;
  mutable std::uint64_t m_nChangeSizes = 0;
  std::vector<std::pair<int, int>> m_FigChanges;
  bool m_bFigChangesOver = false;
};

// One undo step of a command: the records logged while it lives form one
// step, which closes when it ends (also on an exception).  Guards nest; an
// inner guard joins the outer step.  A guard under which nothing is logged
// makes no step.
//
//   UndoStepGuard step(doc);
//   doc.RecordLineChange(UNDO_DELETED, old);
//   doc.RecordLineChange(UNDO_ADDED, moved);
class UndoStepGuard {
 public:
  explicit UndoStepGuard(CDrawDoc& doc) : m_doc(doc) {
    m_doc.SettleFigIndex();
    if (m_doc.m_nStepGuards++ == 0) m_doc.m_bStepBegun = false;
  }
  ~UndoStepGuard() {
    if (--m_doc.m_nStepGuards == 0) {
      m_doc.m_bStepBegun = false;
      ++m_doc.m_nChangeCounter;
    }
  }
  UndoStepGuard(const UndoStepGuard&) = delete;
  UndoStepGuard& operator=(const UndoStepGuard&) = delete;

 private:
  CDrawDoc& m_doc;
};

}  // namespace tv
