/*
 * Replaces a text that is wholly a short code with a value from the drawing, its file, its summary
 * or the clock, and takes link texts apart into label and target. The cheap candidate test comes
 * first, so path, clock and file status are gathered only for texts that may need them. The prefix
 * is then turned into an index, and the text's length picks the two-, three- or five-character
 * lookup. An empty result from a lookup means "no code", and the callers that return a string then
 * give back the original text.
 */
#include "cad/engine/text_codes.h"

#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "cad/engine/draw_context.h"
#include "cad/model/doc_summary.h"
#include "cad/model/draw_doc.h"
#include "platform/cp932.h"
#include "platform/mbcs.h"

namespace tv {

namespace {

// The position of a character here is its prefix index, which picks the entry of kNumberFormats
// and the clock or file time. Reordering the characters changes the meaning of existing texts, and
// a new one needs a format of its own.
constexpr std::string_view kPrefixes = "$&%_=";
constexpr const char* kNumberFormats[5] = {"%d", "%2d", "%02d", "%2d", "%02d"};
constexpr std::size_t kMaxValueBytes = 260;

// Weekday names, Sunday first (CP932).
constexpr const char* kWeekdays[7] = {
    "\x93\xfa",  // 日
    "\x8c\x8e",  // 月
    "\x89\xce",  // 火
    "\x90\x85",  // 水
    "\x96\xd8",  // 木
    "\x8b\xe0",  // 金
    "\x93\x79",  // 土
};
constexpr const char* kBeforeNoon = "\x91\x4f";  // 前
constexpr const char* kAfterNoon = "\x8c\xe3";  // 後
constexpr const char* kMonthAbbr[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                        "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
constexpr const char* kWeekdayAbbr[7] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};

int PrefixIndex(char c) {
  const std::size_t i = kPrefixes.find(c);
  return i == std::string_view::npos ? -1 : static_cast<int>(i);
}

// The prefix must be 0-4, as it indexes the formats unchecked. The value 5 gives "5" for 0, a
// space and 5 for 1 or 3, and "05" for 2 or 4.
std::string Number(int prefix, long value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, kNumberFormats[prefix], static_cast<int>(value));
  return buf;
}

// strftime returns 0 when the result does not fit, so using its count gives an empty string then
// instead of reading an unspecified buffer.
std::string FormatTime(const std::tm& t, const char* format) {
  char buf[64];
  const std::size_t n = std::strftime(buf, sizeof buf, format, &t);
  return std::string(buf, n);
}

// Every "/0" turned into "/ " (a date without its leading zeros, aligned).
std::string BlankLeadingZeros(std::string s) {
  // "2024/03/05" becomes "2024/ 3/ 5", the same length. Writing the bound as i + 1 < size keeps an
  // empty string from wrapping around.
  for (std::size_t i = 0; i + 1 < s.size(); ++i)
    if (s[i] == '/' && s[i + 1] == '0') s[i + 1] = ' ';
  return s;
}

// The year of the Japanese era: Reiwa from 2019-05-01, Heisei before.
int EraYear(const std::tm& t) {
  const int year = t.tm_year + 1900;
  // tm_mon counts from 0, so 4 is May. April 2019 gives 2019 - 1988 = 31, May 2019 gives 2019 -
  // 2018 = 1.
  const bool reiwa = year > 2019 || (year == 2019 && t.tm_mon >= 4);
  return reiwa ? year - 2018 : year - 1988;
}

// The casts to unsigned char are needed because tolower is undefined for negative values, which
// CP932 lead bytes become where char is signed.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string TitleWithoutExtension(const std::string& title) {
  const std::size_t dot = title.rfind('.');
  return dot == std::string::npos ? title : title.substr(0, dot);
}

// The value of a two-character code, or "" for none.
std::string TwoCharValue(int prefix, char letter, const EmbeddedTextSource& src) {
  const std::tm& t = prefix <= 2 ? src.now : src.fileTime;
  switch (letter) {
    case 'F':
      if (prefix >= 3) {
        const std::string s = FormatTime(t, "%Y/%m/%d %H:%M:%S");
        return prefix == 3 ? BlankLeadingZeros(s) : s;
      }
      return src.path;
    case 'f':
      if (prefix <= 1) return src.title.substr(0, src.title.find('.'));
      if (prefix == 2) return src.title;
      {
        const std::string s = FormatTime(t, "%Y/%m/%d");
        return prefix == 4 ? BlankLeadingZeros(s) : s;
      }
    case 'H':
      return Number(prefix, t.tm_hour);
    case 'h':
      // Only hours above 12 are reduced: 13 gives 1, while noon stays 12 and midnight stays 0.
      return Number(prefix, t.tm_hour > 12 ? t.tm_hour - 12 : t.tm_hour);
    case 'M':
      return Number(prefix, t.tm_min);
    case 'S':
      return Number(prefix, t.tm_sec);
    case 'N':
      return t.tm_hour < 12 ? kBeforeNoon : kAfterNoon;
    case 'n':
      return t.tm_hour < 12 ? "AM" : "PM";
    case 'T':
      return src.editTime;
    case 'W':
    case 'w':
      // The double modulo brings any value, even a negative one, into 0-6, so the table is never
      // read out of bounds.
      return kWeekdays[(t.tm_wday % 7 + 7) % 7];
    case 'Y':
      return Number(prefix, EraYear(t));
    case 'y':
      return Number(prefix, (t.tm_year + 1900) % 100);
    case 'm':
      return Number(prefix, t.tm_mon + 1);
    case 'd':
      return Number(prefix, t.tm_mday);
    default:
      return {};
  }
}

