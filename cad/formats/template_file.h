#pragma once
// The drawing-settings template (".tvt"): a text file with everything of a
// drawing except its entities, in 16 sections ("[paper]" ... "[subfig]").
// WriteTemplate writes the whole file (atomically); ReadTemplate applies
// the whole file or one section.  Numbers are printed and scanned in the
// "C" locale whatever the process locale is.
#include <filesystem>
#include <functional>
#include <string>

#include "cad/engine/number_input.h"

namespace tv {

class CDrawDoc;

inline constexpr int kTemplateSections = 16;
inline constexpr int kTemplateMaxTextFormats = 64;
inline constexpr int kRecentTemplates = 8;

// The section headers in file order.
const char* TemplateSectionName(int index);
// The index of a header (exact, whole line), or -1.
int TemplateSectionIndex(const std::string& line);

// The program-wide values a template carries besides the document.
struct TemplateProgram {
  int lengthUnit = 0;  // the current length unit (0 mm, 1 cm, 2 m, 3 km)
  int decimals = 3;  // the current number of decimal digits
  NumberTables* numbers = &g_NumberTables;  // the number-input lists
  // The grid spacing as preset texts (recall values 4 and 5); unset:
  // SetPresetTextPair.
  std::function<void(double, double)> setPresetTexts;
  // Told every path the template was read from or written to (the
  // recent-template list).
  std::function<void(const std::string& path)> addRecent;
};

// The program folder's "Default.tvt".
std::filesystem::path DefaultTemplatePath(const std::filesystem::path& programFolder);

// The recent-template list: path moved (or put) in front, at most 8.
void AddRecentTemplate(std::vector<std::string>& list, const std::string& path);

// The whole template as text (CR LF lines).
std::string FormatTemplate(CDrawDoc& doc, const TemplateProgram& program);

// Writes the template atomically.  false after reporting the failure
// through the error reporter (the file then stays as it was).
bool WriteTemplate(CDrawDoc& doc, const std::filesystem::path& path, TemplateProgram& program);

// Applies text (a template's content): every section when section is
// empty, else the one named ("[scaleXY]" takes the six number lists).
void ApplyTemplateText(CDrawDoc& doc, const std::string& text, const std::string& section,
                       TemplateProgram& program);

// Reads the template at path.  false after reporting a file that cannot be
// read (nothing changed).
bool ReadTemplate(CDrawDoc& doc, const std::filesystem::path& path, const std::string& section,
                  TemplateProgram& program);

}  // namespace tv
