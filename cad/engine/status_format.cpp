// The status bar's texts (see status_format.h).

#include "cad/engine/status_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "cad/model/record_ops.h"
#include "common/geometry/numfmt.h"
#include "common/geometry/paper.h"

namespace tv {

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
  // An int takes at most 11 characters, so 48 bytes leave ample room for the short formats passed
  // here.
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

std::string FormatPromptLine(std::string text, int count, int total) {
  if (count != 0) {
    char buf[40];
    if (total != 0) std::snprintf(buf, sizeof buf, " (%d/%d)", count, total);
    else std::snprintf(buf, sizeof buf, " (%d)", count);
    text += buf;
  }
  return text;
}

void StatusFormat::StatusSetPrompt(const std::string& text) {
  IStatusBar* bar = m_doc.StatusBar();
  if (!bar) return;
  if (bar->GetMessagePaneText() != text) bar->SetMessagePaneText(text);
}

void StatusFormat::ShowPrompt(int id) {
  DocCommandState& cmd = m_doc.m_Cmd;
  if (id < 0) id = cmd.promptId;
  else cmd.promptId = id;
  // The prompt id and the counter are updated before the test for a status bar, so a document
  // without one keeps its state and a later ShowPrompt(-1) shows the right prompt.
  if (id == 0) cmd.clickCount = 0;
  if (!m_doc.StatusBar()) return;
  std::string text = m_doc.LoadString(id == 0 ? kIdlePrompt : static_cast<unsigned>(id));
  // Without a newline find returns npos, and substr then takes the whole string.
  StatusSetPrompt(
      FormatPromptLine(text.substr(0, text.find('\n')), cmd.clickCount, cmd.clickTotal));
}

void StatusFormat::UpdatePaperScalePanes() {
  IStatusBar* bar = m_doc.StatusBar();
  if (!bar) return;
  const tagSUBFIG& sub = m_doc.m_Subfigs.At(m_doc.m_nCurSubfig);
  bar->SetPaneTextById(kPanePaper, PaperGetName(m_doc.m_nPaper));
  bar->SetPaneTextById(kPaneScale, ScaleText(m_doc.m_dDisplayScale));
  // The axis-angle pane: the angle, with the icon of the axis on or off.
  const IAngleSystem& angles = m_doc.Angles();
  bar->ShowGridPitchPane(NumToStringG(angles.m_dAxisAngle), angles.m_bAxisOn ? 1 : 0);
  std::string name = bar->NamesPartialDrawings() ? SubfigDisplayName(m_doc.m_nCurSubfig, &sub)
                                                 : IntText("%d", m_doc.m_nCurSubfig);
  bar->SetPaneTextById(kPaneSubfig, name);
  // The tip carries the partial drawing's own scale, whereas the scale pane shows the document's
  // display scale.
  bar->SetPaneTip(kPaneSubfig, name + " " + ScaleText(sub.scale));
}

void StatusFormat::ShowWriteLayer(int layer) {
  if (layer < 0 || layer >= DOC_LAYERS) return;
  // Set even without a status bar, since it is document state. Layer 37 is layer 5 (37 % 16) of
  // group 2 (37 / 16).
  m_doc.m_nCurLayerInGroup = layer % 16;
  IStatusBar* bar = m_doc.StatusBar();
  if (!bar) return;
  const tagLAYERGROUP& g = m_doc.m_LayerGroups[layer / 16];
  const CDraftLayer& l = m_doc.m_Layers[layer];
  // The names are fixed-size fields that may be filled to the last byte with no terminating zero,
  // so strnlen bounds the copy.
  bar->ShowLayerPanes(layer / 16, std::string(g.name, strnlen(g.name, sizeof g.name)), layer % 16,
                      std::string(l.name, strnlen(l.name, sizeof l.name)));
}

// A zoom of 0 or less shows the remembered one again. Up to 999 the text is a percentage; above
// that it is a factor with the remainder cut off, so 1000 gives "x10" and 1250 gives "x12".
void StatusFormat::ShowZoom(int zoom, tagBPOINT centre) {
  if (zoom > 0) {
    m_nZoom = zoom;
    m_ZoomCentre = centre;
  }
  // Stands before the early return because the width table has to be reset even when the pane
  // shows the unit or there is no status bar.
  m_doc.Painter().ResetWidthTable(m_doc);
  IStatusBar* bar = m_doc.StatusBar();
  if (m_bUnitDisplay || !bar) return;
  // The form follows the zoom shown, so that showing it again (zoom 0)
  // gives the same text.
  bar->SetPaneTextById(kPaneZoom,
                       m_nZoom > 999 ? IntText("x%d", m_nZoom / 100) : IntText("%d%%", m_nZoom));
}

void StatusFormat::OnToggleUnitDisplay() {
  m_bUnitDisplay = !m_bUnitDisplay;
  // The flag has to be flipped first: ShowZoom leaves the pane alone while m_bUnitDisplay is set,
  // so the remembered zoom could not come back otherwise.
  if (m_bUnitDisplay) m_doc.AppHost().UpdateNumberFormat(m_doc);
  else ShowZoom(0, tagBPOINT{0, 0});
  if (IStatusBar* bar = m_doc.StatusBar())
    bar->SetPaneTip(kPaneZoom, m_bUnitDisplay ? kUnitTip : kZoomTip);
}

// Only stores the mode and the two texts; the panes fetch them later through OnUpdateCoordPane1
// and OnUpdateCoordPane2.
void StatusFormat::ShowCoordinates(int mode, double a, double b) {
  m_nCoordMode = mode;
  const IAngleSystem& angles = m_doc.Angles();
  if (angles.SurveyConvention()) {
    // Under the survey convention the two axes trade places, so the value passed as b appears
    // behind the X label. In mode 3 only the angle is converted and the length stays.
    if (mode == 1 || mode == 2) std::swap(a, b);
    else if (mode == 3) b = angles.AngleToSurvey(b);
  }
  switch (mode) {
    case -1:
      m_strCoord1 = "X=";
      m_strCoord2 = "Y=";
      break;
    // Keeps the stored strings, while the update functions return an empty optional so the panes
    // keep their text too.
    case 0:
      break;
    case 1:
      m_strCoord1 = "X=" + FormatLength(a);
      m_strCoord2 = "Y=" + FormatLength(b);
      break;
    case 2:
      m_strCoord1 = "x=" + FormatLength(a);
      m_strCoord2 = "y=" + FormatLength(b);
      break;
    case 3:
      m_strCoord1 = "L=" + FormatLength(a);
      m_strCoord2 = "A=" + NumToStringG(b);
      break;
    case 4:
      m_strCoord1 = "R=" + FormatLength(a);
      m_strCoord2.clear();
      break;
    case 5:
      m_strCoord1 = "H=" + FormatLength(a);
      m_strCoord2.clear();
      break;
    case 6:
      m_strCoord1.clear();
      m_strCoord2 = "A=" + NumToStringG(b);
      break;
    case 7:
      m_strCoord1 = "x=" + NumToStringG(a);
      m_strCoord2 = "y=" + NumToStringG(b);
      break;
    default:
      break;
  }
}

std::optional<std::string> StatusFormat::OnUpdateCoordPane1() const {
  if (m_nCoordMode == 0) return std::nullopt;
  return m_strCoord1;
}

std::optional<std::string> StatusFormat::OnUpdateCoordPane2() const {
  if (m_nCoordMode == 0) return std::nullopt;
  return m_strCoord2;
}

std::string StatusFormat::FormatLength(double value) const {
  static const double kUnitDivisor[4] = {1, 10, 1000, 1000000};
  const DocSettings& s = m_doc.Settings();
  // Clamped so that an out-of-range unit cannot index past the four divisors. With display scale
  // 50 and unit 2, a value of 20 becomes 20 * 50 / 1000 = 1.
  const int unit = std::clamp(m_doc.m_nLengthUnit, 0, 3);
  double v = value * m_doc.m_dDisplayScale / kUnitDivisor[unit];
  if (!s.fixedDecimals) return NumToStringG(v);
  double w = std::trunc(v);
  double f = v - w;
  // A value just above a whole number is printed without decimals, so 12.0000004 gives "12"
  // whatever number of decimals is set.
  if (std::fabs(f) < 1e-6) {
    if (w == 0) w = 0;  // never "-0"
    return NumToStringFixed(w, 0);
  }
  // The integer and decimal parts are printed as one number, so that a
  // fraction rounded up to 1 carries into the integer part, and the sign of
  // a value between -1 and 0 stays.
  std::string text = NumToStringFixed(v, std::max(s.decimals, 0));
  // Drops the sign when only zeros are left after rounding: -0.004 with two decimals prints as
  // "-0.00" and becomes "0.00", while "-0.40" keeps its minus.
  if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

}  // namespace tv
