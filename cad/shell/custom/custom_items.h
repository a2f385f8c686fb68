#pragma once
// The custom command set and the launcher: the entry records, the lists the
// application keeps (main and linked set, main and linked launcher, the
// command history), the key lookups and the run indexes through which a
// chosen entry is handed to the posted run command.
//
// No widgets; the frame connects the post and the reports.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tv {

inline constexpr unsigned kCmdLauncherSettings = 33101;  // ランチャーの設定
inline constexpr unsigned kCmdCustomSettings = 33104;  // カスタムの設定
inline constexpr unsigned kCmdRunCustomItem = 33105;  // カスタムの実行
inline constexpr unsigned kCmdRebuildCustomTree = 33107;
inline constexpr unsigned kCmdRebuildLauncherTree = 33108;
inline constexpr unsigned kCmdViewLayerMemory = 33123;  // 表示レイヤの記憶
inline constexpr unsigned kCmdRunLauncherItem = 33157;  // ランチャーの実行
inline constexpr unsigned kCmdCommandMemory = 33178;  // コマンドの記憶
inline constexpr unsigned kCmdCommandHistory = 33189;  // コマンドの履歴

inline constexpr int CUSTOM_KIND_OLD_FOLDER = -10;  // older files: a folder whose end is implied
inline constexpr int CUSTOM_KIND_FOLDER = -11;
inline constexpr int CUSTOM_KIND_FOLDER_END = -12;
inline constexpr int CUSTOM_KIND_VIEW_LAYERS = -20;  // display-layer entry
// Older spellings kept for the frame's code.
inline constexpr int kCustomKindOldFolder = CUSTOM_KIND_OLD_FOLDER;
inline constexpr int kCustomKindFolder = CUSTOM_KIND_FOLDER;
inline constexpr int kCustomKindFolderEnd = CUSTOM_KIND_FOLDER_END;
inline constexpr int kCustomKindViewLayers = CUSTOM_KIND_VIEW_LAYERS;

// Run indexes from here on name the linked list's entries.
inline constexpr int kLinkedRunIndexBase = 10000;
// The longest entry name in bytes (CP932).
inline constexpr std::size_t kCustomNameBytes = 18;
// History length: default and the most the history dialog allows.
inline constexpr int kHistoryDefault = 20;
inline constexpr int kHistoryMost = 30;

// One entry of the custom command set (and of the history and macro list).
struct tagCUSTOMITEM {
  std::string name;  // CP932, at most 18 bytes
  char key = '-';  // '0'-'9', 'A'-'Z' or '-' for none
  std::uint8_t shift = 0;  // 1: the key with Shift (0 when key is '-')
  int kind = -1;  // layer group 0-15, -1 keep, or a CUSTOM_KIND_…
  int layer = -1;  // 0-15 within the group, -1 keep
  int colour = -1;
  int lineType = -1;
  int width = -1;
  std::uint32_t command = 0;  // 0: none
  std::string param;  // the parameter text (empty: none)
  int macroStep = 0;  // 1 on entries of the macro list
  // Display-layer entries (kind -20) only: the stored layer group and its
  // write layer, the shown groups (group 0 in bit 15 … group 15 in bit 0)
  // and the shown layers (layer n = group*16 + layer in word n/32, bit
  // 31 - n%32).
  std::uint8_t viewGroup = 0;
  std::uint8_t viewWriteLayer = 0;
  std::uint16_t groupBits = 0;
  std::uint32_t layerWords[8]{};

  bool IsViewLayers() const { return kind == CUSTOM_KIND_VIEW_LAYERS; }
  bool IsFolder() const { return kind == CUSTOM_KIND_FOLDER; }
  bool IsFolderEnd() const { return kind == CUSTOM_KIND_FOLDER_END; }
  // Whether layer n (group*16 + layer) / group g is shown by a display-layer entry.
  bool LayerShown(int n) const;
  bool GroupShown(int g) const;
  void SetLayerShown(int n, bool shown);
  void SetGroupShown(int g, bool shown);
  bool operator==(const tagCUSTOMITEM&) const = default;
};

// One entry of the launcher.
struct tagLAUNCHITEM {
  std::string name;
  char key = '-';
  std::uint8_t shift = 0;
  int kind = -1;  // layer group, -1 keep, or a folder kind (-11, -12)
  int layer = -1;
  int colour = -1;
  int lineType = -1;
  int width = -1;
  int linkKind = -1;  // the class of the text (-1 unknown), set with the text
  std::string text;  // a file path or address (folders: empty)

  bool IsFolder() const { return kind == CUSTOM_KIND_FOLDER; }
  bool IsFolderEnd() const { return kind == CUSTOM_KIND_FOLDER_END; }
  bool operator==(const tagLAUNCHITEM&) const = default;
};

using CustomItem = tagCUSTOMITEM;
using LauncherItem = tagLAUNCHITEM;

