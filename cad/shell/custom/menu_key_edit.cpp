/*
 * Holds the logic of the command chooser, the user menu page and the key assignment page. Chooser
 * commands are gathered from resource menus, and a kind's position in ChooserKindMenus is what
 * menu entries store to find their image. The user menu is a fixed table filled from the top
 * without gaps; an empty caption would end it, so adding and renaming avoid one and deleting
 * closes the hole. Two key tables, plain and shifted, hold a command for each key index, with 0
 * for a free key.
 */
#include "cad/shell/custom/menu_key_edit.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "cad/res/res.h"
#include "platform/cp932.h"
#include "platform/mbcs.h"

namespace tv::custom {
namespace {

constexpr std::size_t kCaptionMax = 80;  // what the settings file keeps of a caption
constexpr std::size_t kKeyTextMax = 127;

// A kind's commands hang under the first item of its menu. Null covers a missing menu, an empty
// one and one that starts with something else.
const res::MenuItem* FirstPopup(unsigned menu) {
  const res::Menu* m = res::FindMenu(menu);
  if (!m || m->items.empty() || m->items.front().kind != res::MenuItemKind::Popup)
    return nullptr;
  return &m->items.front();
}

// Walks nested popups depth first, so the commands come out in menu order. Popup titles,
// separators and items with id 0 are left out.
void CollectCommands(std::span<const res::MenuItem> items, std::vector<ChooserCommand>& out) {
  for (const auto& it : items) {
    if (it.kind == res::MenuItemKind::Popup)
      CollectCommands(res::Children(it), out);
    else if (it.kind == res::MenuItemKind::Item && it.id != 0)
      out.push_back({it.id, std::string(it.text)});
  }
}

// A negative number would become a huge index, so callers check the range first.
std::size_t Idx(int i) { return static_cast<std::size_t>(i); }

}  // namespace

// ---- command chooser ---------------------------------------------------------------------

int SubmenuKindPosition() { return static_cast<int>(res::ChooserKindMenus().size()) - 1; }

std::vector<ChooserKind> ChooserKinds(bool withSubmenu) {
  std::vector<ChooserKind> out;
  const auto kinds = res::ChooserKindMenus();
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    if (!withSubmenu && static_cast<int>(i) == SubmenuKindPosition()) continue;
    const res::Menu* m = res::FindMenu(kinds[i]);
    // The position in the full list is stored, not the row in this result, because ChooserCommands
    // expects it. A kind whose menu is not found still gets a row, with an empty name.
    out.push_back({static_cast<int>(i), kinds[i], m ? std::string(m->name) : std::string()});
  }
  return out;
}

std::vector<ChooserCommand> ChooserCommands(int kindPosition) {
  std::vector<ChooserCommand> out;
  const auto kinds = res::ChooserKindMenus();
  if (kindPosition < 0 || Idx(kindPosition) >= kinds.size()) return out;
  if (const res::MenuItem* pop = FirstPopup(kinds[Idx(kindPosition)]))
    CollectCommands(res::Children(*pop), out);
  return out;
}

std::string CommandDescription(unsigned id) {
  return std::string(res::StringStatusPart(res::String(id)));
}

int ChooserKindOf(int command) {
  // The first kind that contains the command wins; -1 means none does. Each kind's list is built
  // anew on every call.
  if (command <= 0) return -1;
  const int n = static_cast<int>(res::ChooserKindMenus().size());
  for (int k = 0; k < n; ++k) {
    for (const auto& c : ChooserCommands(k))
      if (c.id == static_cast<unsigned>(command)) return k;
  }
  return -1;
}

// ---- user menu page ----------------------------------------------------------------------

int UserMenuImage(const UserMenuItem& e) {
  // Images 0 to 2 mark the special entries, 3 an entry without a usable kind, and the kinds follow
  // from 4, so kind 5 shows image 9.
  if (e.command == kCmdSubmenuStart) return 0;
  if (e.command == kCmdSubmenuEnd) return 1;
  if (e.command == kCmdMenuSeparator) return 2;
  if (e.kind < 0 || e.kind >= kKindImages) return 3;
  return 4 + e.kind;
}

