/*
 * Decides by attributes whether an entity may be selected, and edits the settings that say so. The
 * menu commands write SelectionSettings directly, while dialog 579 works on a copy of the values
 * in CSelmodeDlg: the constructor and OnInitDialog read them, the handlers change the copy, and
 * OnOK alone writes them back. bAllFiguresFilter is derived from the other filters, so it has to
 * be brought up to date after the dialog.
 */
#include "cad/engine/select_filter.h"

#include "cad/engine/selection.h"
#include "cad/model/draw_doc.h"

namespace tv {

bool MatchesAttrFilter(const CDrawDoc& doc, int attrFilter, const tagFIGHEADS* head,
                       const tagFIGHEAD* full) {
  if ((attrFilter & 1) && head->color != doc.m_nCurColor) return false;
  // Without a full head there is no line type or width to compare, so bits 2 and 4 reject nothing:
  // with attrFilter 6 a text passes.
  if (full) {
    if ((attrFilter & 2) && full->lineType != doc.m_nCurLineType) return false;
    if ((attrFilter & 4) && full->lineWidth != doc.m_nCurWidth) return false;
  }
  return true;
}

bool PassesAttrFilter(const SelectionSettings& s, const CDrawDoc& doc, const tagFIGHEADS* head,
                      const tagFIGHEAD* full) {
  return s.AttrFilter == 0 || MatchesAttrFilter(doc, s.AttrFilter, head, full);
}

// ---- menu commands ---------------------------------------------------------------------------------

void OnSelectTextOnly(SelectionSettings& s) {
  s.SelectableKinds = FIG_TEXT;
  s.nTextFormatFilter = -1;
  s.AttrFilter = 0;
  s.bAllFiguresFilter = 0;
}

void OnSelectCurrentColourOnly(SelectionSettings& s) {
  s.SelectableKinds = FIG_ALL_KINDS;
  s.AttrFilter = 1;
  s.bAllFiguresFilter = 0;
}

void OnAllFigures(SelectionSettings& s) {
  s.SelectableKinds = FIG_ALL_KINDS;
  s.AttrFilter = 0;
  s.nTextFormatFilter = -1;
  s.nMarkerKindFilter = -1;
  s.bAllFiguresFilter = 1;
}

bool OnUpdateAllFigures(const SelectionSettings& s) { return s.bAllFiguresFilter != 0; }

void OnAddMode(SelectionSettings& s) { s.bAddMode = s.bAddMode ? 0 : 1; }

bool OnUpdateAddMode(const SelectionSettings& s) { return s.bAddMode != 0; }

void UpdateAllFiguresFilter(SelectionSettings& s) {
  s.bAllFiguresFilter = (s.SelectableKinds == FIG_ALL_KINDS && s.AttrFilter == 0 &&
                         s.nTextFormatFilter == -1 && s.nMarkerKindFilter == -1)
                            ? 1
                            : 0;
}

// ---- dialog 579 ------------------------------------------------------------------------------------

CSelmodeDlg::CSelmodeDlg(SelectionSettings& settings) : m_settings(settings) {
  SelectionSettings& s = m_settings;
  bColour = (s.AttrFilter & 1) ? 1 : 0;
  bLineType = (s.AttrFilter & 2) ? 1 : 0;
  bWidth = (s.AttrFilter & 4) ? 1 : 0;
  bAddMode = s.bAddMode ? 1 : 0;
  // Format number 0 is a real filter; only negative values mean none. If both filters are set, the
  // text size wins.
  nRadio = s.nTextFormatFilter >= 0 ? 1 : (s.nMarkerKindFilter >= 0 ? 2 : 0);
}

void CSelmodeDlg::OnInitDialog() {
  const SelectionSettings& s = m_settings;
  // The list is filled before the radio is applied, because the radio handlers overwrite it with
  // their single kind.
  for (int i = 0; i < kSelKindCount; ++i) selected[i] = (s.SelectableKinds & SelKindBits[i]) != 0;
  if (nRadio == 1) OnRadioTextSize();
  else if (nRadio == 2) OnRadioMarker();
}

void CSelmodeDlg::OnSelectAll() {
  listEnabled = true;
  deselectAllEnabled = true;
  for (bool& s : selected) s = true;
  nRadio = 0;
}

void CSelmodeDlg::OnDeselectAll() {
  for (bool& s : selected) s = false;
}

void CSelmodeDlg::OnAllAttributes() { bColour = bLineType = bWidth = 1; }

void CSelmodeDlg::OnRadioNone() {
  nRadio = 0;
  listEnabled = selectAllEnabled = deselectAllEnabled = true;
}

namespace {
void SelectOnly(CSelmodeDlg& d, int kind) {
  for (int i = 0; i < kSelKindCount; ++i) d.selected[i] = SelKindBits[i] == kind;
  d.listEnabled = false;
  d.deselectAllEnabled = false;
}
}  // namespace

void CSelmodeDlg::OnRadioTextSize() {
  nRadio = 1;
  SelectOnly(*this, FIG_TEXT);
}

void CSelmodeDlg::OnRadioMarker() {
  nRadio = 2;
  SelectOnly(*this, FIG_POINT);
}

bool CSelmodeDlg::OnOK(const std::function<void()>& beep, int currentTextFormat,
                       int currentMarker) {
  SelectionSettings& s = m_settings;
  int kinds = 0;
  for (int i = 0; i < kSelKindCount; ++i)
    if (selected[i]) kinds |= SelKindBits[i];
  // Tested before the first write to the settings, so a refused OK leaves them all as they were.
  if (kinds == 0) {
    if (beep) beep();
    return false;
  }
  s.SelectableKinds = kinds;
  // Colour and width checked without line type give 1 | 4 = 5.
  s.AttrFilter = (bColour ? 1 : 0) | (bLineType ? 2 : 0) | (bWidth ? 4 : 0);
  // Both are cleared first, so at most one of the two filters is set afterwards.
  s.nTextFormatFilter = -1;
  s.nMarkerKindFilter = -1;
  if (nRadio == 1) s.nTextFormatFilter = currentTextFormat;
  else if (nRadio == 2) s.nMarkerKindFilter = currentMarker;
  s.bAddMode = bAddMode ? 1 : 0;
  return true;
}

void OnSelectionFilter(SelectionSettings& s, const std::function<int(CSelmodeDlg&)>& run) {
  CSelmodeDlg dlg(s);
  // The result of `run` is not needed: if OnOK wrote nothing, the update below works from
  // unchanged settings.
  if (run) run(dlg);
  UpdateAllFiguresFilter(s);
}

}  // namespace tv
