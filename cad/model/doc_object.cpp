// The document object: construction, the reset of a new drawing,
// destruction, and the document's own status-bar notices.

#include <algorithm>

#include "cad/model/doc_defaults.h"
#include "cad/model/doc_internal.h"
#include "cad/model/doc_summary.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"

namespace tv {

// The local static is built on the first call and lives until the program ends, so a document may
// keep its address.
const DocSettings& CDrawDoc::DefaultSettings() {
  static const DocSettings s;
  return s;
}

CDrawDoc::CDrawDoc() : CDrawDoc(nullptr) {}

// Keeps the address of the settings and makes no copy, so a caller's object must stay alive as
// long as the document uses it. The order matters: InitMembers sets m_DefaultFont, which
// EnsureStandardTextFormats then gives to the formats it appends.
CDrawDoc::CDrawDoc(const DocSettings* settings) {
  m_pSettings = settings ? settings : &DefaultSettings();
  InitMembers();
  ResetDocumentState(true);
  EnsureStandardTextFormats();
}

CDrawDoc::~CDrawDoc() {
  // A build of the index still reading the records ends first.
  SettleFigIndex();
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

  m_pApp->SetScaleOptions(*this, -1);
  if (bResetUnits) {
    m_nLengthUnit = 0;
    m_nDimUnit = 0;
  }
  m_Grid = Grid{};
  // The fresh Grid has just replaced the old origin, so it is set again from the document's
  // origin.
  m_Grid.origin = m_Origin;

  m_ColorTable = s.colorTable;
  // Flips the 24 colour bits of entries equal to the background, so that they stand out from it:
  // with background 0xFFFFFF, an entry 0xFFFFFF becomes 0x000000.
  if (s.reverseColors)
    for (auto& c : m_ColorTable)
      if (c == s.backgroundColor) c ^= 0xFFFFFF;
  m_LineTypes = s.lineTypes;
  m_WidthMm = s.widthMm;
  m_WidthPx = s.widthPx;

  // Searches the settings' table and not m_ColorTable, whose entries may just have been inverted.
  // A colour that is not found gives index 0.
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

// Appends from the present size upwards, so a store that already holds three formats keeps them
// and continues with table entry 3, while a full one is left untouched. When an append fails, the
// loop stops and false is returned, with the formats added so far kept and the modified flag still
// restored.
bool CDrawDoc::EnsureStandardTextFormats() {
  // Filling up the formats is part of making the drawing, not a change.
  const bool modified = m_bModified;
  bool ok = true;
  while (m_TextFormats.Size() < DOC_STANDARD_TEXT_FORMATS) {
    const StandardTextFormat& s =
        kStandardTextFormats[static_cast<std::size_t>(m_TextFormats.Size())];
    tagTEXTFORMAT f;
    f.height = f.width = s.size;
    f.spacing = s.spacing;
    f.direction = TEXTFORMAT_HORIZONTAL;
    f.font = m_DefaultFont;
    if (AppendTextFormat(&f) < 0) {
      ok = false;
      break;
    }
  }
  m_bModified = modified;
  return ok;
}

// ---- status bar -----------------------------------------------------------------------------

void CDrawDoc::StatusNotice(unsigned id, int icon) {
  if (!m_pStatus) return;
  // Shows the part before the first newline. Without a newline, find gives npos and substr returns
  // the whole text.
  const std::string text = LoadString(id);
  m_pStatus->SetPromptPane(text.substr(0, text.find('\n')), icon);
}

void CDrawDoc::StatusProgress(const std::string& text, int step) {
  if (m_pStatus) m_pStatus->SetProgress(text, step);
}

// Accepts both kinds of separator, so "C:\a\b.tvd" gives the title "b.tvd", and a bare name
// becomes the title unchanged. An empty path clears m_strPath but keeps the old title.
void CDrawDoc::SetPathAndTitle(const std::string& path, bool bAddToMRU) {
  m_strPath = path;
  if (bAddToMRU) m_pApp->AddToRecentFileList(path);
  std::size_t slash = path.find_last_of("\\/");
  if (slash != std::string::npos) m_strTitle = path.substr(slash + 1);
  else if (!path.empty()) m_strTitle = path;
}

}  // namespace tv
