/*
 * Keeps the user's table that binds file extensions to programs, turns selected files into program
 * starts, and adapts a file's context menu to the drawing programs found. LoadApplications and
 * SaveApplications move the table between memory and numbered profile keys, and they rely on those
 * numbers having no gaps. FindApplication is the shared lookup behind both the entry check and
 * StartApplications. Nothing here launches a program: the functions return lists of starts or edit
 * a list of menu ids, and keep no state between calls.
 */
#include "browser/core/ext_apps.h"

#include <strings.h>

#include <algorithm>

#include "browser/core/file_set.h"
#include "platform/profile.h"

namespace lm {
namespace {
const char* const kSection = "Application";

// Folds ASCII letters alone, so the bytes of multi-byte characters in UTF-8 text stay as they are.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}
}  // namespace

std::vector<tagEXTAPP> LoadApplications(const cw::Profile& p) {
  std::vector<tagEXTAPP> apps;
  for (int k = 0;; ++k) {
    const std::string a = p.GetString(kSection, "Item#" + std::to_string(k) + "A", "");
    // The first missing or empty "A" value ends the list, so an entry behind a gap in the
    // numbering is not loaded. SaveApplications therefore numbers from 0 without holes.
    if (a.empty()) break;
    tagEXTAPP app;
    const auto space = a.rfind(' ');
    // The split is at the last space: "dwg 0" gives extension "dwg" and passLong 0. Without a
    // space the whole value is the extension and passLong is 1, as it is for any flag other than
    // "0".
    app.ext = Lower(space == std::string::npos ? a : a.substr(0, space));
    app.passLong = space == std::string::npos ? 1 : (a.substr(space + 1) == "0" ? 0 : 1);
    app.program = p.GetString(kSection, "Item#" + std::to_string(k) + "B", "");
    apps.push_back(std::move(app));
  }
  return apps;
}

void SaveApplications(const std::vector<tagEXTAPP>& apps, int oldCount, cw::Profile& p) {
  // Clears the tail that a shortened list leaves behind: with oldCount 5 and 3 entries, the
  // indexes 4 and 3 go. Without this, the next load would bring the removed entries back. The size
  // is cast to int because k is signed and starts at -1 when oldCount is 0.
  for (int k = oldCount - 1; k >= static_cast<int>(apps.size()); --k) {
    p.DeleteKey(kSection, "Item#" + std::to_string(k) + "A");
    p.DeleteKey(kSection, "Item#" + std::to_string(k) + "B");
  }
  for (std::size_t k = 0; k < apps.size(); ++k) {
    p.WriteString(kSection, "Item#" + std::to_string(k) + "A", apps[k].ext + " " + std::to_string(apps[k].passLong));
    p.WriteString(kSection, "Item#" + std::to_string(k) + "B", apps[k].program);
  }
}

int FindApplication(const std::vector<tagEXTAPP>& apps, const std::string& ext) {
  // Scans from the end so that a later definition of the same extension wins over an earlier one.
  for (int i = static_cast<int>(apps.size()) - 1; i >= 0; --i)
    if (strcasecmp(apps[static_cast<size_t>(i)].ext.c_str(), ext.c_str()) == 0) return i;
  return -1;
}

int CheckApplication(const std::vector<tagEXTAPP>& apps, const std::string& ext, const std::string& program,
                     bool addMode) {
  // The extension is tested in add mode only; when an entry is edited, its extension would be
  // found in the table and refused as a duplicate.
  if (addMode) {
    if (ext.empty()) return 162;
    if (FindApplication(apps, ext) >= 0) return 163;
  }
  if (program.empty()) return 164;
  return 0;
}

std::vector<ProgramStart> OpenSelectedIn(const std::string& program, const std::vector<std::string>& selected) {
  std::vector<ProgramStart> out;
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) out.push_back({program, {*it}});
  return out;
}

std::vector<ProgramStart> StartApplications(const std::vector<tagEXTAPP>& apps,
                                            const std::vector<std::string>& selected, bool* unmatched) {
  std::vector<ProgramStart> out;
  if (unmatched) *unmatched = false;
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    // The lookup takes the extension without its dot, the form the table stores. A file without a
    // match is passed over, and the remaining files still get their starts.
    const int i = FindApplication(apps, FsExtensionNoDotLower(*it));
    if (i < 0) {
      if (unmatched) *unmatched = true;
      continue;
    }
    out.push_back({apps[static_cast<size_t>(i)].program, {*it}});
  }
  return out;
}

