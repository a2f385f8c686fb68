#pragma once
// Recent-file lists: each list lives in its own profile section with the
// entries "File1", "File2" ...  The menus that show them are reached through
// RecentMenu, which the Qt menu bar implements.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "cad/res/ids/command_ids.h"

namespace tv {

// The few menu operations a recent list needs.  Positions are 0-based;
// texts are UTF-8 with '&' marking the mnemonic ("&&" a plain '&').
class RecentMenu {
 public:
  virtual ~RecentMenu() = default;
  virtual int ItemCount() const = 0;
  virtual int ItemId(int pos) const = 0;
  virtual std::string ItemText(int pos) const = 0;
  virtual void InsertItem(int pos, int id, const std::string& text) = 0;
  virtual void RemoveItem(int pos) = 0;
  virtual void SetItemText(int pos, const std::string& text) = 0;
  virtual void EnableItem(int pos, bool enabled) = 0;
};

// Command ids of the application's lists.
inline constexpr int kRecentDrawingFirst = ID_RECENT_FILE_FIRST;  // up to 57631
inline constexpr int kRecentDrawingLast = ID_RECENT_FILE_FIRST + 15;
inline constexpr int kRecentTemplateFirst = ID_RECENT_TEMPLATE_FIRST;
inline constexpr int kRecentParameFirst = ID_RECENT_PARAMETRIC_FIRST;
inline constexpr int kRecentPartFirst = ID_RECENT_PART_FIRST;
inline constexpr int kRecentBatFirst = ID_RECENT_EXTERNAL_TRANSFORM_FIRST;
inline constexpr int kRecentDxtFirst = ID_RECENT_DXF_SETTING_FIRST;

class RecentFileList {
 public:
  // paths are UTF-8; the entry names are "File%d" from 1.
  RecentFileList(int firstCommand, std::string section, int size);

  int FirstCommand() const { return firstCommand_; }
  const std::string& Section() const { return section_; }
  int GetSize() const { return static_cast<int>(names_.size()); }
  // Entry i, "" when empty; an index outside the list gives "".
  const std::string& operator[](int index) const;

  // Puts the path at the top (an equal entry moves up; the oldest entry
  // drops off when the list is full).  An empty path is ignored.
  void Add(const std::string& path);
  // Removes entry i (the later ones move up).  false for an index
  // outside the list.
  bool Remove(int index);

  void ReadList(const cw::Profile& profile);
  // Rewrites the section: the old values are removed, then every
  // non-empty entry is written.
  void WriteList(cw::Profile& profile) const;

  // The menu update: the item at pos (the list's placeholder or its first
  // entry) and the items of the list's other ids are replaced by one item
  // per non-empty entry, "&1 path" ...  With no entry the placeholder keeps
  // (or gets back) its original text and is disabled.  Returns the number
  // of positions used (0 when the list is empty).
  int UpdateMenu(RecentMenu& menu, int pos);

  // Menu text of entry i ("&1 ..." to "&9 ...", "1&0 ...", then "11 ...").
  std::string MenuText(int index) const;

 private:
  int firstCommand_;
  std::string section_;
  std::vector<std::string> names_;
  std::string originalText_;
};

// What a chosen recent entry sets off outside the lists.
class RecentCommandHost {
 public:
  virtual ~RecentCommandHost() = default;
  virtual bool FileExists(const std::string& path);
  // Command 32830 to the main window: ends the running command.
  virtual void EndRunningCommand() {}
  // Whether a drawing open in another window may be opened.
  virtual bool MayOpenDrawing(const std::string& path) {
    (void)path;
    return true;
  }
  virtual bool OpenDrawing(const std::string& path) {
    (void)path;
    return false;
  }
  // Whether the last OpenDrawing that returned false stopped at the save
  // question of the drawing on screen (cancelled) rather than failing.
  virtual bool OpenCancelled() { return false; }
  virtual void FileNew() {}
  virtual void FileNewWithTemplate(const std::string& path) { (void)path; }
  virtual void ShowMessage(int stringId) { (void)stringId; }
  // Runs a parametric part, part or batch file (by the list's first id).
  virtual void RunLauncher(int firstCommand, const std::string& path) {
    (void)firstCommand;
    (void)path;
  }
  // Command 1589 to the recent-list owner window (the chosen path is in
  // RecentLists::chosenPath).
  virtual void SendToOwner(int command) { (void)command; }
  virtual void CloseOwner() {}
  virtual void LoadDxfSettings(const std::string& path) { (void)path; }
  virtual void PostToMainWindow(int command) { (void)command; }
};

// One row of the keyed table: menu resource id, section, first command.
struct KeyedRecentRow {
  int key;
  const char* section;
  int firstCommand;
};
extern const KeyedRecentRow kKeyedRecentTable[10];

// The application's recent lists.
class RecentLists {
 public:
  explicit RecentLists(cw::Profile& profile);

  // The drawing list ("Recent File List", count entries; none when count
  // is 0 or less).  Returns "Settings" "PreviewPages".
  int CreateRecentFileList(int count);
  // "Template List", "Parame List", "Part List", "Bat List", 8 each.
  void CreateApplicationLists();
  void WriteTemplateList();
  // Writes the drawing list (nothing when there is none).  The list is
  // written whenever it changes and again at exit, so that it survives
  // every way the program ends.
  void WriteRecentFileList();
  // Writes the list GetRecentListById gives (nothing for none).
  void WriteListById(int firstCommand);

  RecentFileList* GetRecentListById(int firstCommand);
  RecentFileList* GetKeyedRecentList(int key);
  // Creates/reads the keyed list; a non-null owner becomes the owner.
  RecentFileList* RecentListPrepare(int key, const void* owner);
  void RecentListAdd(int key, const std::string& path);
  // The folder of the newest entry of the keyed list; false when empty.
  bool GetRecentFolder(int key, std::string& folder);
  // Fills the list's entries in at the place of its items in popup (its
  // own items only, not those of sub-menus); 0 when popup holds none.
  int FillRecentMenu(int firstCommand, RecentMenu& popup);
  // The update handler of a list's menu item (only the item at position
  // 0 of its menu is handled): without a list the item is disabled.
  void UpdateRecentMenuItem(int firstCommand, RecentMenu& menu, int pos);
  // At exit: writes the drawing list, then writes and drops every keyed
  // list.
  void FreeRecentLists();

  // Which list and entry a command id stands for; false when none.
  bool ResolveCommand(int command, RecentFileList*& list, int& index);
  // The state of a menu item of the drawing, template, parametric, part or
  // batch list: enabled only for a command that stands for a non-empty
  // entry (the "(なし)" placeholder of an empty list is disabled).
  bool IsEntryCommandEnabled(int command);

  // The owner window of the last drop-down and the chosen entry.
  const void* owner = nullptr;
  std::string chosenPath;

 private:
  cw::Profile& profile_;
  std::unique_ptr<RecentFileList> drawings_;
  std::unique_ptr<RecentFileList> templates_, parame_, parts_, bats_;
  std::map<int, std::unique_ptr<RecentFileList>> keyed_;
};

// The kind of icon a recent menu entry shows.
enum class RecentIconKind { None, NetworkFileType, FileIcon };
RecentIconKind GetRecentEntryIcon(RecentLists& lists, int command, int firstCommand);

}  // namespace tv
