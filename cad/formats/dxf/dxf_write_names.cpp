/*
 * Chooses the colour numbers, layer names and line-type names a drawing gets in a DXF file, and
 * writes the LTYPE and LAYER tables and single STYLE entries. A colour index goes through the
 * document's RGB value to a DXF number, which is then checked against the reader's own conversion
 * so that it comes back as the same index where possible. Layer names are built per layer, cleaned
 * and then made unique. The name arrays are computed first and handed to the table writers, so
 * entities must use the same arrays for their references to match the tables.
 */
#include "cad/formats/dxf/dxf_write_names.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>
#include <unordered_set>

#include "cad/formats/dxf/dxf_entities.h"
#include "cad/formats/dxf/dxf_options.h"
#include "cad/formats/dxf/dxf_write_groups.h"
#include "cad/model/attr_tables.h"
#include "cad/model/draw_doc.h"
#include "platform/mbcs.h"

namespace tv {

// Red sits in the low byte, so 0x0000FF is red. The two arrays pair by position, and the first
// eight entries are the whole choice when sixteen is false. White and black both give number 7.
const std::array<std::uint32_t, kDxfColorCandidates> kDxfColorRgb = {
    0xFFFFFF, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF, 0x000000,
    0xCCCCCC, 0x000099, 0x009999, 0x009900, 0x999900, 0x990000, 0x990099, 0x999999,
    0xFF9900, 0x9900CC, 0x3399CC, 0x0099FF, 0x99CC99, 0xFF3399};
const std::array<int, kDxfColorCandidates> kDxfColorNumber = {
    7, 1, 2, 3, 4, 5, 6, 7, 9, 14, 54, 84, 134, 164, 214, 8, 150, 222, 42, 30, 73, 183};

// An exact match wins, otherwise the nearest candidate. An index out of range from the search
// falls back to entry 0, which is number 7.
int DxfColorOfRgb(std::uint32_t rgb, bool sixteen) {
  const int count = sixteen ? kDxfColorCandidates : 8;
  for (int i = 0; i < count; ++i)
    if (kDxfColorRgb[static_cast<std::size_t>(i)] == (rgb & 0xFFFFFFu))
      return kDxfColorNumber[static_cast<std::size_t>(i)];
  const int near = AttrNearestColor(rgb & 0xFFFFFFu, kDxfColorRgb.data(), count);
  return kDxfColorNumber[static_cast<std::size_t>(near < 0 || near >= count ? 0 : near)];
}

namespace {

// The palette: 1-9 the standard colours; 10-249 24 hues in steps of 15
// degrees, each in five brightnesses (255, 165, 127, 76, 38) full and half
// saturated; 250-255 greys.
std::array<std::uint32_t, 256> MakeAciPalette() {
  std::array<std::uint32_t, 256> p{};
  auto rgb = [](int r, int g, int b) {
    return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 |
           static_cast<std::uint32_t>(b) << 16;
  };
  const std::uint32_t basic[10] = {rgb(0, 0, 0),     rgb(255, 0, 0),   rgb(255, 255, 0),
                                   rgb(0, 255, 0),   rgb(0, 255, 255), rgb(0, 0, 255),
                                   rgb(255, 0, 255), rgb(255, 255, 255), rgb(128, 128, 128),
                                   rgb(192, 192, 192)};
  for (int i = 0; i < 10; ++i) p[static_cast<std::size_t>(i)] = basic[i];
  static constexpr int kBright[5] = {255, 165, 127, 76, 38};
  for (int i = 10; i < 250; ++i) {
    // Number 30 has hue 2 and step 0: h is 0.5, the components are 1, 0.5 and 0, and brightness
    // 255 gives (255, 127, 0). Number 34 has the same hue at brightness 127.
    const int hue = (i - 10) / 10, step = (i - 10) % 10;
    // The pure hue's components in quarters, around the colour circle.
    const double h = hue / 4.0;  // sextant and fraction
    const int sextant = static_cast<int>(h);
    const double f = h - sextant;
    double c[3] = {0, 0, 0};
    switch (sextant) {
      case 0: c[0] = 1; c[1] = f; break;
      case 1: c[0] = 1 - f; c[1] = 1; break;
      case 2: c[1] = 1; c[2] = f; break;
      case 3: c[1] = 1 - f; c[2] = 1; break;
      case 4: c[0] = f; c[2] = 1; break;
      default: c[0] = 1; c[2] = 1 - f; break;
    }
    const int v = kBright[step / 2];
    int comp[3];
    for (int k = 0; k < 3; ++k) {
      // Odd steps move each component halfway to full, which halves the saturation: number 11 is
      // (255, 127, 127) where 10 is (255, 0, 0).
      const double share = step % 2 ? 0.5 + 0.5 * c[k] : c[k];
      comp[k] = static_cast<int>(std::floor(v * share + 1e-9));
    }
    p[static_cast<std::size_t>(i)] = rgb(comp[0], comp[1], comp[2]);
  }
  const int greys[6] = {51, 80, 105, 130, 190, 255};
  for (int i = 0; i < 6; ++i) p[static_cast<std::size_t>(250 + i)] = rgb(greys[i], greys[i], greys[i]);
  return p;
}

const std::array<std::uint32_t, 256>& AciPalette() {
  static const std::array<std::uint32_t, 256> p = MakeAciPalette();
  return p;
}

}  // namespace

std::uint32_t DxfAciRgb(int aci) {
  if (aci < 1 || aci > 255) return 0;
  return AciPalette()[static_cast<std::size_t>(aci)];
}

// The search starts from 7, measured against both white and black, so pure black stays 7. Equal
// distances go to the lower number: pure red gives 1 although 10 has the same colour.
int DxfNearestAci(std::uint32_t rgb) {
  auto dist = [](std::uint32_t a, std::uint32_t b) {
    long d = 0;
    for (int k = 0; k < 3; ++k) {
      const long x = static_cast<long>((a >> (8 * k)) & 0xFF) - static_cast<long>((b >> (8 * k)) & 0xFF);
      d += x * x;
    }
    return d;
  };
  rgb &= 0xFFFFFFu;
  int best = 7;
  long bestDist = std::min(dist(rgb, 0xFFFFFFu), dist(rgb, 0));
  for (int i = 1; i <= 255; ++i) {
    const long d = dist(rgb, AciPalette()[static_cast<std::size_t>(i)]);
    if (d < bestDist || (d == bestDist && i < best)) {
      best = i;
      bestDist = d;
    }
  }
  return best;
}

namespace {

// The square root is left out because only the order of distances matters.
long RgbDistance(std::uint32_t a, std::uint32_t b) {
  long d = 0;
  for (int k = 0; k < 3; ++k) {
    const long x = static_cast<long>((a >> (8 * k)) & 0xFF) - static_cast<long>((b >> (8 * k)) & 0xFF);
    d += x * x;
  }
  return d;
}

// The DXF numbers 1..255 the reader turns into each own colour index.
const std::array<std::vector<int>, 256>& NumbersReadAs() {
  static const std::array<std::vector<int>, 256> table = [] {
    std::array<std::vector<int>, 256> t;
    for (int n = 1; n <= 255; ++n) t[static_cast<std::size_t>(DxfColorToOwn(n) & 255)].push_back(n);
    return t;
  }();
  return table;
}

}  // namespace

// colorIndex must be 0 to 255, as it indexes the inverse table directly. The first proposal comes
// from the colour alone, by exact candidate or nearest palette entry; the inverse table then
// corrects it if the reader would turn it into another index.
int DxfColorOfIndex(const CDrawDoc& doc, int colorIndex, bool sixteen) {
  const std::uint32_t colour = AttrDocColor(doc, colorIndex);
  if (colour == kFreeColor) return 7;
  const std::uint32_t rgb = colour & 0xFFFFFFu;
  int number = -1;
  const int count = sixteen ? kDxfColorCandidates : 8;
  for (int i = 0; i < count && number < 0; ++i)
    if (kDxfColorRgb[static_cast<std::size_t>(i)] == rgb) number = kDxfColorNumber[static_cast<std::size_t>(i)];
  if (number < 0) number = DxfNearestAci(rgb);
  const std::vector<int>& back = NumbersReadAs()[static_cast<std::size_t>(colorIndex)];
  // The proposal stands if it reads back as this index, or if no number does and nothing better
  // can be had.
  if (back.empty() || DxfColorToOwn(number) == colorIndex) return number;
  // The reader makes this colour of other numbers: the nearest of them
  // (the first of equally near ones; 7 stands for white and black alike).
  int best = back.front();
  long bestDist = -1;
  for (int n : back) {
    long d = RgbDistance(rgb, AciPalette()[static_cast<std::size_t>(n)]);
    if (n == 7) d = std::min(RgbDistance(rgb, 0xFFFFFFu), RgbDistance(rgb, 0));
    if (bestDist < 0 || d < bestDist) {
      best = n;
      bestDist = d;
    }
  }
  return best;
}

std::array<int, 256> DxfColorNumbers(const CDrawDoc& doc, bool sixteen) {
  std::array<int, 256> numbers{};
  for (int i = 0; i < 256; ++i) numbers[static_cast<std::size_t>(i)] = DxfColorOfIndex(doc, i, sixteen);
  return numbers;
}

// An entry such as "DASHED,__ __" gives "DASHED". An empty entry, or one starting with a comma,
// becomes CONTINUOUS and so gets no LTYPE entry.
std::array<std::string, 15> DxfLineTypeNames(const DxfOptions& options) {
  std::array<std::string, 15> names;
  for (std::size_t n = 0; n < names.size(); ++n) {
    const std::string& list = options.lineNames[n];
    const std::size_t comma = list.find(',');
    names[n] = comma == std::string::npos ? list : list.substr(0, comma);
    if (names[n].empty()) names[n] = "CONTINUOUS";
  }
  return names;
}

namespace {

// Splits the layer number into its two hex digits: layer 47 with "%X-%X" gives "2-F". The format
// must take exactly two numbers and fit the small buffer, or the name is cut.
std::string HexPair(int layer, const char* format) {
  char buf[16];
  std::snprintf(buf, sizeof buf, format, (layer >> 4) & 0xF, layer & 0xF);
  return buf;
}

bool ForbiddenInName(char c) {
  switch (c) {
    case '<': case '>': case '/': case '\\': case '"': case ':': case ';':
    case '?': case '*': case '|': case '=': case '`':
      return true;
    default:
      // Without the unsigned cast, bytes from 0x80 up could be negative and would count as control
      // characters.
      return static_cast<unsigned char>(c) < 0x20;
  }
}

// Forbidden single-byte characters become '_'; double-byte characters stay.
std::string Sanitise(std::string s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    // The second byte of a double-byte character can equal a forbidden one such as the backslash,
    // so both bytes are passed over; replacing it would destroy the character.
    if (cw::IsDBCSLeadByte(s[i]) && i + 1 < s.size()) {
      ++i;
      continue;
    }
    if (ForbiddenInName(s[i])) s[i] = '_';
  }
  return s;
}

// The key names compare by: single-byte letters in upper case.
std::string CaseKey(const std::string& s) {
  std::string k = s;
  for (std::size_t i = 0; i < k.size(); ++i) {
    // Second bytes can also fall in a to z; changing them would make a different character and a
    // wrong key.
    if (cw::IsDBCSLeadByte(k[i]) && i + 1 < k.size()) {
      ++i;
      continue;
    }
    if (k[i] >= 'a' && k[i] <= 'z') k[i] = static_cast<char>(k[i] - 'a' + 'A');
  }
  return k;
}

}  // namespace

