/*
 * Loads and saves the user menus and key tables as an INI shortcut file. Both directions go
 * through the same section-name arrays, plain at index 0 and Shift at 1, and through EntryKey, so
 * the two sides agree on where a value lives. The reader makes its checks before it touches a
 * table, and a failed read therefore changes nothing. A null table pointer means "skip" when
 * reading but "write empty entries" when writing.
 */
#include "cad/shell/custom/menu_key_sct.h"

#include <cctype>
#include <charconv>
#include <system_error>

#include "platform/ini_file.h"
#include "platform/mbcs.h"

namespace tv::custom {
namespace {

constexpr const char* kMenuSections[2] = {"Menu", "ShiftMenu"};
constexpr const char* kKeySections[2] = {"Key", "ShiftKey"};
constexpr std::size_t kValueMax = 127;

std::string EntryKey(int i) { return "#" + std::to_string(i); }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// "%d %s": the leading integer (blanks before it skipped) and the first word after it.
void ScanMenuValue(std::string_view v, int& command, std::string& caption) {
  caption.clear();
  command = 0;
  std::size_t p = 0;
  while (p < v.size() && IsBlank(v[p])) ++p;
  // from_chars accepts a minus but no plus, so a plus is stepped over by hand: "+12 abc" gives 12
  // and "abc".
  const char* first = v.data() + p;
  if (p < v.size() && v[p] == '+') ++first;
  int value = 0;
  auto [end, ec] = std::from_chars(first, v.data() + v.size(), value);
  // No digits or an int overflow leaves what was set at the top: command 0 and an empty caption.
  if (ec != std::errc()) return;
  command = value;
  p = static_cast<std::size_t>(end - v.data());
  while (p < v.size() && IsBlank(v[p])) ++p;
  std::size_t e = p;
  while (e < v.size() && !IsBlank(v[e])) ++e;
  caption = cw::MbTruncate(v.substr(p, e - p), kValueMax);
}

// The number half of ScanMenuValue; text after the digits is ignored, and a value that does not
// parse counts as 0, an unassigned key.
int ScanInt(std::string_view v) {
  std::size_t p = 0;
  while (p < v.size() && IsBlank(v[p])) ++p;
  const char* first = v.data() + p;
  if (p < v.size() && v[p] == '+') ++first;
  int value = 0;
  auto [end, ec] = std::from_chars(first, v.data() + v.size(), value);
  return ec == std::errc() ? value : 0;
}

}  // namespace

ShortcutTables ShortcutTablesOf(AppSettings& s) {
  return {&s.menus.Menu, &s.menus.MenuShift, &s.menus.Key, &s.menus.ShiftKey};
}

bool ReadShortcutFile(const std::filesystem::path& file, const ShortcutTables& t,
                      std::string* error) {
  auto fail = [&](const std::string& msg) {
    if (error) *error = msg;
    return false;
  };
  const std::string name = file.filename().string();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec))
    return fail("ショートカット ファイルが見つかりません: " + name);
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) return fail("ショートカット ファイルを読めません: " + name);
  if (size > kShortcutFileMax)
    return fail("ショートカット ファイルが大きすぎます: " + name);
  cw::IniDocument ini(cw::IniFlavor::Private);
  if (!ini.Load(file)) return fail("ショートカット ファイルを読めません: " + name);
  // One of the four sections is enough; the tables of absent sections are then emptied, not kept.
  bool any = false;
  for (const char* s : kMenuSections) any = any || ini.HasSection(s);
  for (const char* s : kKeySections) any = any || ini.HasSection(s);
  if (!any) return fail("ショートカット ファイルではありません: " + name);

  UserMenuTable* menus[2] = {t.menu, t.shiftMenu};
  for (int m = 0; m < 2; ++m) {
    if (!menus[m]) continue;
    for (int i = 0; i < kUserMenuEntries; ++i) {
      UserMenuItem& e = (*menus[m])[static_cast<std::size_t>(i)];
      // The limit applies to the whole value, so the number and the blank use up part of the 127.
      // The "0" for a missing key scans to command 0 without a caption.
      const std::string v = cw::MbTruncate(ini.Get(kMenuSections[m], EntryKey(i)).value_or("0"),
                                           kValueMax);
      int command = 0;
      // The caption goes straight into the entry, but the command goes into a local, because the
      // entry's old command is still needed for the comparison below.
      ScanMenuValue(v, command, e.caption);
      // The kind belongs to the command: keep it only while the command stays.
      if (command != e.command) e.kind = -1;
      e.command = command;
    }
  }
  KeyTable* keys[2] = {t.keys, t.shiftKeys};
  for (int k = 0; k < 2; ++k) {
    if (!keys[k]) continue;
    for (int i = 0; i < kUserKeys; ++i) {
      const auto v = ini.Get(kKeySections[k], EntryKey(i));
      (*keys[k])[static_cast<std::size_t>(i)] = v ? ScanInt(*v) : 0;
    }
  }
  return true;
}

bool WriteShortcutFile(const std::filesystem::path& file, const ShortcutTables& t,
                       std::string* error) {
  cw::IniDocument ini(cw::IniFlavor::Private);
  // Lines of other sections in an existing file stay as they were.
  if (!ini.Load(file)) ini = cw::IniDocument(cw::IniFlavor::Private);
  const UserMenuTable* menus[2] = {t.menu, t.shiftMenu};
  for (int m = 0; m < 2; ++m) {
    for (int i = 0; i < kUserMenuEntries; ++i) {
      // Works on a copy, so a null table can stand in as default entries and the written file has
      // all its keys.
      const UserMenuItem e = menus[m] ? (*menus[m])[static_cast<std::size_t>(i)] : UserMenuItem{};
      ini.Set(kMenuSections[m], EntryKey(i), std::to_string(e.command) + " " + e.caption);
    }
  }
  const KeyTable* keys[2] = {t.keys, t.shiftKeys};
  for (int k = 0; k < 2; ++k) {
    for (int i = 0; i < kUserKeys; ++i)
      ini.Set(kKeySections[k], EntryKey(i),
              std::to_string(keys[k] ? (*keys[k])[static_cast<std::size_t>(i)] : 0));
  }
  if (!ini.Save(file)) {
    if (error) *error = "ショートカット ファイルに書き込めません: " + file.filename().string();
    return false;
  }
  return true;
}

}  // namespace tv::custom
