#pragma once
// What the SVG and the HTML+VML writers share: their options (the "WEB"
// conversion settings), colours in "#rrggbb", the rule that decides which
// entities are written, the drawing's paper frame, number formats that do
// not depend on the locale, and the text escapes.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "cad/engine/device.h"
#include "cad/model/export_primitives.h"
#include "cad/model/fig_records.h"

namespace tv {

class CDrawDoc;

struct WebOptions {
  int outputLayer = 0;  // "Output_Layer": 0 every entity, 1 only visible ones
  bool savePoints = true;  // "Figure" first value
  bool saveTexts = true;  // second
  bool saveHatches = true;  // third
  // "Line_Type": per line type 1-14, 0 left out, 1 with its dashes, 2 solid.
  // Entry 0 (the solid type) is always written solid.
  std::array<int, 15> lineTypeModes{2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  int vmlSize = 600;  // "Vml_Size": points, above 0
  int svgWide = 1;  // "SVG_Wide": minimum stroke width as a width index; -1 the last
  FigColor background = 0xFFFFFF;  // the screen background
  int pointWidth = 1;  // width index of point markers
  std::string versionText;  // after "Calderwyn Tevara"
  // The export time as the comments show it (empty: now, local time).
  std::function<std::string()> now;
  ExportHooks exportHooks;
  // A single-line text prepared for output: variables replaced, a link
  // text <A HREF="target">label</A> reduced to its label with the target
  // in *target.  Unset: only the link form is recognised.
  std::function<std::string(const CDrawDoc&, const tagFIGTEXT&, std::string* target)> expandText;
};

// The options of the running program (filled by the shell) and of one
// export (loadOptions, when set, reads the settings again).
struct WebProgram {
  WebOptions options;
  std::function<WebOptions()> loadOptions;
  WebOptions Options() const { return loadOptions ? loadOptions() : options; }
};

// "#rrggbb" (lower-case hex) of a colour 0x00BBGGRR.
std::string WebColor(FigColor colour);
// The same of an entry of the document's colour table (0 for an index
// outside it).
std::string WebColorOf(const CDrawDoc& doc, int colour);
// The VML dash style of a line type written with its dashes, "" for the
// solid type 0 and for types outside 0-14.
const char* WebDashStyle(int lineType);

// The "generator" of the comments: "Calderwyn Tevara" and the version.
std::string WebGenerator(const WebOptions& o);
std::string WebNow(const WebOptions& o);

// The paper frame of the drawing (lower-left, upper-right).
tagBLINE WebPaperFrame(const CDrawDoc& doc);

// Live and, with the visible option, shown.
bool WebLive(const CDrawDoc& doc, const tagFIGHEADS& head, const WebOptions& o);
// The same for a line entity, which also needs a width above 0; and the
// mode of its line type (0 when the line type is left out or unknown).
bool WebLineWritten(const CDrawDoc& doc, const tagFIGHEAD& head, const WebOptions& o);
int WebLineTypeMode(const WebOptions& o, int lineType);

// "%.1f" with a ".0" ending removed; "%g"; "%.3f"; whatever the locale.
std::string WebFixed1(double v);
std::string WebG(double v);
std::string WebFixed3(double v);

// The text as Unicode code points (from CP932; an undecodable byte is
// passed over).
std::u32string WebCodePoints(std::string_view cp932);
// UTF-8 of one code point.
void WebAppendUtf8(std::string* out, char32_t c);
// XML attribute or text content (UTF-8 in): & < > " ' escaped, control
// characters left out.
std::string WebXmlEscape(std::string_view utf8);
// A link target that may stand in an anchor: http, https, mailto, file or
// a relative target (no other scheme, no control characters).
bool WebSafeLink(std::string_view utf8);
// A single-line text reduced to its label when it has the link form
// <A HREF="target">label</A> (any case, blanks allowed); the target goes
// to *target.  Other texts are returned as they are.
std::string WebSplitLinkText(const std::string& text, std::string* target);

// Builds a page with build and writes it to path atomically, with the
// progress text on the status bar; a page that could not be built is
// reported and nothing is written.
bool ExportWebPage(CDrawDoc& doc, const std::filesystem::path& path, const WebOptions& o,
                   bool (*build)(CDrawDoc&, const WebOptions&, std::string*));

}  // namespace tv
