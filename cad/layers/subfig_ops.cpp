// Partial drawings: lists, show flags, the add/edit rules and the edit
// transformation.
#include "cad/layers/subfig_ops.h"

#include <cmath>
#include <cstring>

#include "cad/model/doc_internal.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "common/geometry/num.h"
#include "common/geometry/numfmt.h"
#include "common/geometry/paper.h"

namespace tv {

namespace {

// Compared per axis in SubfigEditMatrix with a strict greater-than. It affects only the changed
// flag: the matrix contains smaller moves too.
constexpr double kBaseMoved = 0.001;
const char kMath[] = "\x90\x94\x8a\x77";  // 数学
const char kSurvey[] = "\x91\xaa\x97\xca";  // 測量
const char kCircle[] = "\x81\x9b";  // ○

std::string Trimmed(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && s[a] == ' ') ++a;
  while (b > a && s[b - 1] == ' ') --b;
  return s.substr(a, b - a);
}

// A decimal text with at least one digit; its value.
bool ParseDecimal(const std::string& text, double* out) {
  if (NumCheckDecimal(text.c_str()) <= 0) return false;
  bool digit = false;
  for (char c : text) digit = digit || (c >= '0' && c <= '9');
  if (!digit) return false;
  *out = NumAtof(Trimmed(text).c_str());
  // An infinite or NaN value fails here, but *out has been written by then, so callers parse into
  // locals and use them only after success.
  return std::isfinite(*out);
}

}  // namespace

int SubfigCount(const CDrawDoc& doc) { return doc.m_Subfigs.Count(); }

bool SubfigIsLive(const CDrawDoc& doc, int index) {
  return index >= 0 && index < doc.m_Subfigs.Count() && doc.m_Subfigs[index].state >= 0;
}

std::string SubfigScaleText(double scale) {
  if (!(scale > 0)) return "1:1";
  char buf[64];
  NumFormatScale(scale, buf, sizeof buf);
  return buf;
}

std::string SubfigCoordText(int coordMode) { return coordMode < 2 ? kMath : kSurvey; }

std::vector<SubfigRow> SubfigRows(CDrawDoc& doc) {
  std::vector<SubfigRow> rows;
  const int n = doc.m_Subfigs.Count();
  rows.reserve(static_cast<std::size_t>(n));
  // Deleted entries get a row too, so a row's position equals its store index; SubfigDialogModel
  // uses row numbers as indexes directly.
  for (int i = 0; i < n; ++i) {
    const tagSUBFIG& s = doc.m_Subfigs[i];
    SubfigRow r;
    r.index = i;
    r.live = s.state >= 0;
    r.image = SubfigImageIndex(&s);
    if (r.live) {
      r.number = (i == doc.m_nCurSubfig ? "*" : " ") + std::to_string(i);
      r.name = doc.GetSubfigName(i);
      r.scale = SubfigScaleText(s.scale);
      r.coord = SubfigCoordText(s.coordMode);
      r.angle = NumToStringG(s.angle);
      r.used = s.used ? kCircle : "";
      r.base = NumToStringG(s.originX) + ", " + NumToStringG(s.originY);
    }
    rows.push_back(std::move(r));
  }
  return rows;
}

bool RenameSubfig(CDrawDoc& doc, int index, const std::string& name) {
  if (!SubfigIsLive(doc, index)) return false;
  FigSubfigSetName(&doc.m_Subfigs[index], name);
  doc.SetModifiedFlag();
  return true;
}

bool SelectWriteSubfig(CDrawDoc& doc, int index, bool keepWriteLayer) {
  if (!SubfigIsLive(doc, index)) return false;
  tagSUBFIG& s = doc.m_Subfigs[index];
  bool changed = false;
  if (keepWriteLayer && !s.shown) {
    s.shown = 1;
    changed = true;
  }
  doc.SelectWritePartialDrawing(index);
  return changed;
}

bool ToggleSubfigShown(CDrawDoc& doc, int index, bool keepWriteLayer) {
  if (!SubfigIsLive(doc, index)) return false;
  if (keepWriteLayer && index == doc.m_nCurSubfig) return false;
  tagSUBFIG& s = doc.m_Subfigs[index];
  s.shown = s.shown ? 0 : 1;
  return true;
}

