// Large INI documents: the document's lookups give the same file image as
// the plain line-by-line rules (every line of a section searched, new keys
// after the last key line, first matching section and key winning), over a
// table of edit sequences and a long random one, and many keys are written
// in time linear in their number.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ini_file.h"

using cw::IniDocument;
using cw::IniFlavor;

namespace ini_large_test {

// The plain rules over a list of lines, for documents whose values need no
// quoting and whose names are ASCII: what the file must look like.
class PlainIni {
 public:
  PlainIni(std::string_view text, IniFlavor flavor) : flavor_(flavor) {
    sections_.push_back({});
    while (!text.empty()) {
      size_t nl = text.find('\n');
      std::string line(text.substr(0, nl));
      text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line.front() == '[') {
        sections_.push_back({line.substr(1, line.find(']') - 1), line, {}});
        continue;
      }
      PlainLine l{false, {}, {}, line};
      size_t eq = line.find('=');
      if (!line.empty() && line.front() != ';' && line.front() != '#' && eq != std::string::npos) {
        l.isKey = true;
        l.key = Trim(line.substr(0, eq));
        l.value = Trim(line.substr(eq + 1));
      }
      sections_.back().lines.push_back(l);
    }
  }

  void Set(const std::string& section, const std::string& key, const std::string& value) {
    PlainSection* s = Find(section);
    if (!s) {
      sections_.push_back({section, {}, {}});
      s = &sections_.back();
    }
    for (PlainLine& l : s->lines) {
      if (l.isKey && Same(l.key, key)) {
        if (l.value != value) {
          l.value = value;
          l.text = l.key + "=" + value;
        }
        return;
      }
    }
    size_t pos = 0;
    for (size_t i = 0; i < s->lines.size(); ++i)
      if (s->lines[i].isKey) pos = i + 1;
    s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(pos),
                    PlainLine{true, key, value, key + "=" + value});
  }

  void DeleteKey(const std::string& section, const std::string& key) {
    PlainSection* s = Find(section);
    if (!s) return;
    for (size_t i = 0; i < s->lines.size(); ++i) {
      if (s->lines[i].isKey && Same(s->lines[i].key, key)) {
        s->lines.erase(s->lines.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
    }
  }

  void DeleteSection(const std::string& section) {
    for (size_t i = 1; i < sections_.size();) {
      if (Same(sections_[i].name, section))
        sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(i));
      else
        ++i;
    }
  }

  std::optional<std::string> Get(const std::string& section, const std::string& key) {
    if (PlainSection* s = Find(section))
      for (const PlainLine& l : s->lines)
        if (l.isKey && Same(l.key, key)) return l.value;
    return std::nullopt;
  }

  std::string Text() const {
    const std::string eol = flavor_ == IniFlavor::Private ? "\r\n" : "\n";
    std::string out;
    for (size_t i = 0; i < sections_.size(); ++i) {
      if (i > 0) out += (sections_[i].header.empty() ? "[" + sections_[i].name + "]"
                                                     : sections_[i].header) + eol;
      for (const PlainLine& l : sections_[i].lines) out += l.text + eol;
    }
    return out;
  }

 private:
  struct PlainLine {
    bool isKey;
    std::string key, value, text;
  };
  struct PlainSection {
    std::string name, header;
    std::vector<PlainLine> lines;
  };
  static std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
  }
  static bool Same(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (std::toupper(static_cast<unsigned char>(a[i])) !=
          std::toupper(static_cast<unsigned char>(b[i])))
        return false;
    return true;
  }
  PlainSection* Find(const std::string& name) {
    for (size_t i = 1; i < sections_.size(); ++i)
      if (Same(sections_[i].name, name)) return &sections_[i];
    return nullptr;
  }

  IniFlavor flavor_;
  std::vector<PlainSection> sections_;
};

struct EditStep {
  char op;  // 's' set, 'k' delete key, 'x' delete section
  const char* section;
  const char* key;
  const char* value;
};

void ApplyEdit(IniDocument& doc, PlainIni& plain, const EditStep& e) {
  if (e.op == 's') {
    ASSERT_TRUE(doc.Set(e.section, e.key, e.value));
    plain.Set(e.section, e.key, e.value);
  } else if (e.op == 'k') {
    doc.DeleteKey(e.section, e.key);
    plain.DeleteKey(e.section, e.key);
  } else {
    doc.DeleteSection(e.section);
    plain.DeleteSection(e.section);
  }
}

}  // namespace ini_large_test

using ini_large_test::EditStep;
using ini_large_test::PlainIni;

