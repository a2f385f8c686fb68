// The document object: construction, the reset of a new drawing,
// destruction, and the status-bar helpers.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "cad/model/doc_internal.h"
#include "cad/model/doc_summary.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "common/geometry/numfmt.h"
#include "common/geometry/paper.h"

namespace tv {

const DocSettings& CDrawDoc::DefaultSettings() {
  static const DocSettings s;
  return s;
}

CDrawDoc::CDrawDoc() : CDrawDoc(nullptr) {}

CDrawDoc::CDrawDoc(const DocSettings* settings) {
  m_pSettings = settings ? settings : &DefaultSettings();
  InitMembers();
  ResetDocumentState(true);
}

CDrawDoc::~CDrawDoc() {
  m_pSummary.reset();
  DeleteAllFigs(true);
  for (auto& l : m_Layers) l.FreeLongName();
  FreeScaleAreasAndTextFormats();
  ClearUndoLog();
}

void CDrawDoc::InitMembers() {
  for (auto& l : m_Layers) l.FreeLongName();
  // A new document has no raster image (state -1, not a zero state).
  SxfImageFreeRecord(&m_SxfImage);
  m_Cmd = DocCommandState{};
  ShowCoordinates(-1, 0, 0);
  m_DefaultFont = Settings().defaultFont;
  m_pSummary.reset();
}

void CDrawDoc::ResetDocumentState(bool bResetUnits) {
  const DocSettings& s = Settings();
  auto summary = std::make_unique<CDocSummaryProps>();
  summary->StartEditTime();
  summary->RecordCreateDate();
  summary->SetPageCount(1);
  summary->SetAppName("Tevara7");
  if (!s.author.empty()) summary->SetAuthor(s.author);
  m_pSummary = std::move(summary);

  m_pApp->SetScaleOptions(*this);
  if (bResetUnits) {
    m_nLengthUnit = 0;
    m_nDimUnit = 0;
  }
  m_Grid = Grid{};
  m_Grid.origin = m_Origin;

  m_ColorTable = s.colorTable;
  if (s.reverseColors)
    for (auto& c : m_ColorTable)
      if (c == s.backgroundColor) c ^= 0xFFFFFF;
  m_LineTypes = s.lineTypes;
  m_WidthMm = s.widthMm;
  m_WidthPx = s.widthPx;

  int color = AttrColorIndexOf(s.colorTable, s.blackBackground ? 0xFFFFFFu : 0u);
  m_nCurColor = color < 0 ? 0 : color;
  m_nCurLineType = 0;
  m_nCurWidth = s.defaultWidth;

  AppendMainSubfig();

  for (auto& g : m_LayerGroups) LayerGroupReset(&g, m_dCurScale);
  for (auto& l : m_Layers) l.SetDefaults();
  m_nCurLayer = 0;
  m_nCurLayerInGroup = 0;

  m_TextFormatSlots.fill(-1);
}

// ---- status bar -----------------------------------------------------------------------------

void CDrawDoc::StatusSetPrompt(const std::string& text) {
  if (!m_pStatus) return;
  if (m_pStatus->GetMessagePaneText() != text) m_pStatus->SetMessagePaneText(text);
}

namespace {

void StatusPromptPane(IStatusBar* bar, const std::string& text, int icon) {
  if (!bar) return;
  bar->SetPromptPane(text.substr(0, text.find('\n')), icon);
}

}  // namespace

void CDrawDoc::StatusNote(unsigned id) { StatusPromptPane(m_pStatus, LoadString(id), 0); }
void CDrawDoc::StatusWarn(unsigned id) { StatusPromptPane(m_pStatus, LoadString(id), 1); }
void CDrawDoc::StatusHint(unsigned id) { StatusPromptPane(m_pStatus, LoadString(id), 2); }

void CDrawDoc::StatusProgress(const std::string& text, int step) {
  if (m_pStatus) m_pStatus->SetProgress(text, step);
}

void CDrawDoc::SetPathAndTitle(const std::string& path, bool bAddToMRU) {
  m_strPath = path;
  if (bAddToMRU) m_pApp->AddToRecentFileList(path);
  std::size_t slash = path.rfind('\\');
  if (slash != std::string::npos) m_strTitle = path.substr(slash + 1);
}

// ---- status texts -------------------------------------------------------------------------

namespace {

constexpr unsigned kIdlePrompt = 57345;
constexpr int kPaneSubfig = 109;
constexpr int kPanePaper = 112;
constexpr int kPaneScale = 113;
constexpr int kPaneZoom = 114;
// 表示倍率メニュー/表示切替
constexpr const char kZoomTip[] =
    "\x95\x5c\x8e\xa6\x94\x7b\x97\xa6\x83\x81\x83\x6a\x83\x85\x81\x5b/"
    "\x95\x5c\x8e\xa6\x90\xd8\x91\xd6";
// 単位と有効桁の設定/表示切替
constexpr const char kUnitTip[] =
    "\x92\x50\x88\xca\x82\xc6\x97\x4c\x8c\xf8\x8c\x85\x82\xcc\x90\xdd\x92\xe8/"
    "\x95\x5c\x8e\xa6\x90\xd8\x91\xd6";

std::string IntText(const char* format, int v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

std::string ScaleText(double s) {
  char buf[64];
  NumFormatScale(s, buf, sizeof buf);
  return buf;
}

}  // namespace

void CDrawDoc::ShowPrompt(int id) {
  if (id < 0) id = m_Cmd.promptId;
  else m_Cmd.promptId = id;
  if (id == 0) m_Cmd.clickCount = 0;
  if (!m_pStatus) return;
  std::string text = LoadString(id == 0 ? kIdlePrompt : static_cast<unsigned>(id));
  text = text.substr(0, text.find('\n'));
  if (m_Cmd.clickCount != 0) {
    char buf[64];
    if (m_Cmd.clickTotal != 0)
      std::snprintf(buf, sizeof buf, " (%d/%d)", m_Cmd.clickCount, m_Cmd.clickTotal);
    else
      std::snprintf(buf, sizeof buf, " (%d)", m_Cmd.clickCount);
    text += buf;
  }
  StatusSetPrompt(text);
}

void CDrawDoc::UpdatePaperScalePanes() {
  if (!m_pStatus) return;
  const tagSUBFIG& sub = m_Subfigs.At(m_nCurSubfig);
  m_pStatus->SetPaneTextById(kPanePaper, PaperGetName(m_nPaper));
  m_pStatus->SetPaneTextById(kPaneScale, ScaleText(m_dDisplayScale));
  m_pStatus->ShowGridPitchPane(NumToStringG(m_Grid.value), m_Grid.shown);
  std::string name = m_pStatus->NamesPartialDrawings() ? SubfigDisplayName(m_nCurSubfig, &sub)
                                                       : IntText("%d", m_nCurSubfig);
  m_pStatus->SetPaneTextById(kPaneSubfig, name);
  m_pStatus->SetPaneTip(kPaneSubfig, name + " " + ScaleText(sub.scale));
}

void CDrawDoc::ShowWriteLayer(int layer) {
  if (layer < 0 || layer >= DOC_LAYERS) return;
  m_nCurLayerInGroup = layer % 16;
  if (!m_pStatus) return;
  const tagLAYERGROUP& g = m_LayerGroups[layer / 16];
  const CDraftLayer& l = m_Layers[layer];
  m_pStatus->ShowLayerPanes(layer / 16, std::string(g.name, strnlen(g.name, sizeof g.name)),
                            layer % 16, std::string(l.name, strnlen(l.name, sizeof l.name)));
}

void CDrawDoc::ShowZoom(int zoom, tagBPOINT centre) {
  if (zoom > 0) {
    m_nZoom = zoom;
    m_ZoomCentre = centre;
  }
  m_pPainter->ResetWidthTable(*this);
  if (m_bUnitDisplay || !m_pStatus) return;
  // The form follows the zoom shown, so that showing it again (zoom 0)
  // gives the same text.
  m_pStatus->SetPaneTextById(kPaneZoom, m_nZoom > 999 ? IntText("x%d", m_nZoom / 100)
                                                      : IntText("%d%%", m_nZoom));
}

void CDrawDoc::OnToggleUnitDisplay() {
  m_bUnitDisplay = !m_bUnitDisplay;
  if (m_bUnitDisplay) m_pApp->UpdateNumberFormat(*this);
  else ShowZoom(0, tagBPOINT{0, 0});
  if (m_pStatus) m_pStatus->SetPaneTip(kPaneZoom, m_bUnitDisplay ? kUnitTip : kZoomTip);
}

void CDrawDoc::ShowCoordinates(int mode, double a, double b) {
  m_nCoordMode = mode;
  if (Angles().SurveyConvention()) {
    if (mode == 1 || mode == 2) std::swap(a, b);
    else if (mode == 3) b = Angles().AngleToSurvey(b);
  }
  switch (mode) {
    case -1: m_strCoord1 = "X="; m_strCoord2 = "Y="; break;
    case 0: break;
    case 1: m_strCoord1 = "X=" + FormatLength(a); m_strCoord2 = "Y=" + FormatLength(b); break;
    case 2: m_strCoord1 = "x=" + FormatLength(a); m_strCoord2 = "y=" + FormatLength(b); break;
    case 3: m_strCoord1 = "L=" + FormatLength(a); m_strCoord2 = "A=" + NumToStringG(b); break;
    case 4: m_strCoord1 = "R=" + FormatLength(a); m_strCoord2.clear(); break;
    case 5: m_strCoord1 = "H=" + FormatLength(a); m_strCoord2.clear(); break;
    case 6: m_strCoord1.clear(); m_strCoord2 = "A=" + NumToStringG(b); break;
    case 7: m_strCoord1 = "x=" + NumToStringG(a); m_strCoord2 = "y=" + NumToStringG(b); break;
    default: break;
  }
}

std::optional<std::string> CDrawDoc::OnUpdateCoordPane1() const {
  if (m_nCoordMode == 0) return std::nullopt;
  return m_strCoord1;
}

std::optional<std::string> CDrawDoc::OnUpdateCoordPane2() const {
  if (m_nCoordMode == 0) return std::nullopt;
  return m_strCoord2;
}

std::string CDrawDoc::FormatLength(double value) const {
  static const double kUnitDivisor[4] = {1, 10, 1000, 1000000};
  const DocSettings& s = Settings();
  const int unit = std::clamp(s.lengthUnit, 0, 3);
  double v = value * m_dDisplayScale / kUnitDivisor[unit];
  if (!s.fixedDecimals) return NumToStringG(v);
  double w = std::trunc(v);
  double f = v - w;
  if (std::fabs(f) < 1e-6) {
    if (w == 0) w = 0;  // never "-0"
    return NumToStringFixed(w, 0);
  }
  // The integer and decimal parts are printed as one number, so that a
  // fraction rounded up to 1 carries into the integer part, and the sign of
  // a value between -1 and 0 stays.
  std::string text = NumToStringFixed(v, std::max(s.decimals, 0));
  if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

}  // namespace tv