bool ShowSubfigs(CDrawDoc& doc, SubfigShow how, bool keepWriteLayer) {
  bool changed = false;
  for (int i = 0; i < doc.m_Subfigs.Count(); ++i) {
    tagSUBFIG& s = doc.m_Subfigs[i];
    if (s.state < 0) continue;
    const bool write = i == doc.m_nCurSubfig;
    std::uint8_t v = s.shown;
    switch (how) {
      case SubfigShow::Invert:
        // Under keepWriteLayer the write entry is set to shown, not merely skipped: if it was
        // hidden, inverting shows it and counts as a change.
        v = (write && keepWriteLayer) ? 1 : (s.shown ? 0 : 1);
        break;
      case SubfigShow::WriteOnly:
        v = write ? 1 : 0;
        break;
      case SubfigShow::All:
        v = 1;
        break;
    }
    if (v != s.shown) {
      s.shown = v;
      changed = true;
    }
  }
  return changed;
}

bool SetAllSubfigsShown(CDrawDoc& doc, bool shown, bool keepWriteLayer) {
  bool changed = false;
  for (int i = 0; i < doc.m_Subfigs.Count(); ++i) {
    tagSUBFIG& s = doc.m_Subfigs[i];
    // Unlike the Invert case of ShowSubfigs, this leaves the write entry as it is under
    // keepWriteLayer, so a hidden one stays hidden.
    if (s.state < 0 || (keepWriteLayer && i == doc.m_nCurSubfig)) continue;
    const std::uint8_t v = shown ? 1 : 0;
    if (s.shown != v) {
      s.shown = v;
      changed = true;
    }
  }
  return changed;
}

bool SubfigHoldsEntities(CDrawDoc& doc, int index) {
  bool found = false;
  detail::VisitEntityStores(doc, [&](int, auto& store) {
    if (found) return;
    const int n = store.Count();
    for (int i = 0; i < n && !found; ++i) {
      const auto& rec = store[i];
      if (rec.head.state >= 0 && rec.head.subfig == index) found = true;
    }
  });
  return found;
}

void MarkSubfigsUsed(CDrawDoc& doc) {
  const int n = doc.m_Subfigs.Count();
  // Cleared before the scan because the scan only sets flags; otherwise an entry whose last entity
  // was deleted would stay marked.
  for (int i = 0; i < n; ++i) doc.m_Subfigs[i].used = 0;
  detail::VisitEntityStores(doc, [&](int, auto& store) {
    const int count = store.Count();
    for (int i = 0; i < count; ++i) {
      const auto& rec = store[i];
      if (rec.head.state < 0) continue;
      const int k = rec.head.subfig;
      if (k >= 0 && k < n) doc.m_Subfigs[k].used = 1;
    }
  });
}

// Does not ask whether entities still belong to the entry; SubfigDialogModel::Delete checks that
// through CanDelete before it calls this.
bool DeleteSubfigEntry(CDrawDoc& doc, int index) {
  if (index <= 0 || !SubfigIsLive(doc, index)) return false;
  doc.DeleteSubfig(index);
  // The write index must go on naming an existing entry, so it falls back to the sheet when its
  // entry was deleted or the store became shorter.
  if (doc.m_nCurSubfig == index || doc.m_nCurSubfig >= doc.m_Subfigs.Count())
    doc.m_nCurSubfig = 0;
  doc.CountSubfigs();
  doc.SetModifiedFlag();
  return true;
}

int StoreNewSubfig(CDrawDoc& doc, const tagSUBFIG& rec) {
  tagSUBFIG copy = rec;
  copy.state = 1;
  // Starts at 1 because entry 0 is the sheet. Reusing a deleted slot keeps the store from growing
  // with every delete and add.
  for (int i = 1; i < doc.m_Subfigs.Count(); ++i) {
    if (doc.m_Subfigs[i].state < 0) {
      doc.m_Subfigs[i] = copy;
      doc.CountSubfigs();
      doc.SetModifiedFlag();
      return i;
    }
  }
  const int keep = doc.m_nCurSubfig;
  const int i = doc.AppendSubfig(&copy);
  doc.m_nCurSubfig = keep;  // the append makes it current; the caller decides
  if (i >= 0) {
    doc.CountSubfigs();
    doc.SetModifiedFlag();
  }
  return i;
}