TEST(IniLarge, EditsGiveTheImageOfThePlainRules) {
  const std::string start =
      "; head comment\n"
      "top=1\n"
      "[A]\n"
      "a1 = x\n"
      "; between\n"
      "A2=y\n"
      "a1=second\n"
      "\n"
      "; tail comment\n"
      "[B]\n"
      "; only a comment\n"
      "[a]\n"
      "a9=in the second A\n"
      "[C]\n"
      "c1=1\n"
      "c2=2\n"
      "c3=3\n";
  struct Case {
    const char* name;
    std::vector<EditStep> steps;
  };
  const std::vector<Case> cases = {
      {"order of new keys and sections",
       {{'s', "A", "n1", "1"}, {'s', "B", "b1", "1"}, {'s', "New", "z", "1"},
        {'s', "A", "n2", "2"}, {'s', "new", "Y", "2"}}},
      {"same value keeps the line, another value rewrites it",
       {{'s', "a", "A1", "x"}, {'s', "A", "a2", "changed"}}},
      {"duplicate key: the first is set and deleted, then the second is found",
       {{'s', "A", "a1", "1"}, {'k', "A", "A1", nullptr}, {'s', "A", "a1", "2"},
        {'k', "A", "a1", nullptr}, {'s', "A", "a1", "3"}}},
      {"duplicate section: the first wins, the second goes with it",
       {{'s', "A", "a9", "new"}, {'x', "a", nullptr, nullptr}, {'s', "A", "a9", "again"}}},
      {"deleting the last key moves new keys back before the comment",
       {{'k', "C", "c3", nullptr}, {'k', "C", "c2", nullptr}, {'s', "C", "c4", "4"},
        {'k', "C", "c1", nullptr}, {'k', "C", "c4", nullptr}, {'s', "C", "c5", "5"}}},
      {"all keys of a section with comments deleted, then re-added",
       {{'k', "A", "a1", nullptr}, {'k', "A", "a2", nullptr}, {'k', "A", "a1", nullptr},
        {'s', "A", "a2", "back"}, {'s', "A", "a1", "back"}, {'s', "B", "b", "1"},
        {'k', "B", "b", nullptr}, {'s', "B", "b", "2"}}},
      {"a deleted section comes back at the end",
       {{'x', "C", nullptr, nullptr}, {'s', "D", "d", "1"}, {'s', "C", "c1", "1"},
        {'x', "missing", nullptr, nullptr}, {'k', "missing", "k", nullptr}}},
  };
  for (IniFlavor flavor : {IniFlavor::Profile, IniFlavor::Private}) {
    std::string text = start;
    if (flavor == IniFlavor::Private) {
      std::string crlf;
      for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
      text = crlf;
    }
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      IniDocument doc = IniDocument::Parse(text, flavor);
      PlainIni plain(text, flavor);
      ASSERT_EQ(doc.Serialize(), plain.Text());
      for (const EditStep& e : c.steps) {
        ini_large_test::ApplyEdit(doc, plain, e);
        ASSERT_EQ(doc.Serialize(), plain.Text()) << e.op << " " << e.section;
      }
      // A copy edits on its own and gives the same image.
      IniDocument copy = doc;
      ini_large_test::ApplyEdit(copy, plain, {'s', "A", "copied", "1"});
      EXPECT_EQ(copy.Serialize(), plain.Text());
      EXPECT_NE(doc.Serialize(), plain.Text());
    }
  }
}

TEST(IniLarge, LongRandomEditRunGivesTheImageOfThePlainRules) {
  std::mt19937 rng(20261216);
  const std::string start =
      "[S0]\nk0=0\n; note\n[S1]\nK1=1\nk1=dup\n\n[s0]\nk0=second\n[S2]\n";
  IniDocument doc = IniDocument::Parse(start, IniFlavor::Profile);
  PlainIni plain(start, IniFlavor::Profile);
  for (int i = 0; i < 30'000; ++i) {
    const std::string section = (rng() % 2 ? "S" : "s") + std::to_string(rng() % 6);
    const std::string key = (rng() % 2 ? "K" : "k") + std::to_string(rng() % 400);
    const unsigned r = rng() % 100;
    if (r < 65) {
      const std::string value = "v" + std::to_string(rng() % 3);
      ASSERT_TRUE(doc.Set(section, key, value));
      plain.Set(section, key, value);
    } else if (r < 99) {
      doc.DeleteKey(section, key);
      plain.DeleteKey(section, key);
    } else {
      doc.DeleteSection(section);
      plain.DeleteSection(section);
    }
    if (i % 1000 == 999) {
      ASSERT_EQ(doc.Serialize(), plain.Text()) << "after step " << i;
      for (int k = 0; k < 400; k += 7)
        ASSERT_EQ(doc.Get(section, "k" + std::to_string(k)),
                  plain.Get(section, "k" + std::to_string(k)));
    }
  }
  EXPECT_EQ(doc.Serialize(), plain.Text());
}

TEST(IniLarge, ManyKeysKeepTheirPlacesThroughDeletesAndReAdds) {
  // 50 000 keys in one section (the time this takes is measured by the
  // profile benchmark), each read back under another case, every second
  // one deleted and re-added: the re-added keys go to the section's end.
  IniDocument doc(IniFlavor::Profile);
  constexpr int kKeys = 50'000;
  for (int i = 0; i < kKeys; ++i) ASSERT_TRUE(doc.Set("Big", "Key" + std::to_string(i), "1"));
  for (int i = 0; i < kKeys; ++i) ASSERT_TRUE(doc.Get("big", "KEY" + std::to_string(i)));
  for (int i = kKeys - 1; i >= 0; i -= 2) ASSERT_TRUE(doc.DeleteKey("Big", "Key" + std::to_string(i)));
  for (int i = 1; i < kKeys; i += 2) ASSERT_TRUE(doc.Set("Big", "Key" + std::to_string(i), "2"));
  const std::string image = doc.Serialize();
  EXPECT_EQ(doc.KeyNames("Big").size(), static_cast<size_t>(kKeys));
  EXPECT_EQ(image.substr(0, 21), "[Big]\nKey0=1\nKey2=1\nK");
  EXPECT_NE(image.find("Key49998=1\nKey1=2\nKey3=2\n"), std::string::npos);
}
