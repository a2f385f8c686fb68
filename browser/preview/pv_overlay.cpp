// The checking tool's overlays (".qnz") and the coating tool's estimates
// (".wsn"): the named base drawing, then what the file itself carries.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "browser/preview/pv_byte_reader.h"
#include "browser/preview/pv_load.h"
#include "browser/preview/pv_marks.h"
#include "browser/preview/pv_plain_file.h"
#include "browser/preview/pv_readers.h"

namespace lm {

namespace {

// Gives an empty vector and *ok false when the file is not plain, is over the size limit or cannot
// be read whole.
std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path, bool* ok) {
  std::string bytes;
  *ok = PvReadFile(path, &bytes);
  if (!*ok) return {};
  return {bytes.begin(), bytes.end()};
}

// Consumes n bytes whether or not they match. n is the width of the stored field and may exceed
// the text: the 18 characters of the Wistan mark sit in 19 bytes, so the field is cut at its NUL
// before comparing.
bool Signature(PvByteReader& in, const char* sig, std::size_t n) {
  std::string s = in.Bytes(n);
  s.resize(std::strlen(s.c_str()));
  return s == sig;
}

// A minor number of 0 is left out: 1 and 0 give 1, while 2 and 3 give 2.3.
std::string Version(int major, int minor) {
  char buf[32];
  if (minor != 0) std::snprintf(buf, sizeof buf, "%d.%d", major, minor);
  else std::snprintf(buf, sizeof buf, "%d", major);
  return buf;
}

// A stored base path (Windows or POSIX separators) against the folder of
// the file that names it; never a change of the working folder.
std::filesystem::path ResolveBase(const std::filesystem::path& file, std::string stored) {
  // Turns ..\base\a.tvd into ../base/a.tvd, which is then joined to the folder. Whether the result
  // exists is left to the callers.
  for (char& c : stored)
    if (c == '\\') c = '/';
  std::filesystem::path p(stored);
  if (p.is_absolute()) return p;
  return file.parent_path() / p;
}

// A native base drawing into doc, keeping the title.
void LoadBaseDrawing(PvDoc& doc, const std::filesystem::path& base, const PvLoadOptions& options) {
  // The title belongs to the file being previewed, so it is put back whether or not the base could
  // be read.
  const std::string title = doc.title;
  if (ReadNativeFile(doc, base)) {
    RefitExtents(doc, options);
    doc.home = doc.extent;
  }
  doc.title = title;
}

// Has to run before the overlay's own records are added, or they would lose their colour 1 and
// look like the base.
void SetBaseColour(PvDoc& doc) {
  for (auto& l : doc.lines) l.head.color = 0;
  for (auto& p : doc.polys) p.head.color = 0;
  for (auto& c : doc.circs) c.head.color = 0;
  for (auto& t : doc.texts) t.head.color = 0;
}

}  // namespace

PvHeaderInfo QuonzFileInfo(const std::filesystem::path& path) {
  PvHeaderInfo info;
  bool ok;
  const auto bytes = ReadAll(path, &ok);
  if (!ok) return info;
  PvByteReader in(bytes.data(), bytes.size());
  try {
    if (!Signature(in, "Calderwyn(c)Quonz", 17)) return info;
    const int major = in.U8(), minor = in.U8();
    in.Skip(2);
    for (int i = 0; i < 3; ++i) info.texts[i] = in.CStr();
    info.version = Version(major, minor);
  } catch (const PvReadError&) {
    // Clears texts already stored, so the caller gets a full set or an empty one.
    info = {};
  }
  return info;
}

