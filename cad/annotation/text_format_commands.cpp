/*
 * Connects three document commands to one sheet loop and carries out what a closed sheet asks for.
 * The handlers from Register all end in RunSheet, which shows the sheet through a hook, lets
 * AfterSheet bring widths and the modified flag up to date, and may then insert template formats
 * and show the sheet again. Dialogs and template reading sit behind hooks, and an unset hook skips
 * its step or ends the work early.
 */
#include "cad/annotation/text_format_commands.h"

#include "cad/annotation/text_formats.h"

namespace tv {

namespace {

// The stored width of every live text, dimension value and shown leader or
// balloon text, from its format.
void RecomputeStoredWidths(CDrawDoc& doc) {
  for (int i = 0; i < doc.m_Texts.Count(); ++i)
    if (doc.m_Texts[i].head.state >= 0) doc.TextRecomputeWidth(&doc.m_Texts[i].attr, nullptr);
  for (int i = 0; i < doc.m_Dims.Count(); ++i) {
    tagFIGDIM& d = doc.m_Dims[i];
    if (d.head.state >= 0 && d.textKind != DIM_TEXT_NONE) doc.TextRecomputeWidth(&d.text, nullptr);
  }
  for (int i = 0; i < doc.m_AngDims.Count(); ++i) {
    tagFIGANGDIM& d = doc.m_AngDims[i];
    if (d.head.state >= 0 && d.textKind != DIM_TEXT_NONE) doc.TextRecomputeWidth(&d.text, nullptr);
  }
  for (int i = 0; i < doc.m_Leaders.Count(); ++i) {
    tagFIGLEADER& l = doc.m_Leaders[i];
    if (l.head.state >= 0 && l.hasText) doc.TextRecomputeWidth(&l.text, nullptr);
  }
  for (int i = 0; i < doc.m_Balloons.Count(); ++i) {
    tagFIGBALLOON& b = doc.m_Balloons[i];
    if (b.head.state >= 0 && b.hasText) doc.TextRecomputeWidth(&b.text, nullptr);
  }
}

}  // namespace

std::size_t TextFormatCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  return docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
    if (name == "OnTextSettings") return [this] { OnTextSettings(); };
    if (name == "OnTextSettingsNoInsert") return [this] { OnTextSettingsNoInsert(); };
    if (name == "OnTextFormatSettings") return [this] { OnTextFormatSettings(); };
    return nullptr;
  });
}

void TextFormatCommands::RunSheet(TextSheetMode mode) {
  if (!m_hooks.runSheet) return;
  for (;;) {
    const TextSheetResult r = m_hooks.runSheet(mode);
    AfterSheet(r);
    // The sheet's changes are already applied here, so they stay even if the user cancels the
    // template choice, which also ends the loop.
    if (mode != TextSheetMode::Full || !r.insertRequested) break;
    std::string path;
    if (!m_hooks.chooseTemplate || !m_hooks.chooseTemplate(path) || path.empty()) break;
    InsertTemplateFormats(path);
  }
  if (m_hooks.refreshOptionBar) m_hooks.refreshOptionBar();
}

void TextFormatCommands::AfterSheet(const TextSheetResult& r) {
  if (r.halfWidthSpacingChanged || r.formatsChanged) {
    if (m_hooks.recomputeWidths) m_hooks.recomputeWidths();
    else RecomputeStoredWidths(m_doc);
    if (m_hooks.refreshView) m_hooks.refreshView();
  }
  // A change of the half-width spacing alone recomputes widths but does not mark the document
  // modified.
  if (r.formatsChanged) m_doc.SetModifiedFlag();
}

int TextFormatCommands::InsertTemplateFormats(const std::string& path) {
  const int before = m_doc.m_TextFormats.Size();
  if (before >= kTextFormatPageMax || !m_hooks.readTemplateFormats) return 0;
  if (!m_hooks.readTemplateFormats(path)) return 0;
  // The growth of the table gives the number inserted. From 10 formats to 13 it is 3, and a text
  // on format 2 moves to 5, because the new ones stand in front.
  const int inserted = m_doc.m_TextFormats.Size() - before;
  if (inserted <= 0) return 0;
  OffsetTextFormatNumbers(m_doc, inserted);
  m_doc.m_TextFormats.used = m_doc.m_TextFormats.Size();
  m_doc.SetModifiedFlag();
  return inserted;
}

}  // namespace tv
