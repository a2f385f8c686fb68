/*
 * Keeps lists of recently used paths, newest first, stores each in its own profile section and
 * shows them as menu items. RecentFileList is one list of fixed size whose unused slots are empty
 * strings at the end. RecentLists owns them: the application lists are made by explicit calls, the
 * keyed ones on first use. An entry's command id is the list's first id plus its index, which is
 * how menus and commands find their way back to a path.
 */
#include "cad/shell/settings/recent_files.h"

#include <algorithm>
#include <filesystem>

#include "cad/shell/settings/fs_paths.h"
#include "cad/res/ids/command_ids.h"

namespace tv {

// Each row ties a key to a profile section and to the first of eight consecutive command ids. The
// id blocks must not overlap, since ResolveCommand takes the first block that fits.
const KeyedRecentRow kKeyedRecentTable[10] = {
    {258, "Word List", ID_RECENT_TEXT_LIST_FIRST},
    {259, "Dxt List", ID_RECENT_DXF_SETTING_FIRST},
    {260, "Prn List", ID_RECENT_BATCH_PRINT_FIRST},
    {261, "Pwc List", ID_RECENT_LINE_WIDTH_COLOR_FIRST},
    {262, "Nam List", ID_RECENT_NAME_FIRST},
    {263, "Cst List", ID_RECENT_CUSTOM_FIRST},
    {264, "Fig List", ID_RECENT_FIGURE_FILE_FIRST},
    {288, "Lna List", ID_RECENT_LAYER_NAME_ATTRIBUTES_FIRST},
    {289, "Cwc List", ID_RECENT_COLOR_WIDTH_CHANGE_FIRST},
    {300, "Pmd List", ID_RECENT_PRINT_METHOD_FIRST},
};

namespace {
// Serves as both the list size and the width of the id block in ResolveCommand.
constexpr int kKeyedSize = 8;
constexpr int kAppListSize = 8;
const std::string kEmpty;
}  // namespace

// The error_code overloads report a failure as false instead of throwing.
bool RecentCommandHost::FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::exists(path, ec) &&
         !std::filesystem::is_directory(path, ec);
}

// ---------------------------------------------------------------------------

RecentFileList::RecentFileList(int firstCommand, std::string section, int size)
    : firstCommand_(firstCommand),
      section_(std::move(section)),
      names_(static_cast<size_t>(std::max(size, 0))) {}

// An index out of range gives an empty string, so callers can test entry 0 even on a list of size
// 0.
const std::string& RecentFileList::operator[](int index) const {
  if (index < 0 || index >= GetSize()) return kEmpty;
  return names_[static_cast<size_t>(index)];
}

void RecentFileList::Add(const std::string& path) {
  if (path.empty() || names_.empty()) return;
  auto it = std::find(names_.begin(), names_.end(), path);
  if (it == names_.end()) it = names_.end() - 1;  // the oldest drops off
  // Brings the slot at it to the front and shifts the ones before it back by one. With {A, B, C},
  // adding C gives {C, A, B}, while adding D overwrites C and gives {D, A, B}.
  std::rotate(names_.begin(), it, it + 1);
  names_.front() = path;
}

bool RecentFileList::Remove(int index) {
  if (index < 0 || index >= GetSize()) return false;
  names_.erase(names_.begin() + index);
  // Refills the end so that the size stays fixed.
  names_.emplace_back();
  return true;
}

void RecentFileList::ReadList(const cw::Profile& profile) {
  for (int i = 0; i < GetSize(); ++i)
    names_[static_cast<size_t>(i)] = profile.GetString(section_, "File" + std::to_string(i + 1));
}

void RecentFileList::WriteList(cw::Profile& profile) const {
  cw::Profile::Batch batch(profile);
  // Clears the section first, because empty slots are not written and their old keys would
  // otherwise come back at the next read.
  profile.DeleteSection(section_);
  for (int i = 0; i < GetSize(); ++i)
    if (!names_[static_cast<size_t>(i)].empty())
      profile.WriteString(section_, "File" + std::to_string(i + 1), names_[static_cast<size_t>(i)]);
}

// Doubles each '&' so that the menu shows it rather than underlining the next letter. "A&B" at
// index 0 becomes "&1 A&&B", index 9 starts with "1&0" and index 10 with a plain "11".
std::string RecentFileList::MenuText(int index) const {
  std::string name;
  for (char c : (*this)[index]) {
    name += c;
    if (c == '&') name += '&';
  }
  int n = index + 1;
  if (n < 10) return "&" + std::to_string(n) + " " + name;
  if (n == 10) return "1&0 " + name;
  return std::to_string(n) + " " + name;
}

