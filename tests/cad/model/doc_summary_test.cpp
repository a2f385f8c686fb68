// The drawing's summary information: initial values, revision, editing
// time and dates, and the round trip through the compound file, judged by
// olefile and gsf as well.
#include "cad/model/doc_summary.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using tv::CDocSummaryProps;

// One minute in FILETIME ticks of 100 ns: 60 seconds times 10,000,000 ticks.
constexpr std::uint64_t kMinute = 600000000ULL;
// 2024-05-01 13:45:10 UTC as a FILETIME.
constexpr std::uint64_t kMay1 = 116444736000000000ULL + 1714571110ULL * 10000000ULL;
// "図面タイトル" in CP932.
const std::string kTitle = "\x90\x7d\x96\xca\x83\x5e\x83\x43\x83\x67\x83\x8b";

using cw::test::RunProgram;
using cw::test::TempFolder;

// Local time is UTC for the date texts of these tests.
struct UtcZone {
  // Saves the current TZ before replacing it. The tzset call makes the C library take up the new
  // zone, without which localtime could go on using the old one.
  UtcZone() {
    const char* tz = std::getenv("TZ");
    // The text is copied, not just pointed to, because the setenv call that follows may invalidate
    // the pointer getenv returned.
    if (tz) saved = tz, had = true;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  // Puts the zone back so that later tests in the same process see the one they started with. A TZ
  // that was not set is removed again, since an empty TZ is a different setting from none.
  ~UtcZone() {
    if (had) ::setenv("TZ", saved.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }
  std::string saved;
  // Tells an unset TZ from one set to an empty text; saved is empty in both cases.
  bool had = false;
};

TEST(DocSummary, InitialValues) {
  CDocSummaryProps p;
  EXPECT_EQ(p.m_wFormat, 0);
  EXPECT_EQ(p.m_dwOsVersion, 0x00020206u);
  EXPECT_EQ(p.m_clsid, cw::kFmtidSummaryInformation);
  ASSERT_EQ(p.GetSections().size(), 1u);
  const cw::CPropertySection& s = p.GetSections()[0];
  EXPECT_EQ(s.GetFormatId(), cw::kFmtidSummaryInformation);
  // The order is part of the expectation: 13 stands before 12, and the id with the high bit set
  // comes last.
  const std::uint32_t order[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,
                                 10, 11, 13, 12, 14, 15, 16, 18, 0x80000002};
  // Types by position, matching the ids above: 30 is VT_LPSTR, 64 VT_FILETIME and 3 VT_I4. Ids 10,
  // 11, 13 and 12 are therefore the time values.
  const std::uint16_t types[] = {cw::VT_I2, 30, 30, 30, 30, 30, 30, 30, 30,
                                 64,        64, 64, 64, 3,  3,  3,  30, 3};
  // Asserted rather than expected, because the loop indexes the properties up to the length of the
  // order array.
  ASSERT_EQ(s.GetProperties().size(), std::size(order));
  for (std::size_t i = 0; i < std::size(order); ++i) {
    EXPECT_EQ(s.GetProperties()[i].id, order[i]) << i;
    EXPECT_EQ(s.GetProperties()[i].type, types[i]) << i;
  }
  EXPECT_EQ(s.GetCodePage(), 932);
  EXPECT_EQ(p.GetRevision(), "0");
  EXPECT_EQ(p.GetTitle(), "");
  EXPECT_EQ(p.GetEditTime(), "0 : 0");  // no edit started yet
  EXPECT_EQ(p.GetPrintDate(), "");  // never printed
}

TEST(DocSummary, SettersAndClearers) {
  CDocSummaryProps p;
  p.SetTitle(kTitle);
  p.SetSubject("sub");
  p.SetAuthor("auth");
  p.SetKeywords("kw");
  p.SetComments("c");
  p.SetLastAuthor("last");
  p.SetAppName("Tevara7");
  p.SetPageCount(3);
  EXPECT_EQ(p.GetTitle(), kTitle);
  EXPECT_EQ(p.GetSubject(), "sub");
  EXPECT_EQ(p.GetAuthor(), "auth");
  EXPECT_EQ(p.GetKeywords(), "kw");
  EXPECT_EQ(p.GetComments(), "c");
  EXPECT_EQ(p.GetLastAuthor(), "last");
  // Bound before the Clear calls below, whose results are read through it, so those calls have to
  // change this section rather than put another in its place.
  const cw::CPropertySection& s = p.GetSections()[0];
  EXPECT_EQ(s.Get(18)->text, "Tevara7");
  EXPECT_EQ(s.Get(14)->integer, 3);
  p.ClearWordCount();
  p.ClearCharCount();
  p.ClearSecurity();
  p.ClearTemplate();
  // Clearing resets a property to 0 or to an empty text but leaves it in the section, which is why
  // the count stays at the initial 18.
  EXPECT_EQ(s.Get(15)->integer, 0);
  EXPECT_EQ(s.Get(7)->text, "");
  EXPECT_EQ(s.GetProperties().size(), 18u);  // nothing added, all replaced in place
}

TEST(DocSummary, Revision) {
  struct Case {
    const char* stored;
    const char* after;
  };
  // Leading blanks are skipped and a text without digits counts as 0, so "abc" becomes "1". The
  // number saturates at the largest 32-bit value: 4294967295 stays as it is instead of wrapping to
  // 0, and 99999999999 is brought down to it.
  const Case cases[] = {{"0", "1"},
                        {"41", "42"},
                        {" 7", "8"},
                        {"abc", "1"},
                        {"4294967294", "4294967295"},
                        {"4294967295", "4294967295"},
                        {"99999999999", "4294967295"}};
  for (const auto& c : cases) {
    CDocSummaryProps p;
    // Property 9 holds the revision text. It is planted through the base class so that counting
    // can start from texts IncrementRevision would not write itself, such as " 7".
    cw::CPropertySet& set = p;
    set.GetSection(cw::kFmtidSummaryInformation)->SetText(9, c.stored);
    p.IncrementRevision();
    EXPECT_EQ(p.GetRevision(), c.after) << c.stored;
  }
  CDocSummaryProps p;
  p.IncrementRevision();
  p.IncrementRevision();
  EXPECT_EQ(p.GetRevision(), "2");
}

TEST(DocSummary, EditTime) {
  std::uint64_t now = kMay1;
  CDocSummaryProps p;
  // The clock captures now by reference, so changing the variable moves time for the summary
  // without any waiting.
  p.SetClock([&] { return now; });
  p.StartEditTime();
  now += 125 * kMinute;
  // The running span is included before it has been added to the property: 125 minutes are 2 hours
  // and 5 minutes.
  EXPECT_EQ(p.GetEditTime(), "2 : 5");
  p.AddEditTime();
  EXPECT_EQ(p.GetSections()[0].Get(10)->filetime(), 125 * kMinute);
  now += 10 * kMinute + 59 * 10000000ULL;  // 10 minutes 59 seconds more
  // 125 stored minutes plus a running 10:59 make 135:59, shown as 2 : 15. Seconds are dropped from
  // the text, not rounded, though the stored value keeps them.
  EXPECT_EQ(p.GetEditTime(), "2 : 15");
  p.AddEditTime();  // counts only the span since the last addition
  EXPECT_EQ(p.GetSections()[0].Get(10)->filetime(), 135 * kMinute + 59 * 10000000ULL);
  EXPECT_EQ(p.GetEditTime(), "2 : 15");
  // The clock now stands before the last addition. The times are unsigned, so a plain difference
  // would wrap to a huge span; it has to count as zero.
  now -= 60 * kMinute;  // a clock set back adds nothing
  EXPECT_EQ(p.GetEditTime(), "2 : 15");
}

TEST(DocSummary, Dates) {
  UtcZone utc;
  std::uint64_t now = kMay1;
  CDocSummaryProps p;
  p.SetClock([&] { return now; });
  p.RecordSaveDate();
  // Midnight is chosen because the text then leaves out the time of day: the create date reads
  // 2024/05/01, while the save date keeps its 13:45:10.
  now = 116444736000000000ULL + 1714521600ULL * 10000000ULL;  // 2024-05-01 00:00:00
  p.RecordCreateDate();
  EXPECT_EQ(p.GetSaveDate(), "2024/05/01 13:45:10");
  EXPECT_EQ(p.GetCreateDate(), "2024/05/01");
  EXPECT_EQ(p.GetPrintDate(), "");
  // Starts non-empty to show that a failing FormatDate clears the output text instead of leaving
  // the old content.
  std::string text = "x";
  EXPECT_FALSE(p.FormatDate(CDocSummaryProps::PID_LASTPRINTED, &text));
  EXPECT_EQ(text, "");
  EXPECT_FALSE(p.FormatDate(99, &text));  // absent
  // One tick after the FILETIME epoch is still 00:00:00 once cut to whole seconds, so just the
  // date is printed.
  EXPECT_EQ(CDocSummaryProps::FormatFileTime(1), "1601/01/01");
  EXPECT_EQ(CDocSummaryProps::FormatFileTime(0x7FFFFFFFFFFFFFFFULL), "");  // beyond the year 9999
  // Nine hours after 13:45:10 is 22:45:10 on the same day.
  now = kMay1 + 9 * 3600ULL * 10000000ULL;
  p.RecordPrintDate();
  EXPECT_EQ(p.GetPrintDate(), "2024/05/01 22:45:10");
}

TEST(DocSummary, StorageRoundTripAndIndependentReaders) {
  TempFolder dir;
  const fs::path file = dir / "sum.tvd";
  CDocSummaryProps p;
  p.SetClock([] { return kMay1; });
  p.SetTitle(kTitle);
  p.SetSubject("\x95\x9b\x91\xe8");  // 副題
  p.SetAuthor("auth");
  p.SetComments(std::string(300, 'c'));
  p.SetAppName("Tevara7");
  p.IncrementRevision();
  p.RecordCreateDate();
  p.RecordSaveDate();
  {
    // The writer lives in its own block so that it is gone before the file is opened for reading.
    cw::CompoundWriter w;
    ASSERT_TRUE(w.Create(file));
    EXPECT_EQ(p.WriteToStorage(nullptr), 0);
    ASSERT_TRUE(w.WriteStream(cw::kContentsStreamName, "[Tevara]", 8));
    ASSERT_EQ(p.WriteToStorage(&w), 1);
    ASSERT_TRUE(w.Commit());
  }
  cw::CompoundStorage root = cw::OpenCompoundFile(file);
  ASSERT_TRUE(root.valid());
  CDocSummaryProps q;
  EXPECT_EQ(q.ReadFromStorage(nullptr), 0);
  ASSERT_EQ(q.ReadFromStorage(&root), 1);
  EXPECT_EQ(q.GetTitle(), kTitle);
  EXPECT_EQ(q.GetSubject(), "\x95\x9b\x91\xe8");
  EXPECT_EQ(q.GetComments(), std::string(300, 'c'));
  EXPECT_EQ(q.GetRevision(), "1");
  // Comparing the serialized sets byte for byte also covers the properties without a check of
  // their own here, such as the dates.
  EXPECT_EQ(q.WriteToStream(), p.WriteToStream());

  int status = 0;
  const std::string judged =
      RunProgram({CW_PYTHON, std::string(CW_SOURCE_DIR) + "/tests/platform/cfb_judge.py",
                  file.string(), "meta"},
                 &status);
  ASSERT_EQ(status, 0) << judged;
  // The texts were set as CP932 bytes but are expected here in UTF-8, so a match shows that the
  // reader found code page 932 in the file and decoded with it.
  for (const char* line :
       {"codepage 932\n", "meta title 図面タイトル\n", "meta subject 副題\n", "meta author auth\n",
        "meta revision_number 1\n", "meta creating_application Tevara7\n", "stream Contents 8 "})
    EXPECT_NE(judged.find(line), std::string::npos) << line << "\n" << judged;
  // The octal bytes expected below, 345 233 263 and 351 235 242, are the UTF-8 forms of the
  // title's first two characters.
  const std::string props = RunProgram({"gsf", "props", file.string(), "dc:title"}, &status);
  ASSERT_EQ(status, 0) << props;
  // gsf prints the title as UTF-8 with octal escapes.
  EXPECT_NE(props.find("\\345\\233\\263\\351\\235\\242"), std::string::npos) << props;
}

TEST(DocSummary, ReadFailuresLeaveTheSummaryUnchanged) {
  TempFolder dir;
  struct Case {
    const char* what;
    std::vector<std::uint8_t> stream;  // empty: no summary stream at all
  };
  cw::CPropertySet other;
  // A well-formed property set under another format id: it can be parsed, and reading fails just
  // because the summary section is not in it.
  other.AddSection(cw::GuidFromString("D5CDD505-2E9C-101B-9397-08002B2CF9AE")).SetText(2, "x");
  const Case cases[] = {
      {"missing stream", {}},
      {"not a property set", {1, 2, 3}},
      {"no summary section", other.WriteToStream()},
  };
  for (const auto& c : cases) {
    // Each case writes over the file of the one before; the storage opened on it went out of scope
    // at the end of that iteration.
    const fs::path file = dir / "bad.tvd";
    cw::CompoundWriter w;
    ASSERT_TRUE(w.Create(file));
    // Gives the missing stream case a valid compound file with some content, so the absent summary
    // is the one thing wrong with it.
    ASSERT_TRUE(w.WriteStream("Contents", "x", 1));
    if (!c.stream.empty()) {
      ASSERT_TRUE(w.WriteStream(cw::kSummaryInformationStreamName, c.stream));
    }
    ASSERT_TRUE(w.Commit());
    cw::CompoundStorage root = cw::OpenCompoundFile(file);
    CDocSummaryProps p;
    p.SetTitle("keep");
    EXPECT_EQ(p.ReadFromStorage(&root), 0) << c.what;
    EXPECT_EQ(p.GetTitle(), "keep") << c.what;
  }
}

TEST(DocSummary, UnicodeSummariesBecomeCp932) {
  TempFolder dir;
  const fs::path file = dir / "u.tvd";
  cw::CPropertySet set;
  cw::CPropertySection& s = set.AddSection(cw::kFmtidSummaryInformation);
  // Property 1 is the code page and 1200 means UTF-16LE, so the bytes f3 56 of the title below are
  // the character U+56F3.
  s.SetInt(1, cw::VT_I2, 1200);
  // "図面" in UTF-16 as the VT_LPSTR of a code page 1200 set.
  s.SetText(2, std::string("\xf3\x56\x62\x97", 4));
  // A VT_LPWSTR is UTF-16 whatever the code page says, so the author takes a different way into
  // CP932 than the title does.
  cw::CProperty author;
  author.id = 4;
  author.type = cw::VT_LPWSTR;
  author.wtext = u"著者";
  s.Set(author);
  {
    cw::CompoundWriter w;
    ASSERT_TRUE(w.Create(file));
    ASSERT_TRUE(w.WriteStream(cw::kSummaryInformationStreamName, set.WriteToStream()));
    ASSERT_TRUE(w.Commit());
  }
  cw::CompoundStorage root = cw::OpenCompoundFile(file);
  CDocSummaryProps p;
  ASSERT_EQ(p.ReadFromStorage(&root), 1);
  EXPECT_EQ(p.GetTitle(), "\x90\x7d\x96\xca");
  EXPECT_EQ(p.GetAuthor(), "\x92\x98\x8e\xd2");
  // The code page property has to change along with the texts; left at 1200, it would make the
  // converted bytes unreadable.
  EXPECT_EQ(p.GetSections()[0].GetCodePage(), 932);
  // Reading replaces the initial properties instead of merging into them, so the default "0" is
  // gone. IncrementRevision then takes the missing text as 0 and stores "1".
  EXPECT_EQ(p.GetRevision(), "");  // absent in that file
  p.IncrementRevision();
  EXPECT_EQ(p.GetRevision(), "1");
}

}  // namespace