bool DxfIsContinuous(const std::string& name) { return CaseKey(name) == "CONTINUOUS"; }

// The types are gathered first because the count precedes the entries. When several types share a
// name, the first one supplies the pattern.
void DxfWriteLineTypeTable(DxfGroupWriter& g, const CDrawDoc& doc,
                           const std::array<std::string, 15>& names) {
  std::vector<int> types;
  for (int n = 0; n < 15; ++n) {
    const std::string& name = names[static_cast<std::size_t>(n)];
    if (DxfIsContinuous(name)) continue;
    bool seen = false;
    for (int t : types) seen = seen || names[static_cast<std::size_t>(t)] == name;
    if (!seen) types.push_back(n);
  }
  g.Str(0, "TABLE");
  g.Str(2, "LTYPE");
  g.Int(70, static_cast<int>(types.size()));
  for (int n : types) {
    const tagLINETYPE& lt = doc.m_LineTypes[static_cast<std::size_t>(n)];
    const int count = std::clamp(lt.count, 0, LINETYPE_MAX_LENGTHS);
    double total = 0;
    // Gaps are stored as negative lengths, so the total needs absolute values: 5 and -2 make 7.
    // The signed values go out below.
    for (int k = 0; k < count; ++k) total += std::fabs(lt.lengths[k]);
    g.Str(0, "LTYPE");
    g.Str(2, names[static_cast<std::size_t>(n)]);
    g.Int(70, 64);
    g.Str(3, AttrLineTypeName(n));
    g.Int(72, 65);
    g.Int(73, count);
    g.Real(40, total);
    for (int k = 0; k < count; ++k) g.Real(49, lt.lengths[k]);
  }
  g.Str(0, "ENDTAB");
}

