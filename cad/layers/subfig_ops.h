#pragma once
// Partial drawings (部分図): the window-free rules behind the settings
// dialog, the write-partial-drawing list, the show commands and the edit
// transformation, over the document's partial-drawing store.
//
// Entry 0 is the sheet itself; it cannot be deleted, edited or have its
// base point moved.  A deleted entry keeps its slot (state < 0).
//
//   std::vector<SubfigRow> rows = SubfigRows(doc);
//   RenameSubfig(doc, 3, "詳細");
//   SelectWriteSubfig(doc, 3, keepWriteLayer);
#include <functional>
#include <string>
#include <vector>

#include "cad/model/org_records.h"
#include "common/geometry/geo_matrix.h"

namespace tv {

class CDrawDoc;

// ---- lists ----------------------------------------------------------------------------------

// The number of entries of the store (deleted ones included).
int SubfigCount(const CDrawDoc& doc);
// Index inside the store and not deleted.
bool SubfigIsLive(const CDrawDoc& doc, int index);

// The scale as the lists show it: "1:%.0f" for a reduction (scale >= 1),
// "X%.0f" for an enlargement (the reciprocal).
std::string SubfigScaleText(double scale);
// "数学" (coordinate system below 2) or "測量".
std::string SubfigCoordText(int coordMode);

// One row of the partial-drawing lists (texts CP932).  A deleted entry keeps
// its row with image 4 and empty texts.
struct SubfigRow {
  int index = 0;
  bool live = false;
  int image = 4;  // 4 deleted; else 0 hidden, 1 shown, + 2 when used
  std::string number;  // "*3" for the write partial drawing, else " 3"
  std::string name;  // CDrawDoc::GetSubfigName
  std::string scale;  // SubfigScaleText
  std::string coord;  // SubfigCoordText
  std::string angle;  // "%g"
  std::string used;  // "○" when it holds entities
  std::string base;  // "%g, %g"
};
std::vector<SubfigRow> SubfigRows(CDrawDoc& doc);

// ---- simple operations ----------------------------------------------------------------------

// Renames a live partial drawing (cut to 256 bytes on a character
// boundary) and marks the drawing modified; false for a bad or deleted
// index.
bool RenameSubfig(CDrawDoc& doc, int index, const std::string& name);

// Makes a live partial drawing the write partial drawing through
// CDrawDoc::SelectWritePartialDrawing; under keepWriteLayer ("Write_Layer")
// a hidden one is shown first.  Returns whether a shown flag changed;
// a bad or deleted index changes nothing.
bool SelectWriteSubfig(CDrawDoc& doc, int index, bool keepWriteLayer);

// Toggles the shown flag of a live row (not the write one under
// keepWriteLayer); true when it changed.
bool ToggleSubfigShown(CDrawDoc& doc, int index, bool keepWriteLayer);

// The show commands: 0 invert every live one, 1 only the write one, 2 all.
// The write one stays shown under keepWriteLayer (and always for 1).
// True when any flag changed.
enum class SubfigShow { Invert = 0, WriteOnly = 1, All = 2 };
bool ShowSubfigs(CDrawDoc& doc, SubfigShow how, bool keepWriteLayer);
// The dialog's show-all toggle: every live one except the write one under
// keepWriteLayer gets `shown`.  True when any changed.
bool SetAllSubfigsShown(CDrawDoc& doc, bool shown, bool keepWriteLayer);

// Whether partial drawing `index` holds live entities (all twelve kinds).
bool SubfigHoldsEntities(CDrawDoc& doc, int index);

// Recomputes the used flags: a partial drawing is used when it holds live
// entities.  (A light pass: nothing else of the drawing is renumbered.)
void MarkSubfigsUsed(CDrawDoc& doc);

// Deletes a live partial drawing other than 0 (CDrawDoc::DeleteSubfig);
// false when refused.
bool DeleteSubfigEntry(CDrawDoc& doc, int index);

// Stores rec in the first deleted slot, or appends it; its index, -1 when
// it could not be stored.
int StoreNewSubfig(CDrawDoc& doc, const tagSUBFIG& rec);

// ---- the add / edit dialog's rules ---------------------------------------------------------

// The dialog's fields as typed (CP932 texts).
struct SubfigForm {
  std::string name;
  std::string scale;  // the scale text
  bool enlarge = false;  // "倍尺": the scale is 1 / value
  int coordSystem = 0;  // 0 mathematical, 1 surveying
  std::string x, y;  // base point, mm
  std::string angle;  // degrees
  bool noSxfLayer = true;  // "指定なし"
  int sxfGroup = 0, sxfLayer = 0;  // 0-15
};

// A scale text: a decimal number v with 0 < v <= 1e15; the scale is v, or
// 1 / v for an enlargement ("倍尺").  False for anything else.
bool ParseSubfigScale(const std::string& text, bool enlarge, double* out);

// The form of a record (the texts as the dialog shows them first).
SubfigForm SubfigFormOf(const tagSUBFIG& rec);

// The checks of OK in order; on success *out takes the values (the other
// fields of *out stay).  editing: the index of the edited entry, 0 for a
// new one.
enum class SubfigFormError { None, EmptyName, DuplicateName, Scale, X, Y, Angle };
SubfigFormError CheckSubfigForm(CDrawDoc& doc, const SubfigForm& form, int editing,
                                tagSUBFIG* out);
// The control each error puts the focus on: 1393 name, 1232 scale, 1212 X,
// 1213 Y, 1214 angle; 0 for None.
int SubfigFormErrorControl(SubfigFormError e);

// The record a new partial drawing starts with: name "部分図%d", the
// current scale and coordinate system, base point `base`, angle 0, no SXF
// layer.
tagSUBFIG NewSubfigRecord(CDrawDoc& doc, const tagBPOINT& base);

// The transformation an edit implies for the entities: rotation by
// new - old angle about the old base point, scaling by old / new scale,
// then translation by the base point's move.  changed: the angle differs,
// the ratio is not 1, or the base moved by more than 0.001 in x or y.
struct SubfigEditTransform {
  tagGEOMATRIX matrix{};
  bool changed = false;
};
SubfigEditTransform SubfigEditMatrix(const tagSUBFIG& before, const tagSUBFIG& after);

// ---- the settings dialog -------------------------------------------------------------------

// The state of the partial-drawing settings dialog and its actions, without
// the window: the Qt dialog forwards clicks and buttons here and reads the
// rows and the buttons' states back.
class SubfigDialogModel {
 public:
  SubfigDialogModel(CDrawDoc& doc, bool keepWriteLayer);