AddResult AddUserMenuEntry(UserMenuTable& t, const std::string& captionCp932, int command,
                           int kindPosition, int* row) {
  if (command <= 0) return AddResult::NoCommand;
  const int used = UserMenuCount(t);
  if (used >= kUserMenuEntries) return AddResult::Full;
  const bool submenu = command == kCmdSubmenuStart;
  // The start and end marks take two rows, and the third leaves room for an entry. With only two
  // rows free the submenu is refused, although the pair itself would fit.
  if (submenu && kUserMenuEntries - used < 3) return AddResult::NoRoomForSubmenu;
  std::string caption = cw::MbTruncate(captionCp932, kCaptionMax);
  // An empty caption falls back to the command's menu text and then to its number, such as
  // "33105".
  if (caption.empty()) caption = std::string(CmdMenuTextCp932(static_cast<unsigned>(command)));
  if (caption.empty()) caption = std::to_string(command);  // an entry never ends the list
  const int kind = kindPosition >= 0 && kindPosition < kKindImages ? kindPosition : -1;
  // New entries go after the last used row, so one meant for a submenu lands behind its end mark
  // and has to be moved up into it.
  t[Idx(used)] = {std::move(caption), command, kind};
  if (submenu)
    t[Idx(used + 1)] = {cw::Utf8ToCp932("【ｻﾌﾞﾒﾆｭｰ終り】"), kCmdSubmenuEnd, -1};
  if (row) *row = used;
  return AddResult::Added;
}

namespace {
// Closes the gap by moving the later rows up one, then empties the last slot so that it does not
// repeat the row before it.
void RemoveAt(UserMenuTable& t, int row) {
  for (int i = row; i + 1 < kUserMenuEntries; ++i) t[Idx(i)] = std::move(t[Idx(i + 1)]);
  t[Idx(kUserMenuEntries - 1)] = UserMenuItem{};
}
}  // namespace

int DeleteUserMenuEntry(UserMenuTable& t, int row) {
  const int used = UserMenuCount(t);
  // Nothing is deleted for a row outside the list; the nearest valid row is returned for the
  // selection, or -1 if the table is empty.
  if (row < 0 || row >= used) return used > 0 ? std::min(std::max(row, 0), used - 1) : -1;
  const int command = t[Idx(row)].command;
  int partner = -1;
  // The marks of a submenu go together, while the entries between them stay. With a start at row 2
  // and its end at row 5, old rows 3 and 4 become rows 2 and 3.
  if (command == kCmdSubmenuStart) {
    for (int i = row + 1; i < used; ++i)
      if (t[Idx(i)].command == kCmdSubmenuEnd) {
        partner = i;
        break;
      }
  } else if (command == kCmdSubmenuEnd) {
    for (int i = row - 1; i >= 0; --i)
      if (t[Idx(i)].command == kCmdSubmenuStart) {
        partner = i;
        break;
      }
  }
  // The later one first, so that the earlier index stays right.
  RemoveAt(t, std::max(row, partner));
  if (partner >= 0) RemoveAt(t, std::min(row, partner));
  const int left = UserMenuCount(t);
  if (left == 0) return -1;
  // The selection keeps its row number, or moves to the last row if the list has become shorter
  // than that.
  return std::min(row, left - 1);
}

void RenameUserMenuEntry(UserMenuTable& t, int row, const std::string& textCp932) {
  if (row < 0 || row >= UserMenuCount(t)) return;
  UserMenuItem& e = t[Idx(row)];
  std::string caption = cw::MbTruncate(textCp932, kCaptionMax);
  if (caption.empty()) caption = std::string(CmdMenuTextCp932(static_cast<unsigned>(e.command)));
  if (caption.empty()) return;  // nothing to show: keep the caption rather than end the list
  e.caption = std::move(caption);
}

bool CanMoveUserMenuEntry(const UserMenuTable& t, int row, bool up) {
  const int used = UserMenuCount(t);
  if (row < 0 || row >= used) return false;
  const int c = t[Idx(row)].command;
  // Marks can't be moved themselves, but an ordinary entry may swap places with one and so enter
  // or leave a submenu. Since two marks never swap, their order is kept.
  if (c == kCmdSubmenuStart || c == kCmdSubmenuEnd) return false;
  return up ? row > 0 : row + 1 < used;
}