void DxfWriteLayerTable(DxfGroupWriter& g, const std::array<std::string, 256>& names,
                        const std::array<bool, 256>& written) {
  int count = 0;
  // This test must match the one in the loop below, or the announced count differs from the
  // entries written.
  for (int i = 0; i < 256; ++i)
    if (written[static_cast<std::size_t>(i)] && names[static_cast<std::size_t>(i)] != "0") ++count;
  g.Str(0, "TABLE");
  g.Str(2, "LAYER");
  g.Int(70, count);
  for (int i = 0; i < 256; ++i) {
    const std::string& name = names[static_cast<std::size_t>(i)];
    if (!written[static_cast<std::size_t>(i)] || name == "0") continue;
    g.Str(0, "LAYER");
    g.Str(2, name);
    g.Int(70, 0);
    g.Int(62, 7);
    g.Str(6, "CONTINUOUS");
  }
  g.Str(0, "ENDTAB");
}

// Writes one entry; the caller supplies the TABLE head, the count and ENDTAB around it.
void DxfWriteStyleEntry(DxfGroupWriter& g, const std::string& name, int flags,
                        const char* bigFont) {
  g.Str(0, "STYLE");
  g.Str(2, name);
  g.Int(70, flags);
  g.Real(40, 0);
  g.Real(41, 1);
  g.Real(42, 0);
  g.Real(50, 0);
  g.Int(71, 0);
  g.Str(3, "txt.shx");
  g.Str(4, bigFont);
}