// ---- the add / edit dialog -----------------------------------------------------------------

bool ParseSubfigScale(const std::string& text, bool enlarge, double* out) {
  double v = 0;
  // Zero is refused before the division below, and 1e15 itself is accepted. The text "50" gives
  // 50, or 0.02 when enlarge is set.
  if (!ParseDecimal(text, &v) || !(v > 0 && v <= 1e15)) return false;
  *out = enlarge ? 1.0 / v : v;
  return true;
}

SubfigForm SubfigFormOf(const tagSUBFIG& rec) {
  SubfigForm f;
  f.name.assign(rec.name, strnlen(rec.name, sizeof rec.name));
  const double s = rec.scale > 0 ? rec.scale : 1.0;
  // Scales below 1 are shown as their reciprocal: 0.02 becomes enlarge with the text "50", which
  // ParseSubfigScale turns back into 0.02.
  f.enlarge = s < 1.0;
  f.scale = NumToStringG(f.enlarge ? 1.0 / s : s, 15);
  f.coordSystem = rec.coordMode == 2 ? 1 : 0;
  f.x = NumToStringG(rec.originX, 15);
  f.y = NumToStringG(rec.originY, 15);
  f.angle = NumToStringG(rec.angle, 15);
  f.noSxfLayer = rec.layer < 0 || rec.layer > 255;
  if (!f.noSxfLayer) {
    // The layer number packs both parts as group * 16 + layer: 37 splits into group 2 and layer 5.
    f.sxfGroup = rec.layer / 16;
    f.sxfLayer = rec.layer % 16;
  }
  return f;
}

// Values are parsed into locals and *out is written only after the last check, so a refused form
// leaves the record untouched. The first failing field decides the error.
SubfigFormError CheckSubfigForm(CDrawDoc& doc, const SubfigForm& form, int editing,
                                tagSUBFIG* out) {
  if (form.name.empty()) return SubfigFormError::EmptyName;
  for (int i = 1; i < doc.m_Subfigs.Count(); ++i) {
    // An edited entry may keep its own name. For a new one editing is 0, which this loop never
    // reaches, so every live entry from 1 up is compared.
    if (i == editing) continue;
    const tagSUBFIG& s = doc.m_Subfigs[i];
    if (s.state < 0) continue;
    // Compared as stored: cut to 256 bytes like the name that is kept.
    tagSUBFIG probe;
    FigSubfigSetName(&probe, form.name);
    if (std::strncmp(s.name, probe.name, sizeof s.name) == 0)
      return SubfigFormError::DuplicateName;
  }
  double scale = 0;
  if (!ParseSubfigScale(form.scale, form.enlarge, &scale)) return SubfigFormError::Scale;
  double x = 0, y = 0;
  if (!ParseDecimal(form.x, &x)) return SubfigFormError::X;
  if (!ParseDecimal(form.y, &y)) return SubfigFormError::Y;
  double angle = 0;
  if (!NumParseAngleMinus180To360(form.angle.c_str(), &angle)) return SubfigFormError::Angle;
  FigSubfigSetName(out, form.name);
  out->scale = scale;
  out->originX = x;
  out->originY = y;
  out->coordMode = static_cast<std::uint8_t>(form.coordSystem == 1 ? 2 : 1);
  out->angle = angle;
  // The masks keep each part within 0-15 and the number within 0-255, the range SubfigFormOf reads
  // as a layer; -1 lies outside it and means none.
  out->layer = form.noSxfLayer ? -1 : (form.sxfGroup & 15) * 16 + (form.sxfLayer & 15);
  return SubfigFormError::None;
}

int SubfigFormErrorControl(SubfigFormError e) {
  switch (e) {
    case SubfigFormError::EmptyName:
    case SubfigFormError::DuplicateName:
      return 1393;
    case SubfigFormError::Scale:
      return 1232;
    case SubfigFormError::X:
      return 1212;
    case SubfigFormError::Y:
      return 1213;
    case SubfigFormError::Angle:
      return 1214;
    case SubfigFormError::None:
      break;
  }
  return 0;
}

