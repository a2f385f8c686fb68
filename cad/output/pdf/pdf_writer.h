#pragma once
// CPdfWriter: the object and stream layer of the PDF export.  It writes one
// single-page PDF 1.3 file whose lines end in CR LF: it numbers and records
// the objects, deflates the page's one content stream as it is written (in
// pieces packed on worker threads while the drawing goes on; to a file a
// buffer at a time, its /Length filled into the room left for it once
// known; to a sink collected in memory), writes the font objects, the
// cross-reference table and the trailer, and turns drawing primitives
// (drawing millimetres) into PDF operators in points.
//
// Object numbers are fixed: 1 information, 2 catalog, 3 outlines, 4 page
// tree, 5 page, 6 content stream, then three objects per used font slot
// (Type0 font, CID font, descriptor) from 7 upward in slot order, then
// three per embedded face (font program, CID-to-glyph map, ToUnicode map),
// Gothic before Mincho.  Objects must be written in numeric order.
//
// Texts are drawn in the IPA fonts the screen draws them in (IPAGothic for
// the Gothic slots, IPAMincho for the Mincho ones), embedded as subsets of
// the glyphs used (pdf_font_subset.h).  When a face's font file cannot be
// opened its slots name the Japanese fonts without embedding them and the
// texts keep their CP932 bytes (90ms-RKSJ), for the reader to substitute.
//
// The file is written beside the target under a temporary name and only
// replaces the target when Close finds no error; a failed export leaves the
// old file as it was and no temporary.  Once an error is set nothing more is
// written.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cad/model/fig_records.h"
#include "cad/output/pdf/pdf_font_subset.h"
#include "common/geometry/geo.h"

namespace tv {

// Millimetres to points as the exported page measures them.
inline constexpr double PDF_PT_PER_MM = 2.834646;
inline constexpr int PDF_FONT_SLOTS = 8;
inline constexpr int PDF_WIDTHS = 17;
inline constexpr int PDF_DASHES = 15;
// zlib's level for the page's content stream.  On drawing operators of
// lines, arcs and texts level 1 takes about four fifths of level 2's time
// for a stream 3 to 4 % larger, level 2 about a seventh of level 9's time
// for a stream a tenth larger (level 4: a twentieth larger than level 2 at
// half again its time).  The font streams, small, keep level 9.
inline constexpr int PDF_CONTENT_LEVEL = 1;

// The font slot of a text: 1 for a Mincho face, + 2 italic, + 4 vertical.
int PdfFontSlot(const char* faceName, bool italic, bool vertical);
// The base font name of a slot ("@MS-Mincho,Italic" for 7).
const char* PdfFontName(int slot);

// "%.Nf" of v without trailing zeros and then without a trailing point;
// "-0" becomes "0".
std::string PdfNumber(double v, int decimals);

class CPdfWriter {
 public:
  // Where the file's bytes go: true when all n bytes were taken.
  using Sink = std::function<bool(const char* data, std::size_t n)>;

  CPdfWriter();
  ~CPdfWriter();
  CPdfWriter(const CPdfWriter&) = delete;
  CPdfWriter& operator=(const CPdfWriter&) = delete;

  // ---- file level, in calling order ----
  // Creates the temporary file beside path and writes the header; false
  // (reported) when it cannot be made.
  bool Open(const std::filesystem::path& path);
  // The same over a sink (a failing one in tests, memory for benchmarks).
  bool Open(Sink sink, std::string name = {});
  void BeginObject(int n);
  void EndObject();
  void WriteDictObject(int n, std::string_view body);
  // Resets the pen state and starts collecting and deflating the stream.
  bool BeginStream();
  void Write(std::string_view text);
  // Writes the stream dictionary and the deflated data; the caller then
  // writes EndObject.
  bool EndStream();
  void WriteFonts();
  void WriteXref();
  // Writes the end marker; with no error the file replaces the target.
  // True when it did.
  bool Close();

  bool Failed() const { return error_; }
  // Sets the error (the first message is kept and reported).
  void Fail(const std::string& message);
  // Deflate level of the content stream (PDF_CONTENT_LEVEL unless set; 0
  // writes the stream as it is).
  void SetLevel(int level) { level_ = level; }
  // Worker threads that deflate the content stream's pieces while it is
  // drawn: -1 (the default) as many as the machine has idle processors,
  // started once the stream has grown large, 0 none, more from the first
  // piece.  The bytes written are the same for any count.
  void SetDeflateWorkers(int workers) { deflateWorkers_ = workers; }

  // ---- set-up ----
  void SetPageTransform(double scale, const tagBPOINT& pageCentre, const tagBPOINT& drawingCentre);
  bool GetTextScale(double* scale) const;
  void SetNumberFormat(int decimals) { decimals_ = decimals; }
  void SetColorOn(bool on) { colorOn_ = on; }
  void SetWidthsOn(bool on) { widthsOn_ = on; }
  void SetWidthByPen(bool on) { widthByPen_ = on; }
  // 17 widths in millimetres: with byPen all from the pens' widths,
  // otherwise from the document's widths with entry 0 writing nothing.
  void BuildWidthTable(bool byPen, const double* widths);
  // The document's 15 line types (type 0 is always solid).
  void BuildDashTable(const tagLINETYPE* types);
  const std::vector<std::string>& DashStrings() const { return dashes_; }
  const std::vector<std::string>& WidthStrings() const { return widths_; }