namespace {

void DeleteItem(std::vector<int>& menu, int id) {
  // Removes the first match and returns at once, since erasing invalidates the iterator the loop
  // runs on.
  for (auto it = menu.begin(); it != menu.end(); ++it)
    if (*it == id) {
      menu.erase(it);
      return;
    }
}

// Before the item of id; at the end when the menu does not hold it.
void InsertBefore(std::vector<int>& menu, int before, int id) {
  auto it = menu.begin();
  while (it != menu.end() && *it != before) ++it;
  menu.insert(it, id);
}

std::string NoDot(std::string e) {
  if (!e.empty() && e[0] == '.') e.erase(0, 1);
  return e;
}

}  // namespace

void AddOpenInMenuItems(std::vector<int>& menu, const OpenInMenuState& st, const std::string& name) {
  using namespace openin;
  const std::vector<tabEXTKIND> none;
  const std::vector<tabEXTKIND>& rows = st.types ? *st.types : none;
  // Gives a null pointer for a row index outside the table, so a missing or short type table
  // simply leaves cadOpens false.
  auto row = [&rows](int i) -> const tabEXTKIND* {
    return i >= 0 && i < static_cast<int>(rows.size()) ? &rows[static_cast<std::size_t>(i)] : nullptr;
  };
  std::string ext;
  bool cadOpens = false;
  if (st.typeRow >= 0 && st.typeRow < st.typeRows) {
    // A single type: its extension, whatever the name.
    if (const tabEXTKIND* r = row(st.typeRow)) {
      ext = NoDot(r->ext);
      cadOpens = r->cadOpens != 0;
    }
  } else {
    // The name's own extension (as written: "A.DXF" gives "DXF").
    const std::size_t dot = name.rfind('.');
    const std::size_t slash = name.rfind('/');
    // A leading dot does not start an extension: in "/a/.dxf" the dot directly follows the slash,
    // so hasExt is false, while "/a/b.dxf" passes.
    const bool hasExt = dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1);
    if (st.selCount == 1 && hasExt) {
      ext = name.substr(dot + 1);
      // The comparison respects case, so "DXF" finds no ".dxf" row and is handled by the last
      // branch below.
      for (int i = 0; i < st.typeRows; ++i)
        if (const tabEXTKIND* r = row(i); r && NoDot(r->ext) == ext) {
          cadOpens = r->cadOpens != 0;
          break;
        }
    } else if (const tabEXTKIND* r = row(st.typeRow)) {
      // With several files or no extension, ext stays empty and the filter's own row decides
      // whether the drawing program is offered.
      cadOpens = r->cadOpens != 0;
    }
  }
  // Successive inserts before the same item keep their call order, so the entries appear in the
  // order of these statements. The program that owns the type replaces the general open entry; the
  // others are added beside it.
  if (ext == "tvd") {
    if (st.cadKnown) {
      DeleteItem(menu, kOpenWithApp);
      InsertBefore(menu, kStartApp, kTevaraEnter);
    }
    if (st.quonzKnown) InsertBefore(menu, kStartApp, kQuonz);
    if (st.wistanKnown) InsertBefore(menu, kStartApp, kWistan);
  } else if (ext == "qnz") {
    if (st.quonzKnown) {
      DeleteItem(menu, kOpenWithApp);
      InsertBefore(menu, kStartApp, kQuonzEnter);
    }
    if (st.cadKnown) InsertBefore(menu, kStartApp, kTevara);
  } else if (ext == "wsn") {
    if (st.wistanKnown) {
      DeleteItem(menu, kOpenWithApp);
      InsertBefore(menu, kStartApp, kWistanEnter);
    }
  } else if (ext == "jww" || ext == "jwc") {
    if (st.cadKnown) InsertBefore(menu, kOpenWithApp, kTevara);
    if (st.wistanKnown) InsertBefore(menu, kOpenWithApp, kWistan);
    if (!st.openWithApp) DeleteItem(menu, kOpenWithApp);
  } else if (ext == "sfc" || ext == "p21" || ext == "dwg" || ext == "dxf") {
    if (cadOpens && st.cadKnown) InsertBefore(menu, kOpenWithApp, kTevara);
    if (!st.openWithApp) DeleteItem(menu, kOpenWithApp);
  } else {
    // The entry goes to the third position, or to the end of a shorter menu; the minimum keeps the
    // iterator within the list.
    if (cadOpens && st.cadKnown) menu.insert(menu.begin() + std::min<std::size_t>(2, menu.size()), kTevara);
    if (!st.openWithApp) DeleteItem(menu, kOpenWithApp);
  }
}

}  // namespace lm
