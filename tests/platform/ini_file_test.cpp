// The INI document and the private-profile functions.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ini_file.h"
#include "tests/platform/fifo_guard.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using cw::IniDocument;
using cw::IniFlavor;

namespace {

using cw::test::TempFolder;

}  // namespace

// Covers lookup in one text: names match without regard to case, and the first section and the
// first key of a name win. A line is split at its first '=', so "Name=PDF=printer" keeps the
// second one in the value. Quotes are removed only as a pair, which leaves the lone one of "Half"
// in place.
TEST(IniPrivate, ReadsFirstMatchCaseInsensitivelyTrimmedAndUnquoted) {
  const std::string text =
      "; comment line\r\n"
      "[Mode]\r\n"
      "  Flag =  1 0 1 1  \r\n"
      "flag=9 9 9 9\r\n"
      "Quoted=\"  spaced  \"\r\n"
      "Single='x'\r\n"
      "Half=\"x\r\n"
      "Empty=\r\n"
      "no delimiter line\r\n"
      "[mode]\r\n"
      "Other=2\r\n"
      "[ Printer ]  trailing junk\r\n"
      "Name=PDF=printer\r\n";
  IniDocument doc = IniDocument::Parse(text, IniFlavor::Private);
  struct Case {
    const char* section;
    const char* key;
    const char* want;
  };
  const Case cases[] = {
      {"Mode", "Flag", "1 0 1 1"},
      {"MODE", "FLAG", "1 0 1 1"},
      {"Mode", "Quoted", "  spaced  "},
      {"Mode", "Single", "x"},
      {"Mode", "Half", "\"x"},
      {"Mode", "Empty", ""},
      {"Printer", "Name", "PDF=printer"},
  };
  for (const Case& c : cases) {
    auto v = doc.Get(c.section, c.key);
    // Stops before the dereference below, which is undefined for an empty optional.
    ASSERT_TRUE(v.has_value()) << c.section << "/" << c.key;
    EXPECT_EQ(*v, c.want) << c.section << "/" << c.key;
  }
  // The key "Other" lives in a second section of the same name: the first
  // section wins, so it is not found.
  EXPECT_FALSE(doc.Get("Mode", "Other").has_value());
  EXPECT_FALSE(doc.Get("Mode", "no delimiter line").has_value());
  EXPECT_FALSE(doc.Get("Missing", "Flag").has_value());
  EXPECT_EQ(doc.SectionNames(), (std::vector<std::string>{"Mode", "Printer"}));
  // The list holds both spellings, Flag and flag, although Get can reach only the first. The line
  // without a delimiter is not a key.
  EXPECT_EQ(doc.KeyNames("mode"),
            (std::vector<std::string>{"Flag", "flag", "Quoted", "Single", "Half", "Empty"}));
  // Nothing changed: the image is the input, line for line.
  EXPECT_EQ(doc.Serialize(), text);
}

TEST(IniPrivate, Cp932NamesAreNotFoldedInsideDoubleByteCharacters) {
  // Second bytes of CP932 characters may be ']' or ASCII letters: they
  // neither end a section name nor fold to upper case.
  const std::string section = "\x95\x5C\x81\x5D";  // "表" and "‐" (0x81 0x5D)
  const std::string keyA = "\x83\x61";  // "モ": second byte 'a'
  const std::string keyB = "\x83\x41";  // "ア": second byte 'A'
  IniDocument doc(IniFlavor::Private);
  ASSERT_TRUE(doc.Set(section, keyA, "1"));
  ASSERT_TRUE(doc.Set(section, keyB, "2"));
  // The two keys differ only in their second byte, 0x61 and 0x41. Folding byte by byte would make
  // them equal, and the second Set would have replaced the first value.
  EXPECT_EQ(doc.KeyNames(section).size(), 2u);
  EXPECT_EQ(*doc.Get(section, keyA), "1");
  EXPECT_EQ(*doc.Get(section, keyB), "2");
  IniDocument back = IniDocument::Parse(doc.Serialize(), IniFlavor::Private);
  EXPECT_EQ(back.SectionNames(), std::vector<std::string>{section});
  EXPECT_EQ(*back.Get(section, keyB), "2");
  // ASCII letters still fold.
  ASSERT_TRUE(doc.Set(section, "Abc", "3"));
  EXPECT_EQ(*doc.Get(section, "aBC"), "3");
}