tagSUBFIG NewSubfigRecord(CDrawDoc& doc, const tagBPOINT& base) {
  tagSUBFIG s;
  FigInitSubfig(&s);
  FigSubfigSetName(&s, doc.MakeSubfigName());
  s.scale = doc.m_dCurScale > 0 ? doc.m_dCurScale : 1.0;
  s.coordMode = static_cast<std::uint8_t>(1 + (doc.Angles().SurveyConvention() ? 1 : 0));
  s.originX = base.x;
  s.originY = base.y;
  s.angle = 0;
  s.layer = -1;
  return s;
}

SubfigEditTransform SubfigEditMatrix(const tagSUBFIG& before, const tagSUBFIG& after) {
  SubfigEditTransform t;
  const tagBPOINT oldBase{before.originX, before.originY};
  const tagBPOINT move{after.originX - before.originX, after.originY - before.originY};
  const double turn = after.angle - before.angle;
  // The scale is a divisor, so the ratio is old over new: going from 100 to 50 gives 2 and doubles
  // the entities' size. If either scale is not positive, the size stays.
  const double ratio = (after.scale > 0 && before.scale > 0) ? before.scale / after.scale : 1.0;
  tagGEOMATRIX rot, scl, tr;
  GeoMatrixInit(&rot);
  GeoMatrixInit(&scl);
  GeoMatrixInit(&tr);
  // Rotation and scaling both leave the old base point in place, so the translation that follows
  // carries it exactly onto the new one. Moving first would turn and scale the entities about a
  // point they had already left.
  GeoMatrixRotate(&oldBase, turn, &rot);
  GeoMatrixScale(&oldBase, ratio, ratio, &scl);
  GeoMatrixTranslate(&move, &tr);
  GeoMatrixInit(&t.matrix);
  GeoMatrixCompose(&rot, &scl, &t.matrix);
  GeoMatrixCompose(&t.matrix, &tr, &t.matrix);
  t.matrix.angle = turn;
  t.matrix.sx = ratio;
  t.matrix.sy = ratio;
  t.matrix.kind = GEO_MATRIX_UNSET;
  // Turn and ratio are compared exactly. The turn is not reduced by full circles, so a change from
  // 0 to 360 degrees counts.
  t.changed = turn != 0 || ratio != 1.0 || std::fabs(move.x) > kBaseMoved ||
              std::fabs(move.y) > kBaseMoved;
  return t;
}

// ---- the settings dialog -------------------------------------------------------------------

SubfigDialogModel::SubfigDialogModel(CDrawDoc& doc, bool keepWriteLayer)
    : write(doc.m_nCurSubfig), selected(doc.m_nCurSubfig), m_doc(doc),
      m_keepWriteLayer(keepWriteLayer) {
  GeoMatrixInit(&matrix);
}

bool SubfigDialogModel::Live(int row) const { return SubfigIsLive(m_doc, row); }
bool SubfigDialogModel::Shown(int row) const { return Live(row) && m_doc.m_Subfigs[row].shown; }
bool SubfigDialogModel::Used(int row) const { return Live(row) && m_doc.m_Subfigs[row].used; }

void SubfigDialogModel::Click(int row, int column) {
  if (row < 0 || row >= SubfigCount(m_doc)) return;
  selected = row;
  if (column == 0 && Live(row) && !(m_keepWriteLayer && row == write)) {
    tagSUBFIG& s = m_doc.m_Subfigs[row];
    s.shown = s.shown ? 0 : 1;
    displayChanged = true;
  }
  // The preview switches the document's write entry but not the dialog's own write. The callback
  // may be unset, and calling an empty std::function would throw.
  if (confirmView && Live(row)) {
    m_doc.SelectWritePartialDrawing(row);
    if (confirm) confirm(row);
  }
}

// Changes the dialog's choice only, not the document's m_nCurSubfig. The entry is shown even when
// keepWriteLayer is off.
void SubfigDialogModel::MakeWrite(int row) {
  if (!Live(row)) return;
  selected = row;
  write = row;
  tagSUBFIG& s = m_doc.m_Subfigs[row];
  if (!s.shown) {
    s.shown = 1;
    displayChanged = true;
  }
}

