// Embedded text codes: the code table by prefix (number formats, now or
// the file's time), the eras, the scale texts, the file-name cuts on
// character boundaries, the long forms, anchor texts and the expansion of
// a drawing's texts for export.

#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/time.h>

#include <filesystem>
#include <fstream>

#include "cad/engine/text_codes.h"
#include "cad/model/doc_summary.h"
#include "cad/model/draw_doc.h"
#include "platform/mbcs.h"

namespace {

using tv::EmbeddedTextSource;

// CP932 texts.
const std::string kPlanTvd = "\x95\xbd\x96\xca\x90\x7d.tvd";  // 平面図.tvd
// Three characters of two bytes each, six bytes in all; the cuts %f3 and %f4 below depend on that
// width.
const std::string kPlan = "\x95\xbd\x96\xca\x90\x7d";  // 平面図
const std::string kThursday = "\x96\xd8";  // 木
const std::string kAfternoon = "\x8c\xe3";  // 後
const std::string kMorning = "\x91\x4f";  // 前

// Takes the calendar year and a month from 1 to 12, while std::tm counts years from 1900 and
// months from 0: 2009, 3 is stored as 109, 2.
std::tm Tm(int y, int mo, int d, int h, int mi, int s) {
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = s;
  // With -1 mktime works out itself whether daylight saving time applies; a fixed 0 could move the
  // hour on a summer date.
  t.tm_isdst = -1;
  std::mktime(&t);  // fills in the weekday
  return t;
}

// The current time and the file's time differ in each field, and one is after noon, the other
// before, so a code that reads the wrong one gives a wrong value.
EmbeddedTextSource Source() {
  EmbeddedTextSource src;
  src.path = "/d/" + kPlanTvd;
  src.title = kPlanTvd;
  src.scale = 50;
  // Only the print scale codes use this ratio: 50 / 2 = 25 gives "1/25" for %sp and %SP, while %SS
  // stays "1/50".
  src.printRatio = 2;
  src.summaryTitle = "T";
  src.summarySubject = "S";
  src.summaryAuthor = "A";
  src.summaryKeywords = "K";
  src.editTime = "1 : 30";
  src.now = Tm(2009, 3, 5, 14, 7, 9);  // a Thursday
  src.fileTime = Tm(2008, 1, 2, 3, 4, 5);
  return src;
}

TEST(EmbeddedText, CodesExpandByTheirPrefix) {
  struct Case {
    const char* text;
    std::string value;
  };
  // For numbers, $ adds no padding, % and = pad with a zero, & and _ with a blank. $Y is the era
  // year, 2009 - 1988 = 21, and $h the 12-hour form of 14. The file dates don't follow one rule
  // per prefix: _F pads with blanks but _f with zeros, and = is the other way round, so each pair
  // is pinned separately.
  const Case cases[] = {
      // Numbers in the prefix's format; $ & % now, _ = the file's time.
      {"$Y", "21"},
      {"%y", "09"},
      {"&y", " 9"},
      {"$H", "14"},
      {"_H", " 3"},
      {"=H", "03"},
      {"$h", "2"},
      {"%M", "07"},
      {"$S", "9"},
      {"$m", "3"},
      {"%d", "05"},
      {"$N", kAfternoon},
      {"_N", kMorning},
      {"$n", "PM"},
      {"=n", "AM"},
      {"$W", kThursday},
      {"$T", "1 : 30"},
      // File name, path and dates.
      {"%f", kPlanTvd},
      {"$f", kPlan},
      {"&f", kPlan},
      {"$F", "/d/" + kPlanTvd},
      {"_F", "2008/ 1/ 2 03:04:05"},
      {"=F", "2008/01/02 03:04:05"},
      {"_f", "2008/01/02"},
      {"=f", "2008/ 1/ 2"},
      // Three characters.
      {"$y4", "2009"},
      {"_Y4", "2008"},
      {"%SS", "1/50"},
      {"%ss", "50"},
      {"%sp", "1/25"},
      {"%SP", "1/25"},
      {"%mm", "T S"},
      {"%m1", "T"},
      {"%m2", "S"},
      {"$MA", "MAR"},
      {"_wa", "WED"},
      {"%f3", "\x95\xbd"},  // the third byte starts a character: two bytes
      {"%f4", "\x95\xbd\x96\xca"},
      {"%ff", kPlan},
      // Five characters, any case.
      {"&path", "/d/" + kPlanTvd},
      {"&PATH", "/d/" + kPlanTvd},
      {"&File", kPlanTvd},
      {"&date", "2009/03/05"},
      {"&time", "14:07"},
      {"&titl", "T"},
      {"&subj", "S"},
      {"&name", "A"},
      {"&keyw", "K"},
  };
  const EmbeddedTextSource src = Source();
  for (const Case& c : cases) {
    std::string out;
    EXPECT_TRUE(tv::ExpandEmbeddedText(c.text, src, &out)) << c.text;
    EXPECT_EQ(out, c.value) << c.text;
  }
}

TEST(EmbeddedText, OtherTextsAndEmptyValuesStayAsTheyAre) {
  EmbeddedTextSource src = Source();
  // Near misses: a code must match in length, prefix and letters. "$path" has the wrong prefix,
  // "&pat" is one character short, "&paths" one too long, "%sS" mixes the cases and "$f " ends in
  // a blank.
  const char* const texts[] = {"$x",  "ab",  "%",   "&pat", "$path",  "%SSS",
                               "%f0", "%fg", "%sS", "%MA",  "&paths", "$f "};
  for (const char* t : texts) {
    // The preset value shows that a failed expansion leaves the output string alone.
    std::string out = "untouched";
    EXPECT_FALSE(tv::ExpandEmbeddedText(t, src, &out)) << t;
    EXPECT_EQ(out, "untouched") << t;
  }
  src.path.clear();
  src.summaryTitle.clear();
  // %mm joins title and subject, so both are emptied before it is expected to fail.
  src.summarySubject.clear();
  for (const char* t : {"$F", "&path", "%mm", "%m1"}) {
    std::string out;
    EXPECT_FALSE(tv::ExpandEmbeddedText(t, src, &out)) << t;
  }
}

TEST(EmbeddedText, EraYearsFollowTheEraChange) {
  struct Case {
    std::tm now;
    const char* value;
  };
  // The era changes on a day, not at a new year: 30 April 2019 is still 2019 - 1988 = 31, the next
  // day is already year 1, and 2024 - 2018 = 6.
  const Case cases[] = {
      {Tm(2009, 6, 1, 0, 0, 0), "21"},
      {Tm(2019, 4, 30, 23, 59, 0), "31"},
      {Tm(2019, 5, 1, 0, 0, 0), "1"},
      {Tm(2024, 6, 1, 0, 0, 0), "6"},
  };
  EmbeddedTextSource src = Source();
  for (const Case& c : cases) {
    src.now = c.now;
    std::string out;
    ASSERT_TRUE(tv::ExpandEmbeddedText("$Y", src, &out));
    EXPECT_EQ(out, c.value) << c.now.tm_year + 1900 << "-" << c.now.tm_mon + 1;
  }
}

TEST(EmbeddedText, ScaleTexts) {
  struct Case {
    double scale;
    const char* text;
    const char* ss;
  };
  // From 1 upwards the scale is the denominator, below 1 its inverse is the numerator: 0.4 gives 1
  // / 0.4 = 2.5, so "2.5/1". %ss gives just that number without its fraction, "2" for both 2.5 and
  // 0.4. The small remainder of 100.04 is dropped from both texts.
  const Case cases[] = {
      {50, "1/50", "50"},    {0.5, "2/1", "2"},   {1, "1/1", "1"},          {2.5, "1/2.5", "2"},
      {1.0 / 3, "3/1", "3"}, {0.4, "2.5/1", "2"}, {100.04, "1/100", "100"},
  };
  EmbeddedTextSource src = Source();
  for (const Case& c : cases) {
    EXPECT_EQ(tv::FormatScaleText(c.scale), c.text) << c.scale;
    src.scale = c.scale;
    std::string out;
    ASSERT_TRUE(tv::ExpandEmbeddedText("%SS", src, &out));
    EXPECT_EQ(out, c.text);
    ASSERT_TRUE(tv::ExpandEmbeddedText("%ss", src, &out));
    EXPECT_EQ(out, c.ss) << c.scale;
  }
  // A broken scale reads as full size instead of printing "inf".
  EXPECT_EQ(tv::FormatScaleText(0), "1/1");
  EXPECT_EQ(tv::FormatScaleText(-3), "1/1");
}

TEST(EmbeddedText, LongValuesAreCutOnACharacterBoundary) {
  EmbeddedTextSource src = Source();
  // The single byte in front puts each character boundary at an odd offset, so 1 + 2 * 129 = 259
  // bytes is the longest whole text below 260.
  src.path = "a";
  for (int i = 0; i < 200; ++i) src.path += "\x95\xbd";  // 平
  std::string out;
  ASSERT_TRUE(tv::ExpandEmbeddedText("&path", src, &out));
  EXPECT_EQ(out.size(), 259u);  // 260 would split a character
  EXPECT_EQ(cw::MbSafeLength(out, out.size()), out.size());
  EXPECT_EQ(out, src.path.substr(0, 259));
}

TEST(LinkText, AnchorsSplitIntoLabelAndTarget) {
  struct Case {
    std::string text;
    bool anchor;
    std::string label;
    std::string target;
  };
  // These lie on either side of the length limit: 519 bytes come back as the target, while 520
  // give an empty target but still count as an anchor with its label.
  const std::string longTarget(519, 'x'), tooLong(520, 'x');
  // The tag may be in either case and have several blanks before HREF, but at least one is
  // required. An unquoted target still makes an anchor, with an empty target. An empty label or a
  // missing closing tag makes the text no anchor at all.
  const Case cases[] = {
      {"<A HREF=\"x.tvd\">\x95\xbd\x96\xca</A>", true, "\x95\xbd\x96\xca", "x.tvd"},
      {"<a  href=\"http://e.com\">go</a>", true, "go", "http://e.com"},
      {"<A HREF=x.tvd>lab</A>", true, "lab", ""},
      {"<A HREF=\"" + longTarget + "\">l</A>", true, "l", longTarget},
      {"<A HREF=\"" + tooLong + "\">l</A>", true, "l", ""},
      {"<A HREF=\"x.tvd\"></A>", false, "", ""},
      {"<AHREF=\"x\">l</A>", false, "", ""},
      {"<A HREF=\"x\">l</B>", false, "", ""},
      {"<A HREF=\"x\"", false, "", ""},
      {"plain", false, "", ""},
  };
  for (const Case& c : cases) {
    std::string_view label;
    // The stale value must be gone afterwards even when the text is no anchor, so callers can rely
    // on the target in both cases.
    std::string target = "stale";
    EXPECT_EQ(tv::SplitLinkText(c.text, &label, &target), c.anchor) << c.text;
    if (c.anchor) {
      EXPECT_EQ(label, c.label) << c.text;
    }
    EXPECT_EQ(target, c.target) << c.text;
  }
}

TEST(EmbeddedText, DrawingTextsExpandForExport) {
  // The process id in the name keeps test runs at the same time out of each other's directory.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("cw_text_codes_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The path is UTF-8 but the expected values are CP932, so %f and $f also cover the conversion of
  // the name.
  const std::string file = (dir / "\xe5\xb9\xb3\xe9\x9d\xa2\xe5\x9b\xb3.tvd").string();  // UTF-8
  // The unnamed stream is closed at the end of this statement, so its write can't overwrite the
  // file time set below.
  std::ofstream(file) << "x";
  // The file was last written on 2008-01-02 at noon.
  std::tm when = Tm(2008, 1, 2, 12, 0, 0);
  const timeval times[2] = {{std::mktime(&when), 0}, {std::mktime(&when), 0}};
  ASSERT_EQ(::utimes(file.c_str(), times), 0);

  tv::CDrawDoc doc;
  doc.SetPathAndTitle(file, false);
  doc.m_dCurScale = 0.5;
  // The subject stays unset, which is why %m2 is expected back as its own text below.
  doc.Summary()->SetTitle("T");
  struct Case {
    const char* text;
    std::string shown;
    std::string target;
  };
  const Case cases[] = {
      {"%f", kPlanTvd, ""},
      {"$f", kPlan, ""},
      {"%SS", "2/1", ""},
      {"_f", "2008/01/02", ""},
      {"%m1", "T", ""},
      {"%m2", "%m2", ""},
      {"&pat", "&pat", ""},
      {"<A HREF=\"x.tvd\">\x95\xbd\x96\xca</A>", "\x95\xbd\x96\xca", "x.tvd"},
      {"plain", "plain", ""},
  };
  for (const Case& c : cases) {
    std::string target = "stale";
    EXPECT_EQ(tv::ExpandTextForExport(doc, &target, c.text), c.shown) << c.text;
    EXPECT_EQ(target, c.target) << c.text;
  }
  // This overload has no success flag: a text that is no code comes back unchanged.
  EXPECT_EQ(tv::ExpandEmbeddedText("%f", doc), kPlanTvd);
  EXPECT_EQ(tv::ExpandEmbeddedText("plan", doc), "plan");
  std::filesystem::remove_all(dir);
}

}  // namespace