// The result may repeat another layer's name or be "0"; DxfLayerNames settles that. layer must be
// 0 to 255.
std::string DxfOwnLayerName(const CDrawDoc& doc, const DxfOptions& options, int layer) {
  std::string name;
  switch (options.outName) {
    case 1:
      name = doc.m_Layers[layer].GetName();
      if (name.empty()) name = HexPair(layer, "%X-%X");
      break;
    case 2: {
      std::string own = doc.m_Layers[layer].GetName();
      // Drops a prefix of this form before adding the current one, so that repeated saves do not
      // pile them up: "_2-F_Wall" on layer 47 stays "_2-F_Wall", and on layer 48 it becomes
      // "_3-0_Wall".
      if (own.size() > 4 && own[0] == '_' && own[2] == '-' && own[4] == '_') own.erase(0, 5);
      name = HexPair(layer, "_%X-%X_") + own;
      break;
    }
    default: {
      // A layer the drawing's own DXF read named keeps that name; the rest
      // take the map of the settings.
      const std::vector<std::string>& read = doc.m_File.importLayerNames;
      // The list of read names may be shorter than the layer count, hence the size check before
      // indexing.
      if (static_cast<std::size_t>(layer) < read.size() &&
          !read[static_cast<std::size_t>(layer)].empty())
        name = read[static_cast<std::size_t>(layer)];
      else
        name = options.layerMap[static_cast<std::size_t>(layer)].name;
      if (name.empty() || name == "(NULL)") name = HexPair(layer, "%X-%X");
      break;
    }
  }
  name = Sanitise(std::move(name));
  if (name.empty()) name = HexPair(layer, "%X-%X");
  return name;
}

// Layers not written get "0", and several layers may share that name. Other names must differ by
// CaseKey, and the lower layer keeps the plain one: "Wall" on layer 3 and "WALL" on layer 7 become
// "Wall" and "WALL_7".
std::array<std::string, 256> DxfLayerNames(const CDrawDoc& doc, const DxfOptions& options,
                                           const std::array<bool, 256>& written) {
  std::array<std::string, 256> names;
  std::unordered_set<std::string> taken;
  taken.insert("0");
  for (int i = 0; i < 256; ++i) {
    std::string& name = names[static_cast<std::size_t>(i)];
    if (!written[static_cast<std::size_t>(i)]) {
      name = "0";
      continue;
    }
    name = DxfOwnLayerName(doc, options, i);
    if (name == "0") continue;
    if (taken.count(CaseKey(name))) {
      name += "_" + std::to_string(i);
      // A made name that is taken as well takes further suffixes.
      while (taken.count(CaseKey(name))) name += "_" + std::to_string(i);
    }
    // Recorded after any suffix, so later layers are checked against the name really used.
    taken.insert(CaseKey(name));
  }
  return names;
}

}  // namespace tv
