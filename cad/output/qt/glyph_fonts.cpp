/*
 * Turns a drawing's CP932 face names and character codes into installed font families, glyph
 * indexes and outlines, keeping the results of each stage. A face name is resolved to a family
 * first; the family then gives the glyph of a code and a face sized for a line, and that face
 * supplies the glyph's outline. Glyph indexes belong to one font, so glyph and face must be asked
 * for with the same family. The caches are per thread, and references handed out last only until
 * the cache holding them is emptied.
 */
#include "cad/output/qt/glyph_fonts.h"

#include <hb.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFont>
#include <QPainterPathStroker>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <unordered_map>
#include <vector>

#include "platform/cp932.h"

namespace tv {

namespace {

QString FamilyForFace(std::string_view faceCp932) {
  QString face = QString::fromUtf8(cw::Cp932ToUtf8(faceCp932).c_str());
  if (face.startsWith(QLatin1Char('@'))) face.remove(0, 1);
  // Full-width letters, half-width katakana and ideographic spaces read as
  // their plain forms; case and blanks do not matter.
  face = face.normalized(QString::NormalizationForm_KC).toCaseFolded();
  face.remove(QLatin1Char(' '));
  static const std::pair<const char*, const char*> kFaces[] = {
      {"msゴシック", "IPAGothic"},  {"mspゴシック", "IPAPGothic"},  {"ms明朝", "IPAMincho"},
      {"msp明朝", "IPAPMincho"},    {"msgothic", "IPAGothic"},      {"mspgothic", "IPAPGothic"},
      {"msmincho", "IPAMincho"},    {"mspmincho", "IPAPMincho"},    {"ipagothic", "IPAGothic"},
      {"ipapgothic", "IPAPGothic"}, {"ipamincho", "IPAMincho"},     {"ipapmincho", "IPAPMincho"},
      {"ipaゴシック", "IPAGothic"}, {"ipapゴシック", "IPAPGothic"}, {"ipa明朝", "IPAMincho"},
      {"ipap明朝", "IPAPMincho"},
  };
  // The comparison is exact, so a name added to the table must already be normalised, case-folded
  // and free of blanks, or it never matches.
  for (const auto& [name, family] : kFaces)
    if (face == QString::fromUtf8(name)) return QString::fromLatin1(family);
  return QStringLiteral("IPAGothic");
}

}  // namespace

QString GlyphFamilyForFace(std::string_view faceCp932) {
  // Runs of a drawing mostly name the face of the run before: the last face
  // and its family are kept (per thread), so the name is not normalised
  // again for each run.
  thread_local std::string lastFace;
  thread_local QString lastFamily;
  // Without this flag an empty name on a fresh thread would equal the empty lastFace and return a
  // null family instead of IPAGothic.
  thread_local bool known = false;
  if (!known || faceCp932 != lastFace) {
    QString family = FamilyForFace(faceCp932);
    lastFace.assign(faceCp932);
    lastFamily = std::move(family);
    known = true;
  }
  return lastFamily;
}

namespace {

constexpr double kProbeSize = 64;

// A QRawFont's tables handed to HarfBuzz one by one.
hb_blob_t* ReferenceTable(hb_face_t*, hb_tag_t tag, void* user) {
  const auto* raw = static_cast<const QRawFont*>(user);
  char name[5];
  hb_tag_to_string(tag, name);
  name[4] = '\0';
  // The blob points into this heap array without copying it, so the array must live until HarfBuzz
  // releases the blob and calls the deleter.
  auto* data = new QByteArray(raw->fontTable(name));
  if (data->isEmpty()) {
    delete data;
    return nullptr;
  }
  return hb_blob_create(data->constData(), static_cast<unsigned>(data->size()),
                        HB_MEMORY_MODE_READONLY, data,
                        [](void* p) { delete static_cast<QByteArray*>(p); });
}

// What a family keeps independent of size and style: its proportions, the
// glyphs of the characters asked for so far and its vertical forms.
struct Family {
  // Measures the em against ascent plus descent at the probe size: if those came to 80 pixels,
  // emPerCell would be 64 / 80 = 0.8. An invalid font keeps 1.0 and has no HarfBuzz objects, and
  // its glyph lookups give 0.
  explicit Family(const QString& name) {
    QFont font(name);
    font.setPixelSize(static_cast<int>(kProbeSize));
    font.setStyleStrategy(QFont::NoFontMerging);
    probe = QRawFont::fromFont(font);
    const double cell = probe.isValid() ? probe.ascent() + probe.descent() : 0;
    emPerCell = cell > 0 ? kProbeSize / cell : 1.0;
    if (probe.isValid()) {
      // HarfBuzz keeps the address of probe and reads tables through it later, so a Family must
      // stay where it was built.
      hbFace = hb_face_create_for_tables(ReferenceTable, &probe, nullptr);
      hb_face_set_upem(hbFace,
                       static_cast<unsigned>(std::max(1, static_cast<int>(probe.unitsPerEm()))));
      hbFont = hb_font_create(hbFace);
    }
  }
  // This body runs before the members are destroyed, so probe still exists while the HarfBuzz
  // objects are released.
  ~Family() {
    if (hbFont) hb_font_destroy(hbFont);
    if (hbFace) hb_face_destroy(hbFace);
  }
  Family(const Family&) = delete;
  Family& operator=(const Family&) = delete;

