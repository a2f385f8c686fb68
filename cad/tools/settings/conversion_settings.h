#pragma once
// The conversion settings: how drawings are opened from and saved to the
// exchange formats (DXF, JWC, SXF, PDF, the web formats, the viewer
// format).  One store holds the working values for the whole run; the
// conversion sheet edits them and the readers and writers take their
// options from them (the *Of functions below).  The application owns the
// store of a run and hands it to the sheet and to the format hooks.  Every key is one row
// {section, key, kind, member, default}: the defaults of a fresh store,
// the loads and the saves all walk the rows.
//
// Where the values live: the program's profile, one section per format.
// The DXF settings alone can also go to and come from a DXF template
// (".dxt", a private INI file, section "DXF").  The DXF section is read
// from the profile once per run (the first time DXF values are needed)
// and written back at exit; the other sections are read at start-up and
// written when their page was visited.
//
// Texts are CP932 byte strings.  Nothing here uses Qt.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "cad/formats/dxf/dxf_options.h"

namespace cw {
class Profile;
}

namespace tv {

struct SxfOptions;
struct SxfWriteOptions;
struct ViewerOptions;
namespace jwc {
struct JwcSettings;
}
namespace jww {
struct JwwConvertSettings;
}

// "JWC" section, and the pen table "JWC_Pen#%d" of section "DXF".
struct JwcConvSettings {
  int outputLayer = 0;  // "Output_Layer": 0 all figures, 1 visible figures
  int addi[3] = {};  // "Addi": auxiliary-line layer (-1 none), colour index, line type
  int openScale = 0;  // "Open_Scale"
  int openDim = 0;  // "Open_Dim"
  int open25D = 0;  // "Open_2.5D"
  // Pen of JWC colour 0..F (0..15) and of every other colour (16): 1-6,
  // or 7-12 for the same pens used when saving only.
  std::array<int, 17> pens{};
};

// "WEB" section.
struct WebConvSettings {
  int outputLayer = 0;
  int figure[3] = {};  // "Figure": save points, texts, hatchings
  // "Line_Type": how line type n (1..14) is saved: 0 not, 1 saved, 2 as solid.
  std::array<std::int32_t, 15> lineType{};
  int vmlSize = 0;  // "Vml_Size" in points, > 0
  int svgWide = 0;  // "SVG_Wide": minimum SVG width as a width index
};

// "SXF" section.
struct SxfConvSettings {
  std::string author;  // CP932, at most 256 bytes
  std::string organization;  // CP932, at most 256 bytes
  int outputLayer = 0;
  int layerName = 0;  // only layers with figures get their names (SFC)
  int layerNo = 0;  // number before each layer name
  int text = 0;  // expand embedded texts, split control characters
  int layerGroupNo = 0;  // on open, split groups by the number in the name
  int layerGroup = 0;  // on open, split groups by the standard's names
  double length = 0;  // length tolerance
  double angle = 0;  // angle tolerance
  int logfile = 0;
};

// "PDF" section.
struct PdfConvSettings {
  int mode = 0;  // 0 standard, 1 simple save
  int papers[2] = {};  // paper item (0 drawing size, 1-7 A0..B5), change text sizes
  int figure[2] = {};  // save points, save hatchings
  int attrib[2] = {};  // colours (0 print colours, 1 black), save widths
};

// "PDA" section (the viewer format).
struct PdaConvSettings {
  int outputLayer = 0;
  int figure[2] = {};  // points (0 not, 1 saved, 2 as "・"), save hatchings
  int backColor = 0;  // 0 black, 1 white
  int attrib = 0;  // 0 figure colours, 1 one colour
};

class ConversionStore;

// The value forms of a row.  Int, IntText, Real and Text rows of count
// n > 1 are n keys "<name>#%d" (0 .. n-1).
enum class ConvKind : std::uint8_t {
  Int,  // integer value
  IntText,  // "%d" text, read like atoi
  Real,  // "%g" text, read like atof
  Ints,  // "%d %d ..." text; fields that do not scan keep their values
  Text,  // CP932 text
  Block,  // binary block of 32-bit integers (little-endian), exact size only
};

struct ConvRow {
  const char* section;
  const char* key;  // "<name>#%d" for a Text row of several values
  ConvKind kind;
  int count;  // fields of Ints, values of Text, entries of Block
  void* (*member)(ConversionStore&);
  // The default as stored text (Ints, Block and numbered rows:
  // blank-separated fields); defOf, when set, gives value n's default.
  const char* def;
  std::string (*defOf)(const ConversionStore&, int n) = nullptr;
};

// The rows of each exchange, in the order they are read and written.
std::span<const ConvRow> DxfSettingRows();
std::span<const ConvRow> JwcSettingRows();
std::span<const ConvRow> WebSettingRows();
std::span<const ConvRow> SxfSettingRows();
std::span<const ConvRow> PdfSettingRows();
std::span<const ConvRow> PdaSettingRows();

// The store of the running program.
class ConversionStore {
 public:
  explicit ConversionStore(cw::Profile* profile = nullptr);
  void SetProfile(cw::Profile* profile) { profile_ = profile; }
  cw::Profile* Profile() const { return profile_; }

