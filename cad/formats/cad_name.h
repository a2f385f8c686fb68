#pragma once
// Drafting-standard file names: eight characters in five fields (life cycle
// "SDCM", serial, drawing kind, drawing number 001-999, revision), and the
// kind list "Standard/CadKind.std" the name dialog offers.  Names and list
// texts are CP932 bytes.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

// The default name: life cycle D, serial 0, kind "LC", number 001, revision 0.
inline constexpr std::string_view kCadDefaultFileName = "D0LC0010";
inline constexpr std::string_view kCadLifeCycles = "SDCM";

// '0'-'9' and 'A'-'Z'.
bool CadIsNameChar(char c);

// Splits an eight-character name into its fields.  true when character 1 is
// one of "SDCM" (lifeIndex = its position), characters 2 and 8 are name
// characters and characters 5-7 are an integer from 1 to 999; the outputs
// are then the texts as they stand.  false otherwise (outputs partly set).
bool CadParseFileName(std::string_view name, int& lifeIndex, std::string& serial, std::string& kind,
                      std::string& number, std::string& revision);

// One design stage of the kind list: its name and its kind lines, each a
// code of exactly two characters and the description after white space.
struct CadKindLine {
  std::string code;
  std::string name;
  // "code name", as the lists show it.
  std::string Text() const { return name.empty() ? code : code + " " + name; }
};
struct CadKindSection {
  std::string name;
  std::vector<CadKindLine> lines;
};

// Longest description kept (bytes; cut at a character boundary).
inline constexpr std::size_t kCadKindNameMax = 128;

// Parses the list from the file's bytes: sections "Design-1", "Design-2" …
// up to the first one without a non-empty "Name", keys "#1", "#2" … up to
// the first missing or empty one.  Lines whose code is not two characters
// are skipped.
std::vector<CadKindSection> ParseCadKindList(std::string_view bytes);
// Reads the file; a missing or unreadable file gives an empty list.
std::vector<CadKindSection> ReadCadKindList(const std::filesystem::path& file);

// Edits of a name in progress (always eight characters; a shorter or longer
// text is first replaced by the default name).
struct CadNameEdit {
  std::string name{kCadDefaultFileName};
  // Character 1 from the life cycle index (0-3).
  void SetLifeCycle(int index);
  // Characters 2 (serial) or 8 (revision) when text is one name character;
  // false and no change otherwise.
  bool SetSerial(std::string_view text);
  bool SetRevision(std::string_view text);
  // Characters 3-4 when code is two characters.
  bool SetKind(std::string_view code);
  // Characters 5-7 as "%03d" when text is an integer from 1 to 999.
  bool SetNumber(std::string_view text);
};

// The unique codes of the list in list order and the unique kind lines
// (texts "code name"), as the name dialog fills its combo and hidden list.
void CollectCadKinds(const std::vector<CadKindSection>& list, std::vector<std::string>& codes,
                     std::vector<std::string>& lines);

// The starting state of the name dialog: the current name when it parses and
// its kind is among codes, the default name otherwise.
CadNameEdit StartCadName(std::string_view current, const std::vector<std::string>& codes);

}  // namespace tv