int RecentFileList::UpdateMenu(RecentMenu& menu, int pos) {
  if (pos < 0 || pos >= menu.ItemCount()) return 0;
  // The placeholder's text is kept before its first removal, as it is needed again whenever the
  // list is empty.
  if (originalText_.empty() && menu.ItemId(pos) == firstCommand_)
    originalText_ = menu.ItemText(pos);
  // Take out the items of this list (the placeholder among them).
  for (int i = menu.ItemCount() - 1; i >= 0; --i) {
    int id = menu.ItemId(i);
    // The range covers at least one id, so the placeholder is found even for a list of size 0.
    // Going backwards keeps the remaining positions valid, and pos moves down for each item
    // removed in front of it.
    if (id >= firstCommand_ && id < firstCommand_ + std::max(GetSize(), 1)) {
      menu.RemoveItem(i);
      if (i < pos) --pos;
    }
  }
  if ((*this)[0].empty()) {
    menu.InsertItem(pos, firstCommand_, originalText_);
    menu.EnableItem(pos, false);
    return 0;
  }
  int used = 0;
  for (int i = 0; i < GetSize(); ++i) {
    if (names_[static_cast<size_t>(i)].empty()) break;
    menu.InsertItem(pos + used, firstCommand_ + i, MenuText(i));
    menu.EnableItem(pos + used, true);
    ++used;
  }
  return used;
}

// ---------------------------------------------------------------------------

RecentLists::RecentLists(cw::Profile& profile) : profile_(profile) {}

int RecentLists::CreateRecentFileList(int count) {
  // The old list goes without being written, so changes to it must be saved before this call.
  drawings_.reset();
  if (count > 0) {
    // Capped to the reserved command ids, so that no entry's id runs into another command's.
    int size = std::min(count, kRecentDrawingLast - kRecentDrawingFirst + 1);
    drawings_ = std::make_unique<RecentFileList>(kRecentDrawingFirst, "Recent File List", size);
    drawings_->ReadList(profile_);
  }
  return profile_.GetInt("Settings", "PreviewPages", 0);
}

void RecentLists::CreateApplicationLists() {
  templates_ =
      std::make_unique<RecentFileList>(kRecentTemplateFirst, "Template List", kAppListSize);
  parame_ = std::make_unique<RecentFileList>(kRecentParameFirst, "Parame List", kAppListSize);
  parts_ = std::make_unique<RecentFileList>(kRecentPartFirst, "Part List", kAppListSize);
  bats_ = std::make_unique<RecentFileList>(kRecentBatFirst, "Bat List", kAppListSize);
  for (RecentFileList* l : {templates_.get(), parame_.get(), parts_.get(), bats_.get()})
    l->ReadList(profile_);
}

void RecentLists::WriteTemplateList() {
  if (templates_) templates_->WriteList(profile_);
}

void RecentLists::WriteRecentFileList() { WriteListById(kRecentDrawingFirst); }

void RecentLists::WriteListById(int firstCommand) {
  if (RecentFileList* list = GetRecentListById(firstCommand)) list->WriteList(profile_);
}

RecentFileList* RecentLists::GetRecentListById(int firstCommand) {
  switch (firstCommand) {
    case kRecentTemplateFirst:
      return templates_.get();
    case kRecentParameFirst:
      return parame_.get();
    case kRecentPartFirst:
      return parts_.get();
    case kRecentBatFirst:
      return bats_.get();
    case kRecentDrawingFirst:
      return drawings_.get();
    default:
      return nullptr;
  }
}

// Makes the list and reads it from the profile on first request. The slot is taken only after a
// row matched, so an unknown key leaves nothing behind. The pointer is valid until
// FreeRecentLists.
RecentFileList* RecentLists::GetKeyedRecentList(int key) {
  for (const KeyedRecentRow& row : kKeyedRecentTable) {
    if (row.key != key) continue;
    auto& slot = keyed_[key];
    if (!slot) {
      slot = std::make_unique<RecentFileList>(row.firstCommand, row.section, kKeyedSize);
      slot->ReadList(profile_);
    }
    return slot.get();
  }
  return nullptr;
}

