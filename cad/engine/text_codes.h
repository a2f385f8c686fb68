#pragma once
// Embedded text codes and link texts.
//
// A text whose whole content is a short code shows a value instead: the
// drawing's file name or path, the date and time (now, or of the drawing's
// file), the drawing scale, the print scale or a summary property.  A code
// is a prefix character of "$&%_=" followed by one letter ("%f", "_F"),
// two characters ("%SS", "&y4", "%f3") or four letters ("&path", any
// case).  The prefix chooses the number format (index 0-4: "%d", "%2d",
// "%02d", "%2d", "%02d") and the time (0-2 now, 3-4 the file's
// modification time).  A text of the form <A HREF="target">label</A> is
// shown by its label and keeps its target.  Texts are CP932 byte strings;
// every expansion is built in a growable string and is never cut inside a
// double-byte character.

#include <ctime>
#include <string>
#include <string_view>

namespace tv {

class CDrawDoc;
class DrawContext;

// What the codes read, gathered once per expansion.
struct EmbeddedTextSource {
  std::string path;  // the drawing's full path, CP932; "" for an unsaved drawing
  std::string title;  // the drawing's file name, CP932
  double scale = 1.0;  // drawing scale (1 full size, below 1 enlargement)
  double printRatio = 1.0;  // the output's print ratio (the scale as printed)
  std::string summaryTitle, summarySubject, summaryAuthor, summaryKeywords;  // CP932
  std::string editTime;  // total editing time, "hours : minutes"
  std::tm now{};  // local time now
  std::tm fileTime{};  // local modification time of the file (now when unknown)
};

// The source of a drawing: its path, title, scale and summary, the clock
// now and the file's modification time.  The print ratio comes from the
// context when one is given.
EmbeddedTextSource EmbeddedTextSourceOf(CDrawDoc& doc, const DrawContext* dc = nullptr);

// Whether the text has the outer form of a code or an anchor (length 2, 3
// or 5 starting with a prefix, or starting with "<"): a cheap test before
// the source is gathered.
bool IsEmbeddedTextCandidate(std::string_view text);

// The value of a code into *out; false (and *out untouched) when the text
// is no code or its value is empty.  Values longer than 260 bytes are cut
// to 260 on a character boundary.
bool ExpandEmbeddedText(std::string_view text, const EmbeddedTextSource& source, std::string* out);
// The same for a drawing now; the text itself when it is no code.
std::string ExpandEmbeddedText(std::string_view text, CDrawDoc& doc,
                               const DrawContext* dc = nullptr);

// "1/50" for a scale of 50, "2/1" for 0.5: the scale, or its inverse below
// 1, with one decimal and trailing zeros and point removed.  A scale that
// is not a positive number reads as 1.
std::string FormatScaleText(double scale);

// An anchor text <A HREF=...>label</A> (the tag and HREF= in any case, one
// or more spaces after the A): true, with *label (may be null) the label
// and *target (may be null) the target when it is in double quotes and
// shorter than 520 bytes, else empty.  False for any other text (and
// *target emptied); a text with an empty label is no anchor.
bool SplitLinkText(std::string_view text, std::string_view* label, std::string* target);

// The text as an export writes it: a code's expansion, an anchor's label
// (its target into *target when given), else the text itself.
std::string ExpandTextForExport(CDrawDoc& doc, std::string* target, std::string_view text,
                                const DrawContext* dc = nullptr);

}  // namespace tv