  // The chosen write partial drawing (starts as the document's).
  int write = 0;
  int selected = -1;
  // 0 closed; n > 0: partial drawing n must have its entities transformed
  // by `matrix`.
  int result = 0;
  tagGEOMATRIX matrix{};
  bool deleted = false;
  bool displayChanged = false;
  bool recordsChanged = false;
  // 0 none, 1 move (33207), 2 base point only (33208), 3 attributes (33210).
  int moveKind = 0;
  int movePart = -1;
  // "部分図を確認表示する": a click makes the row the document's write
  // partial drawing and highlights its entities (through `confirm`).
  bool confirmView = false;
  std::function<void(int index)> confirm;

  // A click on a row; column 0 toggles its shown flag.
  void Click(int row, int column);
  // Right click and 1747 "書込み部分図".
  void MakeWrite(int row);
  // 1748 "全表示/非表示": the first press hides all, the next shows all.
  void ToggleAll();
  // 1348: stores a new record; its index or -1.
  int Add(const tagSUBFIG& rec);
  // 1249 on OK of the edit dialog: the record takes `edited`; true when the
  // dialog must end with the entities' transformation (figuresToo and a
  // change while the partial drawing holds entities).
  bool Edit(int row, const tagSUBFIG& edited, bool figuresToo);
  // 1250; false when refused.
  bool Delete(int row);
  // 1719, 1720, 1721: the dialog ends with move kind 1, 2 or 3.
  bool EndWithMove(int kind);

  // The buttons' states for the selected row.
  bool CanMakeWrite() const;
  bool CanEdit() const;  // 1249 and 1720
  bool CanDelete() const;
  bool CanMove() const;  // 1719
  bool CanAttributes() const;  // 1721

  std::vector<SubfigRow> Rows() const;

 private:
  bool Live(int row) const;
  bool Shown(int row) const;
  bool Used(int row) const;

  CDrawDoc& m_doc;
  bool m_keepWriteLayer;
  bool m_nextShown = false;
};

}  // namespace tv
