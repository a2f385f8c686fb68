/*
 * Reads custom-command and launcher lists from text files and finds the entry that a key character
 * and Shift select. Both readers take line pairs, a name and then its fields, and append to either
 * the linked or the own list; folders of older files get their missing ends on the way. Key lookup
 * searches only the own lists. A hit stores its index in the run index and then posts the run
 * command, so the entry runs through the command and not inside the key call.
 */
#include "cad/shell/frame/frame_input_lists.h"

#include <cstdio>
#include <fstream>

#include "platform/mbcs.h"

namespace tv {

namespace {

// Lines are read with at most this many bytes; a longer line is cut.
constexpr std::size_t kLineBytes = 519;

bool ReadLine(std::istream& in, std::string* line) {
  if (!std::getline(in, *line)) return false;
  // The files are opened in binary, so the CR of a CR LF line end is still there and would become
  // part of names and texts.
  if (!line->empty() && line->back() == '\r') line->pop_back();
  if (line->size() > kLineBytes) line->resize(kLineBytes);
  return true;
}

bool ValidKeyChar(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

// A key read from a file: a character the lists know, else none; a keyless
// entry has no Shift.
void SetKey(char c, int shift, char* key, std::uint8_t* shiftOut) {
  *key = ValidKeyChar(c) ? c : '-';
  *shiftOut = *key == '-' ? 0 : static_cast<std::uint8_t>(shift & 0xFF);
}

std::string Name(const std::string& line) { return cw::MbTruncate(line, kCustomNameBytes); }

// Older files open a folder with kind -10 and leave its end implied: the
// end goes in before the next such folder and at the end of the file.
template <class Item>
class OldFolders {
 public:
  // Call this before the item is pushed and after its name is set: the end of the previous folder
  // must land ahead of it, and the name is kept for its own end. Folders A and B of kind -10
  // holding x and y become A, x, end A, B, y, end B.
  void Before(std::vector<Item>& list, Item* item) {
    if (item->kind != kCustomKindOldFolder) return;
    Close(list);
    item->kind = kCustomKindFolder;
    open_ = true;
    name_ = item->name;
  }
  void Close(std::vector<Item>& list) {
    if (!open_) return;
    Item end;
    end.name = name_;
    end.kind = kCustomKindFolderEnd;
    list.push_back(end);
    open_ = false;
  }

 private:
  bool open_ = false;
  std::string name_;
};

// The first match in list order wins, so a later entry with the same key and Shift is not reached.
// Lower-case letters find nothing.
int FindByKey(char c, bool shift, auto const& list) {
  if (!ValidKeyChar(c)) return -1;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto& e = list[i];
    if (e.kind == kCustomKindFolder || e.key == '-') continue;
    if (e.key == c && (e.shift != 0) == shift) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

char CustomKeyChar(int index) {
  if (index >= 0 && index <= 9) return static_cast<char>('0' + index);
  if (index >= 10 && index <= 35) return static_cast<char>('A' + index - 10);
  return 0;
}

// The list is cleared only once the file is open, so a failed open leaves it as it was. Without
// clear the entries are appended. A last name line with no second line is dropped.
bool CustomKeyLists::ReadCustomFile(const std::filesystem::path& path, bool linked, bool clear) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<CustomItem>& list = linked ? linkedCustom : custom;
  if (clear) list.clear();
  OldFolders<CustomItem> folders;
  std::string nameLine, line;
  while (ReadLine(in, &nameLine) && ReadLine(in, &line)) {
    CustomItem e;
    bool viewLayers = false;
    // A trailing '!' marks a view-layers entry and is not part of the name: "Plan!" gives "Plan".
    // A lone "!" stays an ordinary name.
    if (nameLine.size() >= 2 && nameLine.back() == '!') {
      viewLayers = true;
      nameLine.pop_back();
    }
    e.name = Name(nameLine);
    int shift = 0;
    char key = '-';
    if (viewLayers) {
      e.kind = kCustomKindViewLayers;
      unsigned w[9]{};
      int kind = 0;
      int n = std::sscanf(line.c_str(), "%d %d %d %X %X %X %X %X %X %X %X %X %c %d", &kind,
                          &e.viewGroup, &e.viewWriteLayer, &w[0], &w[1], &w[2], &w[3], &w[4], &w[5],
                          &w[6], &w[7], &w[8], &key, &shift);
      // An older line has 10 fields, and the first scan can take its key for a hex word: with "A
      // 1" at the end, w[5] becomes 0xA and w[6] becomes 1. The line is therefore scanned again,
      // and w[5] to w[8] are overwritten with all ones.
      if (n < 14) {
        // The older layout: the group bits and four layer words (layers 0
        // to 127); the layers beyond are shown.
        key = '-';
        shift = 0;
        n = std::sscanf(line.c_str(), "%d %d %d %X %X %X %X %X %c %d", &kind, &e.viewGroup,
                        &e.viewWriteLayer, &w[0], &w[1], &w[2], &w[3], &w[4], &key, &shift);
        for (int i = 5; i < 9; ++i) w[i] = 0xFFFFFFFFu;
      }
      e.groupBits = w[0];
      for (int i = 0; i < 8; ++i) e.layerWords[i] = w[i + 1];
    } else {
      char text[kLineBytes + 1] = {};
      unsigned command = 0;
      const int n = std::sscanf(line.c_str(), "%d %d %d %d %d %u %c %d %519s", &e.kind, &e.layer,
                                &e.colour, &e.lineType, &e.width, &command, &key, &shift, text);
      e.command = command;
      // The parameter is the ninth field and may be absent. It ends at the first blank, and the
      // scan width of 519 leaves room for the terminator in text.
      if (n >= 9) e.param = text;
      folders.Before(list, &e);
      if (e.kind == kCustomKindFolder || e.kind == kCustomKindFolderEnd) e.param.clear();
    }
    SetKey(key, shift, &e.key, &e.shift);
    list.push_back(std::move(e));
  }
  folders.Close(list);
  return true;
}

bool CustomKeyLists::ReadLauncherFile(const std::filesystem::path& path, bool linked, bool clear) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<LauncherItem>& list = linked ? linkedLauncher : launcher;
  if (clear) list.clear();
  OldFolders<LauncherItem> folders;
  std::string nameLine, line;
  while (ReadLine(in, &nameLine) && ReadLine(in, &line)) {
    LauncherItem e;
    e.name = Name(nameLine);
    int shift = 0;
    char key = '-';
    std::sscanf(line.c_str(), "%d %d %d %d %d %c %d", &e.kind, &e.layer, &e.colour, &e.lineType,
                &e.width, &key, &shift);
    SetKey(key, shift, &e.key, &e.shift);
    folders.Before(list, &e);
    // An entry (kind -1 or more) has its text on the next line.
    if (e.kind >= -1 && !ReadLine(in, &e.text)) break;
    list.push_back(std::move(e));
  }
  // Reached also when an entry's text line is missing: that entry is dropped, the earlier ones
  // stay, and an open folder still gets its end.
  folders.Close(list);
  return true;
}

int CustomKeyLists::FindCustomItemByKey(char c, bool shift) const {
  return FindByKey(c, shift, custom);
}

int CustomKeyLists::FindLauncherItemByKey(char c, bool shift) const {
  return FindByKey(c, shift, launcher);
}

// A miss leaves the run index at -1 and returns false, so the caller can try the key elsewhere. A
// hit returns true even when no post hook is set.
bool CustomKeyLists::RunCustomItemByChar(char c, bool shift) {
  customRunIndex = FindCustomItemByKey(c, shift);
  if (customRunIndex < 0) return false;
  if (post) post(kCmdRunCustomItem);
  return true;
}

bool CustomKeyLists::RunLauncherItemByChar(char c, bool shift) {
  launcherRunIndex = FindLauncherItemByKey(c, shift);
  if (launcherRunIndex < 0) return false;
  if (post) post(kCmdRunLauncherItem);
  return true;
}

// An index outside 0-35 becomes character 0, which the lookup rejects, so it ends as a miss.
bool CustomKeyLists::RunCustomItemByKey(int index, bool shift) {
  return RunCustomItemByChar(CustomKeyChar(index), shift);
}

bool CustomKeyLists::RunLauncherItemByKey(int index, bool shift) {
  return RunLauncherItemByChar(CustomKeyChar(index), shift);
}

CustomKeyLists& AppKeyLists() {
  static CustomKeyLists lists;
  return lists;
}

}  // namespace tv