TEST(IniPrivate, WritesKeepOtherLinesAndUseCrLf) {
  IniDocument doc = IniDocument::Parse("[A]\n; keep me\nx=1\n\n[B]\ny=2\n", IniFlavor::Private);
  EXPECT_TRUE(doc.Set("a", "X", "10"));  // existing key: spelling kept
  EXPECT_TRUE(doc.Set("A", "z", "0 "));  // new key after the last key
  EXPECT_TRUE(doc.Set("C", "#0", "5 caption"));
  // The input has bare LF ends and every line is written with CR LF. The new key z goes directly
  // after x and before the blank line, so the gap between the sections stays where it was.
  EXPECT_EQ(doc.Serialize(),
            "[A]\r\n; keep me\r\nx=10\r\nz=0 \r\n\r\n[B]\r\ny=2\r\n[C]\r\n#0=5 caption\r\n");
  // The trailing blank is in the file but lost on reading, since this flavor writes values without
  // quotes.
  EXPECT_EQ(*doc.Get("A", "z"), "0");  // read back trimmed
  EXPECT_TRUE(doc.DeleteKey("a", "x"));
  EXPECT_FALSE(doc.DeleteKey("a", "x"));
  EXPECT_TRUE(doc.DeleteSection("b"));
  EXPECT_FALSE(doc.HasSection("B"));
  // Deleting B removes its header and its key; the blank line above belongs to A and stays.
  EXPECT_EQ(doc.Serialize(), "[A]\r\n; keep me\r\nz=0 \r\n\r\n[C]\r\n#0=5 caption\r\n");
}

// Each refused name would read back as something else: "a=b" would split at its '=', "[x" would
// look like a section header, ";x" like a comment, and outer blanks would be trimmed. A line break
// would cut the entry in two.
TEST(IniPrivate, RefusesNamesAndValuesALineCannotHold) {
  IniDocument doc(IniFlavor::Private);
  const char* badKeys[] = {"", " x", "x ", "a=b", "[x", ";x", "a\nb"};
  for (const char* k : badKeys) EXPECT_FALSE(doc.Set("S", k, "1")) << k;
  const char* badSections[] = {"", "a]b", " s", "a\rb"};
  for (const char* s : badSections) EXPECT_FALSE(doc.Set(s, "k", "1")) << s;
  EXPECT_FALSE(doc.Set("S", "k", "two\nlines"));
  EXPECT_TRUE(doc.Set("S", "#12", "x"));  // '#' is an ordinary key character here
  EXPECT_TRUE(doc.Set("S", "a:b", "x"));
  // Only S exists, so the refused calls did not leave empty sections behind.
  EXPECT_EQ(doc.SectionNames().size(), 1u);
}