PvHeaderInfo WistanFileInfo(const std::filesystem::path& path) {
  PvHeaderInfo info;
  bool ok;
  const auto bytes = ReadAll(path, &ok);
  if (!ok) return info;
  PvByteReader in(bytes.data(), bytes.size());
  try {
    if (!Signature(in, "Calderwyn(c)Wistan", 19)) return info;
    const int major = in.U8(), minor = in.U8();
    std::string version(1, '1');
    // Up to 1.0 the file has no separate version pair and counts as version 1. Later ones store
    // two more bytes, which must be taken here or the first text length would be read from them.
    if (major > 1 || (major == 1 && minor != 0)) {
      const int v1 = in.U8(), v2 = in.U8();
      version = Version(v1, v2);
    }
    for (int i = 0; i < 3; ++i) {
      info.texts[i] = in.Bytes(in.U16());
      info.texts[i].resize(std::strlen(info.texts[i].c_str()));
    }
    info.version = version;
  } catch (const PvReadError&) {
    info = {};
  }
  return info;
}

// Loads the base in one colour, then draws the check marks over it in another. The file is read in
// stored order, with the base loaded midway, so the overlay's records land behind the base's in
// the same lists.
void ReadQuonzPreview(PvDoc& doc, const std::filesystem::path& path, const PvLoadOptions& options) {
  bool ok;
  const auto bytes = ReadAll(path, &ok);
  if (!ok) return;
  PvByteReader in(bytes.data(), bytes.size());
  try {
    if (!Signature(in, "Calderwyn(c)Quonz", 17)) return;
    doc.major = in.U8();
    doc.minor = in.U8();
    in.Skip(2);
    doc.version = Version(doc.major, doc.minor);
    // Later layouts are not drawn, but the version set above stays available for display.
    if (doc.major > 1 || (doc.major == 1 && doc.minor != 0)) return;
    const std::string text1 = in.CStr(), text2 = in.CStr();
    in.CStr();  // author
    const std::string versionText = in.CStr();
    in.Skip(4 + 8 + 8 + 8);
    const std::string base = in.CStr();
    if (base.empty()) return;
    // Set before the base is looked for, so the stored name is known even when that file is
    // missing.
    doc.baseFile = base;
    const std::filesystem::path basePath = ResolveBase(path, base);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(basePath, ec)) return;
    LoadBaseDrawing(doc, basePath, options);
    SetBaseColour(doc);
    // Two palette entries remain in use: 0 is the grey of the base, 1 the reference colour of the
    // marks.
    doc.colorMode = 2;
    doc.colors[0] = 0x888888;
    doc.colors[1] = options.refer;
    doc.ReplaceBackgroundColours(2);
    in.Skip(150);
    // Layer -1, line type 0, colour 1, the same as the arrowheads from AddLineArrows.
    const PvHead head{-1, 0, 1};
    for (std::int32_t i = 0, n = in.I32(); i < n; ++i) {
      in.Skip(8);
      // A braced list is evaluated from left to right, so the flags keep their stored order.
      std::uint8_t flags[2] = {in.U8(), in.U8()};
      PvLine l{head, {}};
      l.line.p1.x = in.F64();
      l.line.p1.y = in.F64();
      l.line.p2.x = in.F64();
      l.line.p2.y = in.F64();
      doc.lines.push_back(l);
      AddLineArrows(doc, l.line, flags);
    }
    for (std::int32_t i = 0, n = in.I32(); i < n; ++i) {
      in.Skip(8);
      std::uint8_t flags[2] = {in.U8(), in.U8()};
      const std::int32_t count = in.I32();
      // A point is 16 bytes; the check comes before resize so that a damaged count cannot ask for
      // a huge vector.
      if (count < 0 || static_cast<std::uint64_t>(count) * 16 > in.Left()) throw PvReadError("count");
      PvPoly p;
      p.head = head;
      p.points.resize(static_cast<std::size_t>(count));
      for (auto& q : p.points) {
        q.x = in.F64();
        q.y = in.F64();
      }
      // The points are about to be moved into doc, and a reference into doc.polys could dangle if
      // adding arrows grew that list, so the arrows work from a copy.
      const std::vector<tagBPOINT> pts = p.points;
      doc.polys.push_back(std::move(p));
      AddPolylineArrows(doc, pts, flags);
    }
    for (std::int32_t i = 0, n = in.I32(); i < n; ++i) {
      in.Skip(8);
      PvCirc c{head, {}};
      c.arc.cx = in.F64();
      c.arc.cy = in.F64();
      c.arc.r = in.F64();
      c.arc.start = in.F64();
      c.arc.sweep = in.F64();
      doc.circs.push_back(c);
    }
    // Looked up after the base is loaded, so that the format joins those of the base.
    PvTextFmt f;
    f.height = f.width = options.referText;
    const int fmt = doc.FindOrAddTextFormat(f);
    for (std::int32_t i = 0, n = in.I32(); i < n; ++i) {
      PvText t;
      t.head = {-1, static_cast<std::uint8_t>(fmt), 1};
      t.hAlign = in.U8();
      t.vAlign = in.U8();
      t.pos.x = in.F64();
      t.pos.y = in.F64();
      t.angle = in.F64();
      const std::int32_t len = in.I32();
      if (len < 0) throw PvReadError("text");
      t.text = in.Bytes(static_cast<std::size_t>(len));
      t.text.resize(std::strlen(t.text.c_str()));
      t.lineSpacing = 0;
      doc.texts.push_back(std::move(t));
    }
    // Written last because loading the base puts its own version, suffix and summary texts into
    // these fields.
    doc.versionSuffix.clear();
    doc.version = versionText;
    doc.info1 = text1;
    doc.info2 = text2;
  } catch (const PvReadError&) {
    // What was read stays.
  }
}

