#include "browser/core/ext_apps.h"

#include <strings.h>

#include "browser/core/file_set.h"
#include "platform/profile.h"

namespace lm {
namespace {
const char* const kSection = "Application";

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
    if (a.empty()) break;
    tagEXTAPP app;
    const auto space = a.rfind(' ');
    app.ext = Lower(space == std::string::npos ? a : a.substr(0, space));
    app.passLong = space == std::string::npos ? 1 : (a.substr(space + 1) == "0" ? 0 : 1);
    app.program = p.GetString(kSection, "Item#" + std::to_string(k) + "B", "");
    apps.push_back(std::move(app));
  }
  return apps;
}

void SaveApplications(const std::vector<tagEXTAPP>& apps, int oldCount, cw::Profile& p) {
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
  for (int i = static_cast<int>(apps.size()) - 1; i >= 0; --i)
    if (strcasecmp(apps[static_cast<size_t>(i)].ext.c_str(), ext.c_str()) == 0) return i;
  return -1;
}

int CheckApplication(const std::vector<tagEXTAPP>& apps, const std::string& ext, const std::string& program,
                     bool addMode) {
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
    const int i = FindApplication(apps, FsExtensionNoDotLower(*it));
    if (i < 0) {
      if (unmatched) *unmatched = true;
      continue;
    }
    out.push_back({apps[static_cast<size_t>(i)].program, {*it}});
  }
  return out;
}

}  // namespace lm