TEST(IniPrivate, FileFunctionsFollowPrivateProfileRules) {
  TempFolder tmp;
  fs::path f = tmp.Path() / "test.dxt";
  EXPECT_EQ(cw::PrivateProfileGetString("DXF", "A", "def", f), "def");
  EXPECT_EQ(cw::PrivateProfileGetInt("DXF", "A", -7, f), -7);
  EXPECT_TRUE(cw::PrivateProfileWriteString("DXF", "A", "12abc", f));
  EXPECT_TRUE(cw::PrivateProfileWriteString("DXF", "B", "-40", f));
  EXPECT_TRUE(cw::PrivateProfileWriteString("DXF", "C", "x", f));
  EXPECT_TRUE(cw::PrivateProfileWriteString("Other", "D", "", f));
  EXPECT_EQ(*cw::ReadWholeFile(f), "[DXF]\r\nA=12abc\r\nB=-40\r\nC=x\r\n[Other]\r\nD=\r\n");
  struct IntCase {
    const char* key;
    int want;
  };
  // Leading digits are enough, so "12abc" gives 12. A value without digits at its start gives the
  // default, as a missing key does.
  const IntCase ints[] = {{"A", 12}, {"B", -40}, {"C", 99}, {"missing", 99}};
  for (const IntCase& c : ints)
    EXPECT_EQ(cw::PrivateProfileGetInt("dxf", c.key, 99, f), c.want) << c.key;
  // A key that is present but empty gives the empty string; the default is for missing keys.
  EXPECT_EQ(cw::PrivateProfileGetString("Other", "D", "def", f), "");  // present, empty
  // Without a section the call lists section names, each followed by a NUL. The explicit length is
  // needed because the string constructor would otherwise stop at the first NUL: 4 bytes for DXF
  // and 6 for Other make 10.
  EXPECT_EQ(cw::PrivateProfileGetString(std::nullopt, std::nullopt, "", f),
            std::string("DXF\0Other\0", 10));
  EXPECT_EQ(cw::PrivateProfileGetString("DXF", std::nullopt, "", f), std::string("A\0B\0C\0", 6));
  // A missing value deletes the key, and on the next line a missing key deletes the whole section.
  EXPECT_TRUE(cw::PrivateProfileWriteString("DXF", "B", std::nullopt, f));
  EXPECT_TRUE(cw::PrivateProfileWriteString("Other", std::nullopt, std::nullopt, f));
  EXPECT_EQ(*cw::ReadWholeFile(f), "[DXF]\r\nA=12abc\r\nC=x\r\n");
  // Deleting from a missing file creates nothing.
  fs::path none = tmp.Path() / "none.ini";
  EXPECT_TRUE(cw::PrivateProfileWriteString("S", std::nullopt, std::nullopt, none));
  EXPECT_FALSE(fs::exists(none));
  // No temporary files are left beside the target.
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.Path()), fs::directory_iterator()), 1);
}

TEST(IniProfileFlavor, ValuesRoundTripAndPlainValuesStayPlain) {
  struct Case {
    std::string value;
    std::string line;
  };
  // Quotes appear only where a plain value would not survive reading, as with outer blanks, quotes
  // or control characters. Escapes count only inside quotes: the path keeps its single
  // backslashes, while the quoted value with a line break has its last backslash doubled.
  const Case cases[] = {
      {"plain text", "K=plain text"},
      {"", "K="},
      {"a=b;c#d", "K=a=b;c#d"},
      {"0 ", "K=\"0 \""},
      {" lead", "K=\" lead\""},
      {"\"quoted\"", "K=\"\\\"quoted\\\"\""},
      {"two\nlines\ttab\\", "K=\"two\\nlines\\ttab\\\\\""},
      {std::string("nul\0x", 5), "K=\"nul\\x00x\""},
      {"日本語", "K=日本語"},
      {"C:\\path\\x", "K=C:\\path\\x"},
  };
  for (const Case& c : cases) {
    IniDocument doc(IniFlavor::Profile);
    ASSERT_TRUE(doc.Set("S", "K", c.value));
    EXPECT_EQ(doc.Serialize(), "[S]\nK" + c.line.substr(1) + "\n");
    IniDocument back = IniDocument::Parse(doc.Serialize(), IniFlavor::Profile);
    EXPECT_EQ(*back.Get("s", "k"), c.value) << c.line;
  }
  IniDocument doc(IniFlavor::Profile);
  EXPECT_FALSE(doc.Set("S", "#0", "x"));  // a comment to other readers
  EXPECT_FALSE(doc.Set("S", "a:b", "x"));  // a delimiter to other readers
  EXPECT_TRUE(doc.Set("S", "tvd#0", "x"));
  // A BOM and CR LF written by an editor are accepted.
  IniDocument edited =
      IniDocument::Parse("\xEF\xBB\xBF[S]\r\n# note\r\nA = 1\r\n", IniFlavor::Profile);
  EXPECT_EQ(*edited.Get("S", "A"), "1");
  EXPECT_EQ(edited.KeyNames("S").size(), 1u);
}

