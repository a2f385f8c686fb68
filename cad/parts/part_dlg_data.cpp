#include "cad/parts/part_dlg_data.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/geometry/num.h"
#include "common/geometry/numfmt.h"
#include "common/geometry/paper.h"

namespace tv {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kFolderHistoryMax = 10;

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string LowerExtension(const std::string& path) {
  return LowerAscii(fs::path(path).extension().string());
}

// A decimal number other than 0 (empty: *empty set, true).
bool FactorPart(const std::string& text, double* value, bool* empty) {
  const int n = NumCheckDecimal(text.c_str());
  if (n < 0) return false;
  *empty = n == 0;
  if (*empty) return true;
  *value = NumAtof(text.c_str());
  return *value != 0;
}

}  // namespace

const char* PartKindExtension(int kind) {
  switch (kind) {
    case 0:
      return ".pt";
    case 1:
      return ".jwk";
    case 2:
      return ".jws";
    default:
      return "";
  }
}

std::string PartKindLabel(int kind) {
  switch (kind) {
    case 0:
      return "Tevara部品ﾌｧｲﾙ(*.pt)";
    case 1:
      return "JWC図形ﾌｧｲﾙ(*.jwk)";
    case 2:
      return "Jww図形ﾌｧｲﾙ(*.jws)";
    default:
      return {};
  }
}

int PartKindOfPath(const std::string& path) {
  const std::string ext = LowerExtension(path);
  for (int kind : {2, 1, 0})
    if (ext == PartKindExtension(kind)) return kind;
  return -1;
}

bool PartCallAccept(const std::string& folder, const std::string& name, PartChoice* out) {
  if (name.empty()) return false;
  fs::path p(name);
  if (!p.is_absolute()) p = fs::path(folder) / p;
  p = p.lexically_normal();
  const int kind = PartKindOfPath(p.string());
  if (kind < 0) return false;
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) return false;
  out->path = p.string();
  out->title = p.stem().string();
  out->kind = kind;
  return true;
}

std::vector<std::string> PartListFiles(const std::string& folder, int kind) {
  std::vector<std::string> files;
  const std::string ext = PartKindExtension(kind);
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code e2;
    if (it->is_directory(e2)) continue;
    if (LowerExtension(name) != ext) continue;
    files.push_back(name);
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> PartListFolders(const std::string& folder) {
  std::vector<std::string> folders;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code e2;
    if (it->is_directory(e2)) folders.push_back(name);
  }
  std::sort(folders.begin(), folders.end());
  const fs::path p = fs::path(folder).lexically_normal();
  if (p.has_relative_path() && p != p.root_path()) folders.insert(folders.begin(), "..");
  return folders;
}

int PartFindPrefix(const std::vector<std::string>& entries, const std::string& typed) {
  if (typed.empty()) return -1;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].compare(0, typed.size(), typed) == 0) return static_cast<int>(i);
  return -1;
}

std::string PartCommentLine(double scale, const std::string& comment) {
  char buf[64];
  NumFormatScale(scale, buf, sizeof buf);
  return std::string(buf) + "  " + comment;
}

std::string PartFirstExistingFolder(const std::vector<std::string>& history) {
  std::error_code ec;
  for (const std::string& f : history)
    if (!f.empty() && fs::is_directory(f, ec)) return f;
  if (const char* home = std::getenv("HOME"); home && *home && fs::is_directory(home, ec))
    return home;
  return "/";
}

void PartFolderToFront(std::vector<std::string>& history, const std::string& folder) {
  if (folder.empty()) return;
  history.erase(std::remove(history.begin(), history.end(), folder), history.end());
  history.insert(history.begin(), folder);
  if (history.size() > kFolderHistoryMax) history.resize(kFolderHistoryMax);
}

bool PartSaveNameAccepted(const std::string& path) {
  return !fs::path(path).stem().empty() && LowerExtension(path) == ".pt";
}

std::string PartAngleText(double angle) { return NumToStringG(angle); }

std::string PartFactorText(double x, double y, bool yFirst) {
  return yFirst ? NumToStringG(y) + "," + NumToStringG(x) : NumToStringG(x) + "," + NumToStringG(y);
}

bool PartParseFactorText(const std::string& text, bool yFirst, double oldX, double oldY, double* x,
                         double* y) {
  std::string first = text, second;
  bool comma = false;
  const std::size_t c = text.find(',');
  const std::size_t dots = text.find("..");
  std::size_t cut = std::string::npos, skip = 0;
  if (c != std::string::npos && (dots == std::string::npos || c < dots)) {
    cut = c;
    skip = 1;
  } else if (dots != std::string::npos) {
    cut = dots;
    skip = 2;
  }
  if (cut != std::string::npos) {
    comma = true;
    first = text.substr(0, cut);
    second = text.substr(cut + skip);
    if (!second.empty() && second[0] == ' ') second.erase(0, 1);
  }
  // Without a comma the one number is X, and Y follows it, in either order.
  if (yFirst && comma) std::swap(first, second);
  double nx = oldX, ny = oldY;
  bool xEmpty = false, yEmpty = false;
  if (!FactorPart(first, &nx, &xEmpty)) return false;
  if (xEmpty) nx = oldX;
  if (!FactorPart(second, &ny, &yEmpty)) return false;
  if (yEmpty) ny = comma ? oldY : nx;
  *x = nx;
  *y = ny;
  return true;
}

bool PartParseAngleText(const std::string& text, double* angle) {
  return NumParseAngleSigned360(text.c_str(), angle) == 1;
}

CPartDlgData PartDlgInit(const PartPlacementValues& v, bool yFirst) {
  CPartDlgData d;
  d.asGroup = v.asGroup;
  d.original = v.refPosition < 0 || v.refPosition > 8;
  d.position = d.original ? -1 : v.refPosition;
  d.layerIndex = v.layerMode < 0 ? -1 : v.layerMode;
  d.angleText = PartAngleText(v.angle);
  d.factorText = PartFactorText(v.xFactor, v.yFactor, yFirst);
  return d;
}

void PartDlgSetOriginal(CPartDlgData& d, bool on) {
  d.original = on;
  d.position = on ? -1 : 4;
}

void PartDlgSetPosition(CPartDlgData& d, int position) {
  if (position < 0 || position > 8) return;
  d.position = position;
  d.original = false;
}

bool PartDlgAccept(CPartDlgData& d, bool yFirst, PartPlacementValues* v) {
  d.failedField = 0;
  double angle = 0;
  if (!PartParseAngleText(d.angleText, &angle)) {
    d.failedField = 1;
    return false;
  }
  double x = v->xFactor, y = v->yFactor;
  if (!PartParseFactorText(d.factorText, yFirst, v->xFactor, v->yFactor, &x, &y)) {
    d.failedField = 2;
    return false;
  }
  v->refPosition = d.original || d.position < 0 ? -1 : d.position;
  v->asGroup = d.asGroup;
  v->angle = angle;
  v->layerMode = d.layerIndex;
  v->yFactor = y;
  v->xFactor = x;
  return true;
}

}  // namespace tv