// Reads the whole header before touching the base, so a damaged header loads no drawing. The
// estimate itself adds no marks: the preview is the base with this file's version and texts.
void ReadWistanPreview(PvDoc& doc, const std::filesystem::path& path, const PvLoadOptions& options) {
  bool ok;
  const auto bytes = ReadAll(path, &ok);
  if (!ok) return;
  PvByteReader in(bytes.data(), bytes.size());
  std::filesystem::path base;
  std::string version(1, '1'), text1, text2;
  try {
    if (!Signature(in, "Calderwyn(c)Wistan", 19)) return;
    doc.major = in.U8();
    doc.minor = in.U8();
    if (doc.major > 1 || (doc.major == 1 && doc.minor != 0)) {
      const int v1 = in.U8(), v2 = in.U8();
      version = Version(v1, v2);
    }
    std::string texts[4];
    // All four texts are consumed to reach the fields behind them, though just the first two are
    // shown.
    for (auto& t : texts) t = in.Bytes(in.U16());
    for (auto& t : texts) t.resize(std::strlen(t.c_str()));
    text1 = texts[0];
    text2 = texts[1];
    in.Skip(4 + 8 + 8 + 8);
    const unsigned n = in.U16();
    if (n != 0) {
      std::string name = in.Bytes(n);
      name.resize(std::strlen(name.c_str()));
      doc.baseFile = name;
      if (!name.empty()) base = ResolveBase(path, name);
    }
    // Values for a preview without a base; a native base brings its own paper and scale and
    // overwrites them.
    doc.paper = in.U8();
    doc.scale = 1.0;
  } catch (const PvReadError&) {
    return;
  }
  std::error_code ec;
  if (!base.empty() && std::filesystem::is_regular_file(base, ec)) {
    // The extension picks the reader. A native base is refitted in LoadBaseDrawing, the two
    // imported formats go through FinishImport, and another extension leaves only the texts.
    const std::string ext = PvExtensionLower(base);
    if (ext == "tvd") {
      LoadBaseDrawing(doc, base, options);
    } else if (ext == "jww") {
      ReadJwwPreview(doc, base, false);
      FinishImport(doc, options);
    } else if (ext == "jwc") {
      ReadJwcPreview(doc, base);
      FinishImport(doc, options);
    }
  }
  // Comes after the base, whose reader fills the same fields.
  doc.versionSuffix.clear();
  doc.version = version;
  doc.info1 = text1;
  doc.info2 = text2;
}

}  // namespace lm