  // Every value to its default (the DXF tables included).
  void SetDefaults();

  // mode < 0 reads "DXF_Binary" alone; 0 loads every DXF setting (from the
  // profile only the first time in a run); other modes save them.  ini:
  // a DXF template instead of the profile; a template load or save also
  // writes the layer map to the profile and adds the file to the recent
  // templates.  false when the template could not be read or written.
  bool LoadSaveDxfSettings(int mode, const std::filesystem::path* ini);
  // The 256 "DXF_Layer#%d" keys of the profile or a template.
  bool LoadSaveDxfLayerMap(bool save, const std::filesystem::path* ini);
  // The DXF settings one save works with, read when it starts: the loaded
  // values with the layer-name map as the profile holds it (the names a
  // read gave and single-name edits of this run do not name layers of a
  // save) and no working lists.  The store itself stays as it is.
  DxfOptions DxfSaveOptions();
  void LoadSaveJwcSettings(bool save);
  void LoadSaveWebSettings(bool save);
  void LoadSaveSxfSettings(bool save);
  void LoadSavePdfSettings(bool save);
  void LoadSavePdaSettings(bool save);
  // By section name: "JWC", "WEB", "SXF", "PDF", "PDA"; "DXF" reads
  // "DXF_Binary" alone.  false for another name.
  bool LoadSection(std::string_view section);
  // The exit: the DXF settings when they were loaded in this run.
  void SaveAtExit();

  bool DxfLoaded() const { return dxfLoaded_; }
  // Forgets that the DXF settings were loaded (a new run, in tests).
  void ResetLoadedFlag() { dxfLoaded_ = false; }

  // The layer-name map (entry n: group n/16, layer n%16).  A null name
  // clears the entry's name.
  void SetDxfLayerName(const char* name, int index);
  void AddDxfUndefinedLayer(const std::string& name);
  void AddDxfUndefinedLineType(int elements, double ratio, const std::string& name);
  void FreeDxfUndefinedLineTypes() { dxf.undefinedLineTypes.clear(); }

  DxfOptions dxf;
  JwcConvSettings jwc;
  WebConvSettings web;
  SxfConvSettings sxf;
  PdfConvSettings pdf;
  PdaConvSettings pda;

  // What the store asks of the program; each may be left empty.
  struct Hooks {
    // A template file to the top of the recent DXF templates.
    std::function<void(const std::filesystem::path&)> addRecentTemplate;
    // Defaults of "Author" and "Organization" (CP932).
    std::function<std::string()> userName;
    std::function<std::string()> organization;
    // After the JWC settings were loaded or saved (the pen colour table).
    std::function<void()> jwcChanged;
  } hooks;

 private:
  cw::Profile* profile_;
  bool dxfLoaded_ = false;
};

// The default DXF settings, as a fresh store holds them.
DxfOptions DefaultDxfOptions();

// The reader and writer options built from the stored values.
SxfOptions SxfReadOptionsOf(const SxfConvSettings& s);
SxfWriteOptions SxfWriteOptionsOf(const SxfConvSettings& s);
ViewerOptions ViewerOptionsOf(const PdaConvSettings& s);
// The JWC values over base (base keeps what the settings do not name);
// the colour table of reading is rebuilt from the pens.
jwc::JwcSettings JwcSettingsOf(const JwcConvSettings& s, const jwc::JwcSettings& base);
// The auxiliary lines and rise positions of the Jw_cad conversion.
void ApplyJwcToJww(const JwcConvSettings& s, jww::JwwConvertSettings& out);

// Tables of the sheet's pages.
// The standard pens of JWC colours 0..F: table A for the built-in palette,
// table B when the palette's colour 0 was changed.
extern const std::array<int, 16> kJwcPenTableA;
extern const std::array<int, 16> kJwcPenTableB;

}  // namespace tv