void SubfigDialogModel::ToggleAll() {
  const int n = SubfigCount(m_doc);
  for (int i = 0; i < n; ++i) {
    if (!Live(i) || (m_keepWriteLayer && i == write)) continue;
    tagSUBFIG& s = m_doc.m_Subfigs[i];
    const std::uint8_t v = m_nextShown ? 1 : 0;
    if (s.shown != v) {
      s.shown = v;
      displayChanged = true;
    }
  }
  m_nextShown = !m_nextShown;
}

int SubfigDialogModel::Add(const tagSUBFIG& rec) {
  const int i = StoreNewSubfig(m_doc, rec);
  if (i < 0) return -1;
  selected = i;
  recordsChanged = true;
  return i;
}

bool SubfigDialogModel::Edit(int row, const tagSUBFIG& edited, bool figuresToo) {
  if (row <= 0 || !Live(row)) return false;
  tagSUBFIG& s = m_doc.m_Subfigs[row];
  const tagSUBFIG before = s;
  bool transform = false;
  if (SubfigHoldsEntities(m_doc, row)) {
    const SubfigEditTransform t = SubfigEditMatrix(before, edited);
    if (t.changed && figuresToo) {
      matrix = t.matrix;
      transform = true;
    }
  }
  // State, used and shown flags belong to the stored entry, not to the form, so they are saved
  // across the assignment and whatever edited holds in them is dropped.
  const std::int32_t state = s.state;
  const std::uint8_t used = s.used, shown = s.shown, shown2 = s.shown2;
  s = edited;
  s.state = state;
  s.used = used;
  s.shown = shown;
  s.shown2 = shown2;
  m_doc.SetModifiedFlag();
  // The record already has its new values here, but its entities still lie where they were: the
  // caller has to apply matrix to them.
  if (transform) {
    result = row;
    return true;
  }
  recordsChanged = true;
  return false;
}

bool SubfigDialogModel::Delete(int row) {
  // Selected first because CanDelete judges the selected row; a refused deletion therefore still
  // moves the selection.
  selected = row;
  if (!CanDelete()) return false;
  if (!DeleteSubfigEntry(m_doc, row)) return false;
  deleted = true;
  recordsChanged = true;
  if (write == row || write >= SubfigCount(m_doc)) write = 0;
  if (selected >= SubfigCount(m_doc)) selected = SubfigCount(m_doc) - 1;
  return true;
}

bool SubfigDialogModel::EndWithMove(int kind) {
  // Each kind must pass the same test as its button. Kind 3 is the one that also accepts entry 0;
  // a number outside 1-3 is refused.
  const bool ok = (kind == 1 && CanMove()) || (kind == 2 && CanEdit()) ||
                  (kind == 3 && CanAttributes());
  if (!ok) return false;
  moveKind = kind;
  movePart = selected;
  return true;
}

bool SubfigDialogModel::CanMakeWrite() const { return Live(selected); }
bool SubfigDialogModel::CanEdit() const { return selected > 0 && Shown(selected); }
// The used flag is only as fresh as the last MarkSubfigsUsed, so the entities are searched as
// well; the cheap tests stand first and can spare that scan.
bool SubfigDialogModel::CanDelete() const {
  return selected > 0 && Live(selected) && !Used(selected) && selected != write &&
         !SubfigHoldsEntities(m_doc, selected);
}
bool SubfigDialogModel::CanMove() const {
  return selected > 0 && Shown(selected) && SubfigHoldsEntities(m_doc, selected);
}
bool SubfigDialogModel::CanAttributes() const { return Shown(selected); }

// SubfigRows puts the star on the document's write entry; here it is set anew from the dialog's
// write, which MakeWrite may have changed.
std::vector<SubfigRow> SubfigDialogModel::Rows() const {
  std::vector<SubfigRow> rows = SubfigRows(m_doc);
  for (SubfigRow& r : rows)
    if (r.live) r.number = (r.index == write ? "*" : " ") + std::to_string(r.index);
  return rows;
}

}  // namespace tv
