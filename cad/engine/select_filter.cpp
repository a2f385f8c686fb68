#include "cad/engine/select_filter.h"

#include "cad/engine/selection.h"
#include "cad/model/draw_doc.h"

namespace tv {

const char* const g_SelKindTexts[kSelKindCount + 1] = {
    "\x90\xfc\x95\xaa",  // 線分
    "\xce\xdf\xd8\xd7\xb2\xdd",  // ﾎﾟﾘﾗｲﾝ
    "\x89\x7e\x28\x8c\xca\x29",  // 円(弧)
    "\x91\xc8\x89\x7e\x28\x8c\xca\x29",  // 楕円(弧)
    "\x95\xb6\x8e\x9a",  // 文字
    "\x92\xbc\x90\xfc\x90\xa1\x96\x40",  // 直線寸法
    "\x8a\x70\x93\x78\x90\xa1\x96\x40",  // 角度寸法
    "\x88\xf8\x8f\x6f\x82\xb5\x90\xfc",  // 引出し線
    "\xca\xde\xd9\xb0\xdd",  // ﾊﾞﾙｰﾝ
    "\xca\xaf\xc1\xdd\xb8\xde",  // ﾊｯﾁﾝｸﾞ
    "\x93\x5f",  // 点
    "\x8b\xc8\x90\xfc",  // 曲線
    nullptr};

const int g_SelKindBits[kSelKindCount + 1] = {
    FIG_LINE,   FIG_POLYLINE, FIG_CIRCLE, FIG_ELLIPSE, FIG_TEXT,  FIG_DIM, FIG_ANGDIM,
    FIG_LEADER, FIG_BALLOON,  FIG_HATCH,  FIG_POINT,   FIG_CURVE, -1};

bool MatchesAttrFilter(const CDrawDoc& doc, int attrFilter, const tagFIGHEADS* head,
                       const tagFIGHEAD* full) {
  if ((attrFilter & 1) && head->color != doc.m_nCurColor) return false;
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
  nRadio = s.nTextFormatFilter >= 0 ? 1 : (s.nMarkerKindFilter >= 0 ? 2 : 0);
}

void CSelmodeDlg::OnInitDialog() {
  const SelectionSettings& s = m_settings;
  for (int i = 0; i < kSelKindCount; ++i) selected[i] = (s.SelectableKinds & g_SelKindBits[i]) != 0;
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
  for (int i = 0; i < kSelKindCount; ++i) d.selected[i] = g_SelKindBits[i] == kind;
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
    if (selected[i]) kinds |= g_SelKindBits[i];
  if (kinds == 0) {
    if (beep) beep();
    return false;
  }
  s.SelectableKinds = kinds;
  s.AttrFilter = (bColour ? 1 : 0) | (bLineType ? 2 : 0) | (bWidth ? 4 : 0);
  s.nTextFormatFilter = -1;
  s.nMarkerKindFilter = -1;
  if (nRadio == 1) s.nTextFormatFilter = currentTextFormat;
  else if (nRadio == 2) s.nMarkerKindFilter = currentMarker;
  s.bAddMode = bAddMode ? 1 : 0;
  return true;
}

void OnSelectionFilter(SelectionSettings& s, const std::function<int(CSelmodeDlg&)>& run) {
  CSelmodeDlg dlg(s);
  if (run) run(dlg);
  UpdateAllFiguresFilter(s);
}

}  // namespace tv