// The character a key index stands for: '0'-'9' for 0-9, 'A'-'Z' for 10-35;
// 0 for any other index.
char CustomKeyChar(int index);
// The key index of a character ('0'-'9' → 0-9, 'A'-'Z' → 10-35), -1 otherwise.
int CustomKeyIndex(char c);
// Whether c may be an entry's key.
bool ValidCustomKey(char c);

// The class of a launcher text (file kinds, addresses); set by the launcher
// runner's owner.  Unset: every text is -1.
using LinkClassifier = std::function<int(const std::string& text)>;

// The lists of the application.  Targets: 1 the main list, 0 the linked list.
class CustomLists {
 public:
  std::vector<tagCUSTOMITEM> custom;  // the custom set
  std::vector<tagCUSTOMITEM> linkedCustom;  // never written, not searched by key
  std::vector<tagLAUNCHITEM> launcher;
  std::vector<tagLAUNCHITEM> linkedLauncher;
  std::vector<tagCUSTOMITEM> history;  // newest first
  int historyMax = kHistoryDefault;  // "Papers" "History"
  // File names (CP932 bytes as the profile holds them; empty: none).
  std::string customFile, linkedCustomFile, launcherFile, linkedLauncherFile;
  std::string layerNameFile;  // the current ".nam"
  // Open the layer-name file together with a list file ("Papers" "Same_Time").
  bool sameTime[3]{};
  // The entries to run next: -1 none; below 10000 an index into the main
  // list, from 10000 on into the linked list.
  int customRunIndex = -1;
  int launcherRunIndex = -1;
  // Posts a command to the main window (unset: nothing is run).
  std::function<void(unsigned)> post;
  LinkClassifier classify;

  // Entry index of the set; throws std::invalid_argument outside the list.
  tagCUSTOMITEM& GetCustomItem(int index);
  // A copy goes into the set (target 1: at position, appended when
  // position < 0) or the linked set (target 0: appended).
  bool AddCustomItem(const tagCUSTOMITEM& item, int target, int position = -1);
  void RemoveCustomItem(int index);
  void ClearCustomList(int target);
  // A copy with text as its text (the link kind computed from it).
  bool AddLauncherItem(const tagLAUNCHITEM& item, const std::string& text, int target,
                       int position = -1);
  void RemoveLauncherItem(int index);
  void ClearLauncherList(int target);

  // The first entry of the set (launcher) whose key is c with that Shift
  // flag, folder starts and keyless entries skipped; -1 when none or when c
  // is not '0'-'9' or 'A'-'Z'.  The linked lists are not searched.
  int FindCustomItemByKey(char c, bool shift) const;
  int FindLauncherItemByKey(char c, bool shift) const;
  // The entry of a key (index 0-35) becomes the one to run and 33105
  // (33157) is posted; false (run index -1) when no entry has the key.
  bool RunCustomItemByKey(int index, bool shift);
  bool RunLauncherItemByKey(int index, bool shift);
  bool RunCustomItemByChar(char c, bool shift);
  bool RunLauncherItemByChar(char c, bool shift);
  // The entry a run index names (main list below 10000, linked list from
  // 10000 on); null when out of range.
  const tagCUSTOMITEM* CustomAt(int runIndex) const;
  const tagLAUNCHITEM* LauncherAt(int runIndex) const;
  // Every entry of the set other than `except` with key c and that Shift
  // flag loses its key (a key entered twice moves).
  void TakeKey(char c, bool shift, int except = -1);
  void TakeLauncherKey(char c, bool shift, int except = -1);

  // History: with the history full the oldest kept entry goes, then a copy
  // goes to the front.  Nothing is recorded while the maximum is 0.
  void AddHistoryItem(const tagCUSTOMITEM& item);
  void RemoveHistoryItem(int index);
  void ClearHistory();
  // Drops the entries at positions at or beyond the maximum (the history
  // dialog does this as it opens).
  void TrimHistory();
  // ---- the macro being recorded or run --------------------------------------------
  // The steps, in order; copies without key.
  std::vector<tagCUSTOMITEM> macro;
  // 0 none, 1 recording, 2 running.
  int macroState = 0;
  bool MacroRecording() const { return macroState == 1; }
  bool MacroRunning() const { return macroState == 2; }
  // A copy of the entry becomes a step (key '-', Shift 0): appended when
  // position < 0 or beyond the end, else inserted there.
  bool AddMacroItem(const tagCUSTOMITEM& item, int position = -1);
  // Empties the macro list (the custom set is not touched).
  void ClearCustomCommands();
  // Told when the macro list changed (the macro dialog refills its list).
  std::function<void()> macroChanged;

  // The history entry of a command run from the standard tree: no name,
  // every layer and attribute kept, no parameter text.
  static tagCUSTOMITEM HistoryEntryForCommand(unsigned command);
};

}  // namespace tv