RecentFileList* RecentLists::RecentListPrepare(int key, const void* ownerWindow) {
  RecentFileList* list = GetKeyedRecentList(key);
  // A null window keeps the owner set earlier.
  if (ownerWindow) owner = ownerWindow;
  return list;
}

void RecentLists::RecentListAdd(int key, const std::string& path) {
  if (RecentFileList* list = GetKeyedRecentList(key)) list->Add(path);
}

// True means that the list has a newest entry, not that its folder exists.
bool RecentLists::GetRecentFolder(int key, std::string& folder) {
  RecentFileList* list = GetKeyedRecentList(key);
  if (!list || (*list)[0].empty()) return false;
  FsFolderOf((*list)[0], folder);
  return true;
}

int RecentLists::FillRecentMenu(int firstCommand, RecentMenu& popup) {
  RecentFileList* list = GetRecentListById(firstCommand);
  if (!list)
    for (const KeyedRecentRow& row : kKeyedRecentTable)
      if (row.firstCommand == firstCommand) list = GetKeyedRecentList(row.key);
  if (!list || (*list)[0].empty()) return 0;
  // The entries take the place of the list's items in this menu; a menu
  // without them (the menu above the list's own) is left alone.
  for (int pos = 0; pos < popup.ItemCount(); ++pos) {
    const int id = popup.ItemId(pos);
    if (id >= firstCommand && id < firstCommand + list->GetSize())
      return list->UpdateMenu(popup, pos);
  }
  return 0;
}

void RecentLists::UpdateRecentMenuItem(int firstCommand, RecentMenu& menu, int pos) {
  // One UpdateMenu call lays out the whole list, so the other positions have nothing to do.
  if (pos != 0 || pos >= menu.ItemCount()) return;
  RecentFileList* list = GetRecentListById(firstCommand);
  if (!list) {
    menu.EnableItem(pos, false);
    return;
  }
  list->UpdateMenu(menu, pos);
}

// Saves the drawing list and the keyed lists that were used. A keyed list requested later is read
// from the profile again.
void RecentLists::FreeRecentLists() {
  WriteRecentFileList();
  for (auto& [key, list] : keyed_)
    if (list) list->WriteList(profile_);
  keyed_.clear();
}

// Turns a command id into a list and an index. A keyed id may create its list here.
bool RecentLists::ResolveCommand(int command, RecentFileList*& list, int& index) {
  struct Range {
    int first;
    int count;
  };
  const Range app[] = {{kRecentDrawingFirst, 16},
                       {kRecentTemplateFirst, 8},
                       {kRecentParameFirst, 8},
                       {kRecentPartFirst, 8},
                       {kRecentBatFirst, 8}};
  for (const Range& r : app) {
    if (command >= r.first && command < r.first + r.count) {
      list = GetRecentListById(r.first);
      index = command - r.first;
      // The id block can be wider than the list: with four drawings kept, the id at first + 5 is
      // in the block but has no entry.
      return list && index < list->GetSize();
    }
  }
  for (const KeyedRecentRow& row : kKeyedRecentTable) {
    if (command >= row.firstCommand && command < row.firstCommand + kKeyedSize) {
      list = GetKeyedRecentList(row.key);
      index = command - row.firstCommand;
      return list != nullptr;
    }
  }
  return false;
}

bool RecentLists::IsEntryCommandEnabled(int command) {
  RecentFileList* list = nullptr;
  int index = 0;
  return ResolveCommand(command, list, index) && list && !(*list)[index].empty();
}

RecentIconKind GetRecentEntryIcon(RecentLists& lists, int command, int firstCommand) {
  RecentFileList* list = lists.GetRecentListById(firstCommand);
  if (!list)
    for (const KeyedRecentRow& row : kKeyedRecentTable)
      if (row.firstCommand == firstCommand) list = lists.GetKeyedRecentList(row.key);
  if (!list) return RecentIconKind::None;
  const std::string& path = (*list)[command - firstCommand];
  if (path.empty()) return RecentIconKind::None;
  // Network paths are told by their prefix before the disk is asked, as exists() could wait long
  // for a server that does not answer.
  if (path.rfind("//", 0) == 0 || path.rfind("\\\\", 0) == 0)
    return RecentIconKind::NetworkFileType;
  std::error_code ec;
  return std::filesystem::exists(path, ec) ? RecentIconKind::FileIcon : RecentIconKind::None;
}

}  // namespace tv