TEST(IniProfileFlavor, SameEntriesIgnoresSectionOrderAndCommentsOnly) {
  const std::string base = "top=1\n[A]\nx=1\ny=2\n[B]\nz=3\n";
  // Sections may change places, but the order of keys within a section counts. So do keys before
  // the first header, an empty extra section and a repeated section.
  const struct {
    const char* other;
    bool same;
  } cases[] = {
      {"top=1\n[A]\nx=1\ny=2\n[B]\nz=3\n", true},
      {"top=1\n[B]\nz=3\n[A]\nx=1\ny=2\n", true},
      {"top=1\n; note\n[b]\nZ=3\n\n[a]\nx=1\n# note\ny=2\n", true},
      {"top=1\n[A]\ny=2\nx=1\n[B]\nz=3\n", false},
      {"top=1\n[A]\nx=1\ny=2\n[B]\nz=4\n", false},
      {"top=1\n[A]\nx=1\n[B]\nz=3\n", false},
      {"top=1\n[A]\nx=1\ny=2\n[B]\nz=3\n[C]\n", false},
      {"[A]\nx=1\ny=2\n[B]\nz=3\n", false},
      {"top=1\n[A]\nx=1\ny=2\n[B]\nz=3\n[A]\nx=1\n", false},
      {"top=1\n[A]\nx=1\ny=2\n[C]\nz=3\n", false},
  };
  const IniDocument a = IniDocument::Parse(base, IniFlavor::Profile);
  for (const auto& c : cases) {
    const IniDocument b = IniDocument::Parse(c.other, IniFlavor::Profile);
    EXPECT_EQ(a.SameEntries(b), c.same) << c.other;
    // Asked both ways, because a one-sided check would miss entries that only the other document
    // has.
    EXPECT_EQ(b.SameEntries(a), c.same) << c.other;
  }
}

TEST(IniHex, EncodesAndRejectsBadText) {
  const uint8_t bytes[] = {0x00, 0x7F, 0xAB, 0xFF};
  // Output uses capital digits, while input may mix both cases. An odd number of digits is
  // refused, but empty text is valid and gives an empty vector.
  EXPECT_EQ(cw::BytesToHex(bytes, 4), "007FABFF");
  EXPECT_EQ(*cw::HexToBytes("007fabFF"), std::vector<uint8_t>(bytes, bytes + 4));
  EXPECT_FALSE(cw::HexToBytes("abc").has_value());
  EXPECT_FALSE(cw::HexToBytes("zz").has_value());
  EXPECT_TRUE(cw::HexToBytes("")->empty());
}

// Feeds reproducible noise to both flavors. The first Serialize may tidy up the input; what is
// required is that parsing its result and writing again changes nothing, and that lookups give the
// same values.
TEST(IniPrivate, AnyBytesParseAndRewriteStably) {
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<char>((seed >> 16) & 0xFF);
  };
  const char alphabet[] = "[]=;# \t\r\n\"'\\ab\x81\x5D\x82";
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    for (int i = 0; i < 200; ++i) {
      char c = next();
      // Odd values pick a character that matters to the parser and even values go in as they are,
      // so that random text has enough brackets, delimiters and double-byte lead bytes.
      bytes += (static_cast<unsigned char>(c) & 1)
                   ? alphabet[static_cast<unsigned char>(c) % (sizeof alphabet - 1)]
                   : c;
    }
    for (IniFlavor flavor : {IniFlavor::Private, IniFlavor::Profile}) {
      IniDocument doc = IniDocument::Parse(bytes, flavor);
      std::string once = doc.Serialize();
      IniDocument again = IniDocument::Parse(once, flavor);
      EXPECT_EQ(again.Serialize(), once);
      for (const std::string& s : doc.SectionNames())
        for (const std::string& k : doc.KeyNames(s)) EXPECT_EQ(again.Get(s, k), doc.Get(s, k));
      // The result is not checked, as the random value may be one that Set refuses, such as a line
      // feed.
      doc.Set("S", "k", std::string(1, next()));
    }
  }
}

TEST(IniPrivate, OnlyRegularFilesAreRead) {
  TempFolder dir;
  const fs::path fifo = dir.Path() / "pipe.ini";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  cw_test::FifoGuard guard(fifo);
  // Both start as true, so they can become false only through the calls in the lambda.
  bool loaded = true;
  bool read = true;
  // A blocking open of a FIFO without a writer would hang. The guard lets such a call go on after
  // a second, and Blocked() then fails the test.
  guard.Run([&] {
    IniDocument doc(IniFlavor::Private);
    loaded = doc.Load(fifo);
    read = cw::ReadWholeFile(fifo).has_value();
  });
  EXPECT_FALSE(guard.Blocked());
  EXPECT_FALSE(loaded);
  EXPECT_FALSE(read);
  EXPECT_FALSE(cw::ReadWholeFile(dir.Path()).has_value());
}

