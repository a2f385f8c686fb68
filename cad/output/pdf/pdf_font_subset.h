#pragma once
// PdfFontSubset: one TrueType font (the IPA Gothic or Mincho of the system)
// embedded in an exported PDF as a subset of the glyphs the page uses.
//
// The page's texts are written with two-byte character identifiers (CIDs)
// given out from 1 in the order the characters first appear; each CID
// stands for one CP932 character in its horizontal or vertical form.  At
// the end of the page the font is cut down to the glyphs of those CIDs (and
// glyph 0) and written as a CIDFontType2 font program (FontFile2) with a
// CIDToGIDMap from the CIDs to the subset's glyphs and a ToUnicode map from
// the CIDs to the characters, so that readers draw the same glyphs the
// screen draws and text extraction gives the characters back.
//
// The font file is opened once per export (mapped, not read whole) and the
// glyph of each CP932 character is looked up once.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

class PdfFontSubset {
 public:
  PdfFontSubset();
  ~PdfFontSubset();
  PdfFontSubset(const PdfFontSubset&) = delete;
  PdfFontSubset& operator=(const PdfFontSubset&) = delete;

  // Opens a TrueType font file; false when it cannot be read or holds no
  // TrueType outlines (the texts then go out as before, not embedded).
  bool Load(const std::filesystem::path& file);
  bool Loaded() const;

  // The CIDs of CP932 text as the content stream's hex string (four digits
  // a character), upright column forms for the wide characters when
  // vertical.
  std::string EncodeHex(std::string_view cp932, bool vertical);
  // The same appended to out.
  void AppendHex(std::string& out, std::string_view cp932, bool vertical);
  int CidCount() const { return static_cast<int>(cids_.size()); }

  // Cuts the font down to the glyphs used.  False when the subsetter fails;
  // the whole font is then embedded with the same CIDs.
  bool BuildSubset();
  // The font program, the CID-to-glyph map (two bytes a CID from CID 0)
  // and the ToUnicode CMap; valid after BuildSubset.
  const std::string& FontProgram() const { return program_; }
  std::string CidToGidMap() const;
  std::string ToUnicodeCMap() const;
  // "[1 [500 1000 ...]]": the advance of each CID in thousandths of the em
  // (the character's cell: half an em a byte, as texts are laid out).
  std::string WidthArray() const;
  // "ABCDEF+IPAGothic": the subset's name, its tag taken from the glyphs.
  std::string SubsetName() const;

  // Metrics in thousandths of the em for the font descriptor.
  int Ascent() const { return ascent_; }
  int Descent() const { return descent_; }
  const int* BBox() const { return bbox_; }

 private:
  struct Cid {
    std::uint32_t glyph = 0;  // glyph of the full font
    char32_t unicode = 0xFFFD;
    int width = 1000;
  };
  std::uint16_t CidOf(std::uint16_t code, bool twoBytes, bool vertical);
  std::uint32_t VerticalGlyph(char32_t ch, std::uint32_t glyph);

  struct Hb;
  std::unique_ptr<Hb> hb_;
  std::string postScriptName_;
  std::vector<Cid> cids_;  // index CID - 1
  // CID + 1 of each CP932 code (0: not yet asked), horizontal and vertical.
  std::vector<std::uint16_t> codeCid_[2];
  std::vector<std::uint32_t> newGlyph_;  // index CID - 1: glyph of the subset
  std::string program_;
  int ascent_ = 880, descent_ = -120;
  int bbox_[4] = {0, -120, 1000, 880};
};

}  // namespace tv
