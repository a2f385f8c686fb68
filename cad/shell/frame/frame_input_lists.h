#pragma once
// The custom command set and the launcher as the keys see them: the two
// lists of the application with each entry's one-key shortcut, read from
// their text files (".cst" and ".fig"), and the key lookups that choose the
// entry a key runs.  Running an entry is a posted command: the run index is
// stored and 33105 (custom entry) or 33157 (launcher entry) goes to the
// main window, whose handlers take the entry by that index.
//
// Without windows; the frame wires the post.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tv {

inline constexpr unsigned kCmdRunCustomItem = 33105;  // カスタムの実行
inline constexpr unsigned kCmdRunLauncherItem = 33157;  // ランチャーの実行

inline constexpr int kCustomKindOldFolder = -10;  // older files: a folder whose end is implied
inline constexpr int kCustomKindFolder = -11;
inline constexpr int kCustomKindFolderEnd = -12;
inline constexpr int kCustomKindViewLayers = -20;  // display-layer entry
// Run indexes from here on name the linked list's entries.
inline constexpr int kLinkedRunIndexBase = 10000;
// The longest entry name in bytes (CP932).
inline constexpr std::size_t kCustomNameBytes = 18;

// One entry of the custom command set.
struct CustomItem {
  std::string name;  // CP932, at most 18 bytes
  char key = '-';  // '0'-'9', 'A'-'Z' or '-' for none
  std::uint8_t shift = 0;
  int kind = -1;  // layer group 0-15, -1 keep, or a special kind (folders, -20)
  int layer = -1;
  int colour = -1;
  int lineType = -1;
  int width = -1;
  std::uint32_t command = 0;
  std::string param;  // the parameter text (empty: none)
  // Display-layer entries: the stored group and write layer, the shown
  // group bits and the eight layer-shown words.
  int viewGroup = 0;
  int viewWriteLayer = 0;
  std::uint32_t groupBits = 0;
  std::uint32_t layerWords[8]{};
};

// One entry of the launcher.
struct LauncherItem {
  std::string name;
  char key = '-';
  std::uint8_t shift = 0;
  int kind = -1;
  int layer = -1;
  int colour = -1;
  int lineType = -1;
  int width = -1;
  std::string text;  // the file path or address (folders: empty)
};

// The character a key index stands for: '0'-'9' for 0-9, 'A'-'Z' for 10-35;
// 0 for any other index.
char CustomKeyChar(int index);

class CustomKeyLists {
 public:
  std::vector<CustomItem> custom;  // the custom set
  std::vector<CustomItem> linkedCustom;  // a linked set (never written, not searched by key)
  std::vector<LauncherItem> launcher;
  std::vector<LauncherItem> linkedLauncher;
  // The entries to run next: -1 none; below 10000 an index into the list,
  // from 10000 on into the linked list.
  int customRunIndex = -1;
  int launcherRunIndex = -1;
  // Posts a command to the main window (unset: nothing is run).
  std::function<void(unsigned)> post;

  // Reads a ".cst" file into the set (linked: the linked set), emptied
  // first when clear is set.  false when the file cannot be opened (no list
  // changes then).
  bool ReadCustomFile(const std::filesystem::path& path, bool linked, bool clear);
  // Reads a ".fig" file into the launcher (or the linked launcher).
  bool ReadLauncherFile(const std::filesystem::path& path, bool linked, bool clear);

  // The first entry of the set (launcher) whose key is c with that Shift
  // flag, folder starts and keyless entries skipped; -1 when none or when c
  // is not '0'-'9' or 'A'-'Z'.  The linked lists are not searched.
  int FindCustomItemByKey(char c, bool shift) const;
  int FindLauncherItemByKey(char c, bool shift) const;
  // The entry of a key (index 0-35) becomes the one to run and 33105
  // (33157) is posted; false (run index -1) when no entry has the key.
  bool RunCustomItemByKey(int index, bool shift);
  bool RunLauncherItemByKey(int index, bool shift);
  // The same by the key's character.
  bool RunCustomItemByChar(char c, bool shift);
  bool RunLauncherItemByChar(char c, bool shift);
};

// The application's lists (one per process, as the application owns them).
CustomKeyLists& AppKeyLists();

}  // namespace tv
