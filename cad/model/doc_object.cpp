// The document object: construction, the reset of a new drawing,
// destruction, and the status-bar helpers.

#include <algorithm>

#include "cad/model/doc_internal.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"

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
  DeleteAllFigs(true);
  for (auto& l : m_Layers) l.FreeLongName();
  FreeScaleAreasAndTextFormats();
}

void CDrawDoc::InitMembers() {
  // No raster image.
  SxfImageFreeRecord(&m_SxfImage);
  m_DefaultFont = Settings().defaultFont;
}

void CDrawDoc::ResetDocumentState(bool bResetUnits) {
  const DocSettings& s = Settings();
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

}  // namespace tv