// The number of bytes of a "%f" length digit: 1-9, a-f for 10-15; 0 for none.
int LengthDigit(char c) {
  if (c >= '1' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

std::string ThreeCharValue(int prefix, char c1, char c2, const EmbeddedTextSource& src) {
  const std::tm& t = prefix <= 2 ? src.now : src.fileTime;
  // Tested before the prefix is looked at, so the four-digit year works with all five prefixes;
  // the prefix still decides whose year it is.
  if ((c1 == 'y' || c1 == 'Y') && c2 == '4') return std::to_string(t.tm_year + 1900);
  if (prefix == 2) {
    if (c1 == 'S' && c2 == 'S') return FormatScaleText(src.scale);
    // The scale as printed: a drawing scale of 100 with a print ratio of 2 gives 50, shown as
    // "1/50". A ratio of 0 would divide by zero, so the drawing scale is used alone.
    if ((c1 == 's' || c1 == 'S') && (c2 == 'p' || c2 == 'P'))
      return FormatScaleText(src.printRatio != 0 ? src.scale / src.printRatio : src.scale);
    if (c1 == 's' && c2 == 's') {
      if (!(src.scale > 0) || !std::isfinite(src.scale)) return "1";
      char buf[64];
      // Only the larger number of the scale, without "1/" or "/1": 50 gives "50" and 0.5 gives
      // "2".
      std::snprintf(buf, sizeof buf, "%.0f", src.scale < 1 ? 1 / src.scale : src.scale);
      return buf;
    }
    if (c1 == 'f') {
      const int n = LengthDigit(c2);
      if (n == 0) return {};
      return cw::MbTruncate(TitleWithoutExtension(src.title), static_cast<std::size_t>(n));
    }
    if (c1 == 'm' && c2 == 'm') {
      if (src.summaryTitle.empty() && src.summarySubject.empty()) return {};
      return src.summaryTitle + " " + src.summarySubject;
    }
    if (c1 == 'm' && c2 == '1') return src.summaryTitle;
    if (c1 == 'm' && c2 == '2') return src.summarySubject;
    // With "%" the lookup ends here, so the month and weekday abbreviations below are reached only
    // with the other four prefixes.
    return {};
  }
  const char a = static_cast<char>(std::tolower(static_cast<unsigned char>(c1)));
  const char b = static_cast<char>(std::tolower(static_cast<unsigned char>(c2)));
  if (a == 'm' && b == 'a') return kMonthAbbr[(t.tm_mon % 12 + 12) % 12];
  if (a == 'w' && b == 'a') return kWeekdayAbbr[(t.tm_wday % 7 + 7) % 7];
  return {};
}

std::string FiveCharValue(std::string_view text, const EmbeddedTextSource& src) {
  const std::string_view word = text.substr(1);
  if (EqualNoCase(word, "path")) return src.path;
  if (EqualNoCase(word, "file")) return src.title;
  if (EqualNoCase(word, "date")) return FormatTime(src.now, "%Y/%m/%d");
  if (EqualNoCase(word, "time")) return FormatTime(src.now, "%H:%M");
  if (EqualNoCase(word, "titl")) return src.summaryTitle;
  if (EqualNoCase(word, "subj")) return src.summarySubject;
  if (EqualNoCase(word, "name")) return src.summaryAuthor;
  if (EqualNoCase(word, "keyw")) return src.summaryKeywords;
  return {};
}

bool LocalTime(std::time_t t, std::tm* out) { return localtime_r(&t, out) != nullptr; }

}  // namespace

EmbeddedTextSource EmbeddedTextSourceOf(CDrawDoc& doc, const DrawContext* dc) {
  EmbeddedTextSource src;
  src.path = cw::Utf8ToCp932(doc.GetPathName());
  src.title = cw::Utf8ToCp932(doc.GetTitle());
  src.scale = doc.m_dCurScale;
  if (dc) src.printRatio = dc->mapping.printRatio;
  if (CDocSummaryProps* summary = doc.Summary()) {
    src.summaryTitle = summary->GetTitle();
    src.summarySubject = summary->GetSubject();
    src.summaryAuthor = summary->GetAuthor();
    src.summaryKeywords = summary->GetKeywords();
    src.editTime = summary->GetEditTime();
  }
  LocalTime(std::time(nullptr), &src.now);
  // Set before the stat call, so an unsaved drawing or a file that cannot be read keeps the
  // current time as its file time.
  src.fileTime = src.now;
  struct stat st {};
  if (!doc.GetPathName().empty() && ::stat(doc.GetPathName().c_str(), &st) == 0)
    LocalTime(st.st_mtime, &src.fileTime);
  return src;
}

bool IsEmbeddedTextCandidate(std::string_view text) {
  if (text.empty()) return false;
  if (text[0] == '<') return true;
  return (text.size() == 2 || text.size() == 3 || text.size() == 5) && PrefixIndex(text[0]) >= 0;
}

bool ExpandEmbeddedText(std::string_view text, const EmbeddedTextSource& source, std::string* out) {
  if (text.empty()) return false;
  const int prefix = PrefixIndex(text[0]);
  if (prefix < 0) return false;
  std::string value;
  switch (text.size()) {
    case 2:
      value = TwoCharValue(prefix, text[1], source);
      break;
    case 3:
      value = ThreeCharValue(prefix, text[1], text[2], source);
      break;
    case 5:
      // Word codes exist only for "&"; with another prefix the value stays empty and the text is
      // reported as no code.
      if (prefix == 1) value = FiveCharValue(text, source);
      break;
    default:
      return false;
  }
  // A known code without a value, such as the path of an unsaved drawing, also ends here, so the
  // code itself stays visible.
  if (value.empty()) return false;
  if (value.size() > kMaxValueBytes) value = cw::MbTruncate(value, kMaxValueBytes);
  *out = std::move(value);
  return true;
}

std::string ExpandEmbeddedText(std::string_view text, CDrawDoc& doc, const DrawContext* dc) {
  std::string out;
  if (IsEmbeddedTextCandidate(text) &&
      ExpandEmbeddedText(text, EmbeddedTextSourceOf(doc, dc), &out))
    return out;
  return std::string(text);
}

std::string FormatScaleText(double scale) {
  // Written as a negated comparison so that NaN, which fails every comparison, is caught together
  // with zero and negative scales.
  if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
  const bool reduction = scale >= 1;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", reduction ? scale : 1 / scale);
  std::string number = buf;
  // Stripping needs the decimal point as its stop: "50.0" loses "0" and then ".", leaving "50".
  // Without a point, the zeros of a whole number would be eaten.
  if (number.find('.') != std::string::npos) {
    while (!number.empty() && number.back() == '0') number.pop_back();
    if (!number.empty() && number.back() == '.') number.pop_back();
  }
  return reduction ? "1/" + number : number + "/1";
}

// The label is a view into the given text, so it is valid only as long as that text's storage.
bool SplitLinkText(std::string_view text, std::string_view* label, std::string* target) {
  if (target) target->clear();
  if (text.size() < 3 || text[0] != '<' || (text[1] != 'A' && text[1] != 'a') || text[2] != ' ')
    return false;
  std::size_t i = 3;
  while (i < text.size() && text[i] == ' ') ++i;
  constexpr std::string_view kHref = "HREF=";
  constexpr std::string_view kEnd = "</A>";
  if (text.size() < i + kHref.size() || !EqualNoCase(text.substr(i, kHref.size()), kHref))
    return false;
  const std::size_t valueStart = i + kHref.size();
  if (text.size() < valueStart + kEnd.size() ||
      !EqualNoCase(text.substr(text.size() - kEnd.size()), kEnd))
    return false;
  const std::size_t labelEnd = text.size() - kEnd.size();
  const std::size_t gt = text.find('>', valueStart);
  if (gt == std::string_view::npos || gt + 1 >= labelEnd) return false;  // no label
  // For <A HREF="x">L</A> the value starts at 8, the ">" is at 11 and the end tag at 13, so the
  // label is the 13 - 11 - 1 = 1 byte at 12.
  if (label) *label = text.substr(gt + 1, labelEnd - gt - 1);
  // The distance of at least 2 ensures two separate quotes. With a single quote before ">", both
  // tests would see the same character and the length below would wrap around. An unquoted target
  // leaves *target empty, but the label is still returned.
  if (target && gt >= valueStart + 2 && text[valueStart] == '"' && text[gt - 1] == '"') {
    const std::string_view quoted = text.substr(valueStart + 1, gt - valueStart - 2);
    if (quoted.size() < 520) target->assign(quoted);
  }
  return true;
}

// The target is emptied first, so it is filled only by an anchor with a quoted target. Anchors are
// split without gathering the drawing's data, and the label is copied, so the result does not
// depend on the text's storage.
std::string ExpandTextForExport(CDrawDoc& doc, std::string* target, std::string_view text,
                                const DrawContext* dc) {
  if (target) target->clear();
  if (!IsEmbeddedTextCandidate(text)) return std::string(text);
  std::string out;
  if (text[0] != '<') {
    if (ExpandEmbeddedText(text, EmbeddedTextSourceOf(doc, dc), &out)) return out;
    return std::string(text);
  }
  std::string_view label;
  if (SplitLinkText(text, &label, target)) return std::string(label);
  return std::string(text);
}

}  // namespace tv