TEST(IniPrivate, NamesEndingInAHalfCharacterAreRefused) {
  IniDocument doc(IniFlavor::Private);
  // A lone lead byte at the end would take the '=' or ']' after it as its
  // second byte, and the name could not be read back.
  for (const char* k : {"ab\x81", "\x82\xA0\x9F", "\xE0"}) EXPECT_FALSE(doc.Set("S", k, "1")) << k;
  for (const char* s : {"sec\x81", "\x82\xA0\xFC"}) EXPECT_FALSE(doc.Set(s, "k", "1")) << s;
  EXPECT_EQ(doc.SectionNames().size(), 0u);
  // Whole double-byte characters (whose second byte may look like ASCII) are fine.
  const std::string key = "\x83\x5C\x83\x41";  // two characters, the first ending in '\'
  const std::string section = "\x95\x5C";
  ASSERT_TRUE(doc.Set(section, key, "v"));
  IniDocument back = IniDocument::Parse(doc.Serialize(), IniFlavor::Private);
  EXPECT_EQ(back.Get(section, key).value_or("?"), "v");
}

TEST(IniProfileFlavor, EveryLeadingBomIsDropped) {
  const std::string bom = "\xEF\xBB\xBF";
  for (int n = 1; n <= 3; ++n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += bom;
    text += "[S]\nA=1\n";
    IniDocument doc = IniDocument::Parse(text, IniFlavor::Profile);
    // The fallback "?" turns a missing key into a failed comparison instead of a dereference of an
    // empty optional.
    EXPECT_EQ(doc.Get("S", "A").value_or("?"), "1") << n;
    // Written back and read again it means the same.
    ASSERT_TRUE(doc.Set("S", "B", "2"));
    IniDocument again = IniDocument::Parse(doc.Serialize(), IniFlavor::Profile);
    EXPECT_EQ(again.Get("S", "A").value_or("?"), "1") << n;
    EXPECT_EQ(again.Get("S", "B").value_or("?"), "2") << n;
    // A mark left in front of the header would hide the section, and Set would then add a second
    // one.
    EXPECT_EQ(again.SectionNames(), std::vector<std::string>{"S"}) << n;
  }
}

TEST(IniPrivate, NewFilesFollowTheUmask) {
  TempFolder dir;
  struct Case {
    mode_t mask;
    unsigned want;
  };
  // New files start from 0666 and lose the bits of the mask: 0666 without 027 is 0640.
  for (const Case c : {Case{027, 0640}, Case{077, 0600}, Case{002, 0664}}) {
    // The mask is part of the name, in decimal, so each round creates a new file and does not meet
    // the bits of an earlier one.
    const fs::path file = dir.Path() / ("new" + std::to_string(c.mask) + ".ini");
    const mode_t old_mask = ::umask(c.mask);
    // The result is checked only after the old mask is back. A fatal check here would leave the
    // test early with the changed mask, which holds for the whole process.
    const bool written = cw::PrivateProfileWriteString("S", "k", "v", file);
    ::umask(old_mask);
    ASSERT_TRUE(written);
    EXPECT_EQ(static_cast<unsigned>(fs::status(file).permissions() & fs::perms::all), c.want)
        << std::oct << c.mask;
  }
  // An existing file keeps its bits.
  const fs::path kept = dir.Path() / "kept.ini";
  ASSERT_TRUE(cw::PrivateProfileWriteString("S", "k", "v", kept));
  // Owner read and write plus read for others is 0604, a mode that none of the masks above would
  // produce, so it shows that the bits were kept.
  fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  ASSERT_TRUE(cw::PrivateProfileWriteString("S", "k", "w", kept));
  EXPECT_EQ(static_cast<unsigned>(fs::status(kept).permissions() & fs::perms::all), 0604u);
}