  std::uint32_t Glyph(char32_t ch) {
    auto it = horizontal.find(ch);
    if (it != horizontal.end()) return it->second;
    quint32 glyph = 0;
    const QString s = QString::fromUcs4(&ch, 1);
    // Sized in UTF-16 units, as a character beyond U+FFFF takes two; n goes in as the room
    // available and comes back as the number of glyphs.
    QVector<quint32> glyphs(s.size());
    int n = static_cast<int>(s.size());
    if (probe.isValid() && probe.glyphIndexesForChars(s.constData(), n, glyphs.data(), &n) &&
        n >= 1)
      glyph = glyphs[0];
    // A missing character is stored as 0 too, so it is not looked up again.
    horizontal.emplace(ch, glyph);
    return glyph;
  }

  // The glyph the font's vertical substitutions give the character in a
  // column; its horizontal glyph when it has none.
  std::uint32_t VerticalGlyph(char32_t ch) {
    auto it = vertical.find(ch);
    if (it != vertical.end()) return it->second;
    std::uint32_t glyph = Glyph(ch);
    if (hbFont && glyph != 0) {
      hb_buffer_t* buf = hb_buffer_create();
      hb_buffer_add_codepoints(buf, reinterpret_cast<const hb_codepoint_t*>(&ch), 1, 0, 1);
      hb_buffer_set_direction(buf, HB_DIRECTION_TTB);
      hb_buffer_set_script(buf, HB_SCRIPT_KATAKANA);
      hb_buffer_set_language(buf, hb_language_from_string("ja", -1));
      hb_buffer_guess_segment_properties(buf);
      hb_buffer_set_direction(buf, HB_DIRECTION_TTB);
      static const hb_feature_t kVert[] = {
          {HB_TAG('v', 'e', 'r', 't'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END}};
      hb_shape(hbFont, buf, kVert, 1);
      unsigned count = 0;
      const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
      // After shaping, codepoint holds a glyph index, not a character. Anything but a single
      // non-zero glyph leaves the horizontal one in place.
      if (count == 1 && info[0].codepoint != 0) glyph = info[0].codepoint;
      hb_buffer_destroy(buf);
    }
    vertical.emplace(ch, glyph);
    return glyph;
  }

  QRawFont probe;
  double emPerCell = 1.0;
  hb_face_t* hbFace = nullptr;
  hb_font_t* hbFont = nullptr;
  std::unordered_map<char32_t, std::uint32_t> horizontal;
  std::unordered_map<char32_t, std::uint32_t> vertical;
};

class GlyphCache {
 public:
  Family& FamilyOf(const QString& name) {
    auto it = m_families.find(name);
    if (it == m_families.end()) it = m_families.emplace(name, std::make_unique<Family>(name)).first;
    return *it->second;
  }

