// The commands that open the text settings sheet ("文字の設定") and what
// follows when it closes: widths recomputed, the modified flag, template
// formats inserted in front of the table, the option bar refreshed.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "cad/model/draw_doc.h"
#include "cad/res/command_router.h"

namespace tv {

// Which pages and buttons the sheet shows.
enum class TextSheetMode {
  Full,  // format and text settings pages, with move and insert
  NoMoveInsert,  // both pages, without move and insert
  FormatOnly,  // the format page alone, without move and insert
};

// How the sheet closed.
struct TextSheetResult {
  bool halfWidthSpacingChanged = false;  // the half-width spacing setting changed
  bool formatsChanged = false;  // the format page changed a format
  bool insertRequested = false;  // closed with the insert button
};

struct TextFormatHooks {
  // Shows the sheet modally.
  std::function<TextSheetResult(TextSheetMode)> runSheet;
  // Asks for a drawing template (filter string 703); false on cancel.
  std::function<bool(std::string& path)> chooseTemplate;
  // Reads the "[text]" section of the template at path into the document;
  // false when it could not be read.
  std::function<bool(const std::string& path)> readTemplateFormats;
  // Recomputes the stored widths of every text (after a change of formats
  // or of the half-width spacing).
  std::function<void()> recomputeWidths;
  std::function<void()> refreshView;
  std::function<void()> refreshOptionBar;
};

class TextFormatCommands {
 public:
  explicit TextFormatCommands(CDrawDoc& doc) : m_doc(doc) {}
  TextFormatCommands(const TextFormatCommands&) = delete;
  TextFormatCommands& operator=(const TextFormatCommands&) = delete;

  // Joins the three commands by their handler names.
  std::size_t Register(CommandMap& docMap);
  TextFormatHooks& Hooks() { return m_hooks; }

  void OnTextSettings() { RunSheet(TextSheetMode::Full); }
  void OnTextSettingsNoInsert() { RunSheet(TextSheetMode::NoMoveInsert); }
  void OnTextFormatSettings() { RunSheet(TextSheetMode::FormatOnly); }

  // Shows the sheet (again after each template insertion) and applies what
  // it changed.
  void RunSheet(TextSheetMode mode);

  // Inserts the formats of the template at path in front of the table and
  // moves every text's format number past them; the number inserted.
  int InsertTemplateFormats(const std::string& path);

 private:
  void AfterSheet(const TextSheetResult& r);

  CDrawDoc& m_doc;
  TextFormatHooks m_hooks;
};

}  // namespace tv
