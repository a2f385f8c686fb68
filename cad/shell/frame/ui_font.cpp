#include "cad/shell/frame/ui_font.h"

#include <QFontDatabase>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstring>
#include <map>

#include "cad/shell/frame/ui_globals.h"
#include "platform/cp932.h"

namespace tv {

bool GdiFontFamilyExists(std::string_view face) {
  const QString name = QString::fromUtf8(face.data(), static_cast<qsizetype>(face.size()));
  // The family must be able to show Japanese text.  The writing systems are
  // looked up by the name as it is, at once; the family test passes the name
  // through fontconfig's substitution rules (about a million instructions a
  // name), so it is asked only about a name the first test found.
  if (!QFontDatabase::writingSystems(name).contains(QFontDatabase::Japanese)) return false;
  return QFontDatabase::hasFamily(name);
}

UiFontChoice ChooseUiFontFaces(const std::function<bool(std::string_view)>& exists,
                               const std::string& generalFallback,
                               const std::string& fixedFallback) {
  UiFontChoice c;
  if (exists("MeiryoKe_UIGothic")) {
    c.dialogFace = "MeiryoKe_UIGothic";
    if (exists("MeiryoKe_Gothic")) c.listFace = "MeiryoKe_Gothic";
  }
  if (c.dialogFace.empty()) {
    for (const char* f : {"IPAGothic", "IPAPGothic", "Noto Sans CJK JP"}) {
      if (exists(f)) {
        c.dialogFace = f;
        break;
      }
    }
  }
  if (c.listFace.empty()) {
    for (const char* f : {"IPAGothic", "Noto Sans Mono CJK JP"}) {
      if (exists(f)) {
        c.listFace = f;
        break;
      }
    }
  }
  if (c.dialogFace.empty()) c.dialogFace = generalFallback;
  if (c.listFace.empty()) c.listFace = fixedFallback;
  return c;
}

void ChooseUiFonts() {
  // A face asked about twice (the dialog's and the list's) is looked up once.
  std::map<std::string, bool, std::less<>> known;
  UiFontChoice c = ChooseUiFontFaces(
      [&known](std::string_view f) {
        auto at = known.find(f);
        if (at == known.end()) at = known.emplace(std::string(f), GdiFontFamilyExists(f)).first;
        return at->second;
      },
      QFontDatabase::systemFont(QFontDatabase::GeneralFont).family().toStdString(),
      QFontDatabase::systemFont(QFontDatabase::FixedFont).family().toStdString());
  g_UiFontFace = c.dialogFace;
  g_ListFontFace = c.listFace;
}

namespace {
void SetFace(LOGFONTA* font, const std::string& faceCp932) {
  std::size_t n = std::min(faceCp932.size(), sizeof(font->lfFaceName) - 1);
  std::memcpy(font->lfFaceName, faceCp932.data(), n);
  font->lfFaceName[n] = '\0';
}
}  // namespace

void GdiInitUiLogFont(LOGFONTA* font, int height, int weight) {
  *font = LOGFONTA{};
  font->lfHeight = height;
  font->lfWeight = weight;
  font->lfCharSet = 128;
  SetFace(font, cw::Utf8ToCp932(g_ListFontFace));
}

void GdiInitArialLogFont(LOGFONTA* font, int height, int weight) {
  *font = LOGFONTA{};
  font->lfHeight = height;
  font->lfWeight = weight;
  font->lfPitchAndFamily = 0x20;
  SetFace(font, "Arial");
}

std::uint32_t ColorLighten(std::uint32_t color, int amount) {
  auto ch = [&](int shift) {
    int v = static_cast<int>((color >> shift) & 0xFF) + amount;
    return static_cast<std::uint32_t>(std::clamp(v, 0, 255)) << shift;
  };
  return ch(0) | ch(8) | ch(16);
}

}  // namespace tv