  GlyphFace& Face(const QString& family, double lineSize, bool bold, bool italic) {
    ++m_stats.lookups;
    Family& fam = FamilyOf(family);
    // With emPerCell 0.8, a line size of 20 gives an em of 16 pixels. Sizes that round to the same
    // pixel share one face.
    const int pixel =
        static_cast<int>(std::clamp(std::lround(lineSize * fam.emPerCell), 1L, 4096L));
    auto key = std::make_tuple(family, pixel, bold, italic);
    auto it = m_faces.find(key);
    if (it != m_faces.end()) return *it->second;
    ++m_stats.loads;
    // Emptying the map destroys the faces, so a reference from an earlier call must not be used
    // after asking for another face.
    if (m_faces.size() >= 128) m_faces.clear();
    auto face = std::make_unique<GlyphFace>();
    // The copy is resized on its own; the family's probe stays at the probe size, on which
    // emPerCell rests.
    face->raw = fam.probe;
    if (face->raw.isValid()) face->raw.setPixelSize(pixel);
    face->em = pixel;
    // The fallback shares add up to 1, so ascent plus descent still equals the pixel size.
    face->ascent = face->raw.isValid() ? face->raw.ascent() : 0.88 * pixel;
    face->descent = face->raw.isValid() ? face->raw.descent() : 0.12 * pixel;
    face->bold = bold;
    return *m_faces.emplace(std::move(key), std::move(face)).first->second;
  }

  char32_t Unicode(std::uint16_t code) {
    if (m_unicode.empty()) m_unicode.assign(0x10000, kUnknown);
    char32_t& u = m_unicode[code];
    if (u != kUnknown) return u;
    std::string bytes;
    // Code 0x82A0 becomes the bytes 82 A0, which convert to U+3042; codes up to 0xFF are a single
    // byte.
    if (code > 0xFF) bytes += static_cast<char>(code >> 8);
    bytes += static_cast<char>(code & 0xFF);
    const QString s = QString::fromUtf8(cw::Cp932ToUtf8(bytes).c_str());
    const QList<uint> ucs = s.toUcs4();
    u = ucs.size() == 1 ? static_cast<char32_t>(ucs[0]) : 0xFFFD;
    return u;
  }

  GlyphFaceStats Stats() const { return m_stats; }
  // The character table is kept, since it does not depend on fonts.
  void Clear() {
    m_faces.clear();
    m_families.clear();
    m_stats = {};
  }

 private:
  // Lies above U+10FFFF, so no converted character can be mistaken for an empty slot.
  static constexpr char32_t kUnknown = 0xFFFFFFFFu;
  std::map<QString, std::unique_ptr<Family>> m_families;
  std::map<std::tuple<QString, int, bool, bool>, std::unique_ptr<GlyphFace>> m_faces;
  std::vector<char32_t> m_unicode;
  GlyphFaceStats m_stats;
};

GlyphCache& Cache() {
  thread_local GlyphCache cache;
  // Fonts are let go while the application still stands.
  static const bool cleared = [] {
    qAddPostRoutine([] { Cache().Clear(); });
    return true;
  }();
  (void)cleared;
  return cache;
}

}  // namespace

const QPainterPath& GlyphFace::Outline(std::uint32_t glyph) {
  static const QPainterPath kEmpty;
  if (glyph == 0 || !raw.isValid()) return kEmpty;
  auto it = m_outlines.find(glyph);
  if (it != m_outlines.end()) return it->second;
  // Also ends the life of outline references returned earlier.
  if (m_outlines.size() > 4096) m_outlines.clear();
  QPainterPath path = raw.pathForGlyph(glyph);
  path.setFillRule(Qt::WindingFill);
  if (bold && !path.isEmpty()) {
    // Synthetic bold: the outline widened by a stroke of em / 30.
    QPainterPathStroker stroker;
    // The stroke is centred on the outline, so an em of 60 gives a width of 2 and adds 1 pixel on
    // each side.
    stroker.setWidth(em / 30.0);
    stroker.setJoinStyle(Qt::RoundJoin);
    path = path.united(stroker.createStroke(path)).simplified();
  }
  return m_outlines.emplace(glyph, std::move(path)).first->second;
}

std::uint32_t GlyphOfCode(const QString& family, std::uint16_t code, bool vertical) {
  GlyphCache& cache = Cache();
  const char32_t ch = cache.Unicode(code);
  // Control characters have no glyph to draw and return before the family is loaded.
  if (ch < 0x20 || ch == 0x7F) return 0;
  Family& fam = cache.FamilyOf(family);
  return vertical ? fam.VerticalGlyph(ch) : fam.Glyph(ch);
}

GlyphFace& GlyphFaceFor(const QString& family, double lineSize, bool bold, bool italic) {
  return Cache().Face(family, lineSize, bold, italic);
}

GlyphFaceStats GlyphFaceCacheStats() { return Cache().Stats(); }

// Affects the calling thread's cache only, and resets its counts.
void ClearGlyphFaceCache() { Cache().Clear(); }

}  // namespace tv
