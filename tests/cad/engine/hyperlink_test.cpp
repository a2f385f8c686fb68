// Hyperlink kinds: prefixes, anchor targets, the mail-address form, plain
// texts as file paths, and the context-menu texts.

#include <gtest/gtest.h>

#include "cad/engine/hyperlink.h"

namespace {

TEST(Hyperlink, KindsByPrefix) {
  struct Case {
    const char* text;
    int kind;
  };
  const Case cases[] = {
      {"http://example.com", 1},
      {"HTTPS://example.com", 1},
      {"Ftp://host/f", 1},
      {"mailto:a@b.jp", 2},
      {"MAILTO:a@b.jp", -1},
      {"file:///tmp/a.tvd", 0},
      {"FILE:///tmp/a.tvd", -1},
      {"a.tvd", -1},
      {"", -1},
      {"http:/x", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(tv::LinkKindOf(c.text), c.kind) << c.text;
}

TEST(Hyperlink, ClassifiesAnchorsMailAddressesAndPlainTexts) {
  struct Case {
    const char* text;
    bool plain;
    int kind;
    const char* target;
  };
  const Case cases[] = {
      {"http://e.com", false, 1, "http://e.com"},
      {"<A HREF=\"x.tvd\">\x95\xbd\x96\xca</A>", false, 0, "x.tvd"},
      {"<A HREF=\"http://e.com\">e</A>", false, 1, "http://e.com"},
      {"<A HREF=\"mailto:a@b.jp\">m</A>", false, 2, "mailto:a@b.jp"},
      {"a@b.jp", false, 2, "a@b.jp"},
      {"a.b@host.com", false, 2, "a.b@host.com"},
      {"MAILTO:a@b.jp", false, 2, "MAILTO:a@b.jp"},
      {"a@b.info", false, -1, "a@b.info"},
      {"a@b.Jp", false, -1, "a@b.Jp"},
      {"@b.jp", false, -1, "@b.jp"},
      {"a@b@c.jp", false, -1, "a@b@c.jp"},
      {"a@.jp", false, -1, "a@.jp"},
      {"a.b@host", false, -1, "a.b@host"},
      {"\x95\xbd@b.jp", false, -1, "\x95\xbd@b.jp"},
      {"readme.txt", false, -1, "readme.txt"},
      {"readme.txt", true, 0, "readme.txt"},
      {"a@b.info", true, 0, "a@b.info"},
      {"a@b.jp", true, 2, "a@b.jp"},
  };
  for (const Case& c : cases) {
    std::string target;
    EXPECT_EQ(tv::ClassifyHyperlink(&target, c.text, c.plain), c.kind) << c.text;
    // The target is filled even for kind -1, with the whole text.
    EXPECT_EQ(target, c.target) << c.text;
  }
}

TEST(Hyperlink, MenuTextsByKind) {
  struct Case {
    const char* text;
    int kind;
    std::string menu;
  };
  const Case cases[] = {
      {"a.tvd", -1, "unchanged"},
      {"file:///a.tvd", 0, "\x83\x8a\x83\x93\x83\x4e\x90\xe6\x82\xf0\x8a\x4a\x82\xad(&A)"},
      {"https://e.com", 1, "URL\x82\xf0\x8a\x4a\x82\xad(&W)"},
      {"a@b.jp", 2, "\x83\x81\x81\x5b\x83\x8b\x82\xf0\x91\x97\x82\xe9(&N)"},
  };
  for (const Case& c : cases) {
    // The preset value shows that a text without a link (-1) leaves the caller's string untouched.
    std::string menu = "unchanged";
    EXPECT_EQ(tv::LinkMenuText(&menu, c.text, false), c.kind) << c.text;
    EXPECT_EQ(menu, c.menu) << c.text;
  }
}

}  // namespace