int MoveUserMenuEntry(UserMenuTable& t, int row, bool up) {
  // A refused move returns the row unchanged, so the result can be used as the new selection
  // either way.
  if (!CanMoveUserMenuEntry(t, row, up)) return row;
  const int other = up ? row - 1 : row + 1;
  std::swap(t[Idx(row)], t[Idx(other)]);
  return other;
}

std::string UserMenuCommandText(const UserMenuItem& e) {
  return std::string(CmdMenuText(static_cast<unsigned>(e.command)));
}

// ---- key tables --------------------------------------------------------------------------

std::optional<int> KeyIndexOfChar(char c) {
  // Digits take 0 to 9 and letters follow from 10 without regard to case, so both 'c' and 'C' give
  // 12.
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return 10 + (c - 'A');
  if (c >= 'a' && c <= 'z') return 10 + (c - 'a');
  return std::nullopt;
}

char KeyCharOfIndex(int index) {
  // The reverse of KeyIndexOfChar, giving capitals only: 12 gives 'C'. An index outside the table
  // gives '\0'.
  if (index >= 0 && index <= 9) return static_cast<char>('0' + index);
  if (index >= 10 && index < kUserKeys) return static_cast<char>('A' + index - 10);
  return '\0';
}

std::vector<KeyRow> KeyRows(const KeyTable& plain, const KeyTable& shift) {
  std::vector<KeyRow> rows;
  for (int s = 0; s < 2; ++s) {
    const KeyTable& t = s ? shift : plain;
    for (int i = 0; i < kUserKeys; ++i) {
      const int cmd = t[Idx(i)];
      if (cmd == 0) continue;
      KeyRow r;
      r.key = (s ? "Shift + " : "") + std::string(1, KeyCharOfIndex(i));
      // Shortened before the conversion, so the limit applies to the CP932 text and not to the
      // UTF-8 result.
      r.command = cw::Cp932ToUtf8(
          cw::MbTruncate(CmdMenuTextCp932(static_cast<unsigned>(cmd)), kKeyTextMax));
      // Index and table are packed into one number: 'C' is 12 in the plain table and 112 in the
      // shifted one. UnassignKeyRow takes it apart again.
      r.data = i + (s ? 100 : 0);
      r.commandId = cmd;
      rows.push_back(std::move(r));
    }
  }
  return rows;
}

int LastRowOfCommand(const std::vector<KeyRow>& rows, int command) {
  // Row 0 is also the answer when no row has the command. Of several matches the last wins, so a
  // shifted key comes before a plain one.
  int found = 0;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].commandId == command) found = static_cast<int>(i);
  return found;
}

bool AssignKey(KeyTable& plain, KeyTable& shift, char key, bool withShift, int command) {
  // A character that is neither digit nor letter changes nothing. Otherwise the key's earlier
  // command is overwritten, and other keys with the same command keep it.
  const auto idx = KeyIndexOfChar(key);
  if (!idx) return false;
  (withShift ? shift : plain)[Idx(*idx)] = command;
  return true;
}

void UnassignKeyRow(KeyTable& plain, KeyTable& shift, int data) {
  KeyTable& t = data > 99 ? shift : plain;
  // Data 112 clears index 12 of the shifted table, data 12 the same index of the plain one;
  // numbers outside the table are ignored.
  const int i = data > 99 ? data - 100 : data;
  if (i >= 0 && i < kUserKeys) t[Idx(i)] = 0;
}

int AssignedCommand(const KeyTable& plain, const KeyTable& shift, const std::string& keyText,
                    bool withShift) {
  if (keyText.empty()) return 0;
  // Only the first character of the text counts. The result 0 stands both for a free key and for a
  // text that names no key.
  const auto idx = KeyIndexOfChar(keyText.front());
  if (!idx) return 0;
  return (withShift ? shift : plain)[Idx(*idx)];
}

}  // namespace tv::custom