  // ---- primitives (drawing millimetres) ----
  // "x y" in points; empty for a point that is not finite.
  std::string FormatPoint(const tagBPOINT& pt) const;
  void MoveTo(const tagBPOINT& pt);
  void LineTo(const tagBPOINT& pt);
  void DrawLine(const tagBLINE& line);
  // count < 0: a closed shape filled white.
  void DrawPolyline(int count, const tagBPOINT* points);
  // r < 0: filled white.
  void DrawArc(const tagBCIRC& arc);
  // The arc as Bezier pieces from start (the current point).
  void AppendArc(const tagBCIRC& arc, const tagBPOINT& start, bool forwards);
  // 3k + 1 control points; any other count is drawn as a polyline.
  void DrawBezierCurve(const tagBPOINT* points, int count);
  void DrawDot(const tagBPOINT& pt);
  void SetTextMatrix(double angle, bool vertical);
  // bytes: CP932 text; slot: its font slot, whose embedded face (when it
  // has one) gives the CIDs written, else the bytes go as they are.  The
  // embedded italic lines lean by a text matrix of their own.
  void DrawText(const tagBPOINT& pos, const std::string& fontText, const std::string& scaleText,
                double height, const std::string& bytes, int slot = -1);

  // ---- colours (0x00BBGGRR), pens, widths ----
  void SetStrokeColor(std::uint32_t colour);
  void SetFillColor(std::uint32_t colour);
  void SetSolidFillColor(std::uint32_t colour);
  void SetTextFillColor(std::uint32_t colour);
  void ResetFillState();
  void SetWidth(int index);
  // pen: the print pen (0-16) standing for the colour when widths go by
  // pen; negative when the colour has none.
  void SetEntityPen(int widthIndex, std::uint32_t colour, int pen, int lineType);
  void SetOverlayPen(std::uint32_t colour, double widthMm);
  void SetExplicitWidth(double widthMm);

  // Marks a font slot as used by the page; the first slot of a face opens
  // the face's font file.
  void UseFont(int slot);
  bool FontUsed(int slot) const { return slot >= 0 && slot < PDF_FONT_SLOTS && fontUsed_[slot]; }
  // Whether the slot's texts are written in its embedded face.
  bool FontEmbedded(int slot) const;
  // The font files of the Gothic and Mincho faces (kept across Open; an
  // empty path: the system's IPA font).  A file that cannot be opened
  // leaves its face's texts not embedded.
  void SetFontFiles(const std::filesystem::path& gothic, const std::filesystem::path& mincho);
  int ObjectCount() const { return static_cast<int>(offsets_.size()); }

 private:
  struct FileTarget;
  void RawWrite(std::string_view bytes);
  void FlushOut();
  // Appends stream bytes (deflated, or the text when not deflating) to
  // the collected stream; to a file a buffer at a time.
  void PutDeflated(const char* data, std::size_t n);
  // Appends the deflated pieces that are ready, in order; all: waits for
  // every piece.  Waits for the oldest when too many are pending.
  void TakePackedPieces(bool all);
  void StreamWrite(std::string_view text);
  void SpillStream();
  tagBPOINT Map(const tagBPOINT& pt) const;
  // Writes "x y" in points at p (room for 136 characters) and returns the
  // end; null for a point that is not finite.
  char* PutPoint(char* p, const tagBPOINT& pt) const;
  std::string WidthOperator(double mm) const;

  void WriteDeflatedStream(int n, const std::string& dict, const std::string& data);

  bool fontUsed_[PDF_FONT_SLOTS]{};
  // The Gothic (0) and Mincho (1) faces: their files and, once a slot of
  // the face is used, the opened font (null when it cannot be opened).
  std::filesystem::path faceFiles_[2];
  std::unique_ptr<PdfFontSubset> faces_[2];
  bool faceTried_[2]{};
  bool error_ = false;
  std::string errorMessage_;
  std::unique_ptr<FileTarget> file_;
  Sink sink_;
  std::string name_;
  std::string out_;  // bytes not yet given to the sink
  std::uint64_t pos_ = 0;  // file position of the next byte
  bool transformOn_ = false;
  double scale_ = 1.0;
  tagBPOINT drawingCentre_{0, 0};
  tagBPOINT pageCentre_{0, 0};
  int decimals_ = 3;
  int level_ = PDF_CONTENT_LEVEL;
  int deflateWorkers_ = -1;
  std::vector<std::uint64_t> offsets_;
  bool colorOn_ = true;
  std::uint32_t strokeColor_ = 0;
  // The stroke colour operators written so far ("r g b RG"), by colour.
  struct StrokeText {
    std::uint32_t colour = 0;
    bool used = false;
    unsigned char size = 0;
    char text[32];
  };
  static constexpr std::size_t kStrokeTexts = 16;
  StrokeText strokeTexts_[kStrokeTexts];
  std::int64_t fillColor_ = 0;
  int dashIndex_ = 0;
  bool widthsOn_ = true;
  int widthIndex_ = -1;
  double explicitWidth_ = -1.0;
  bool widthByPen_ = false;
  std::vector<std::string> dashes_;
  std::vector<std::string> widths_;
  bool textFillSet_ = false;
  bool vertical_ = false;
  double textAngle_ = 0;
  double baseDx_ = 0, baseDy_ = 1;
  std::string textMatrix_;
  bool buffering_ = false;
  std::vector<unsigned char> buffer_;  // the collected (deflated) stream
  std::size_t bufferUsed_ = 0;
  // A file target: the content stream goes to it a buffer at a time
  // (direct_), spilled_ bytes so far, and its length is written at
  // lengthAt_ once known.
  std::function<bool(std::uint64_t offset, std::string_view bytes)> patch_;
  bool direct_ = false;
  std::uint64_t spilled_ = 0;
  std::uint64_t lengthAt_ = 0;
  std::string scratch_;  // a path or text put together before it is written
  bool deflating_ = false;
  unsigned long adler_ = 1;  // Adler-32 of the pieces appended so far
  class Deflater;
  std::unique_ptr<Deflater> z_;
};

}  // namespace tv
