// Texts the annotation code prints and reads under a German desktop's
// locale (Qt sets the process locale from the environment): they must be
// the C locale's, with '.' as the decimal point.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "cad/annotation/dim_settings_dlgs.h"
#include "cad/annotation/dim_value.h"
#include "cad/annotation/text_entry.h"

namespace tv {
namespace {

class GermanLocale {
 public:
  GermanLocale() { ok_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr; }
  ~GermanLocale() { std::setlocale(LC_ALL, "C"); }
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

TEST(DesktopLocale, NumbersKeepTheirPoint) {
  GermanLocale de;
  ASSERT_TRUE(de.ok()) << "install the locales-all package (scripts/packages.txt)";
  EXPECT_EQ(TextCalcAppend("1.25+2.5").value_or(""), "1.25+2.5=3.75");
  std::string dms;
  DimFormatDms(&dms, 12.5, false);
  EXPECT_EQ(dms, "12\xDF" "30'0");
  EXPECT_EQ(DimNumberText(2.5), "2.5");
  CDimValPageData page;
  page.gap = "1.5";
  EXPECT_EQ(page.OnKillActive({}), kDimFieldNone);
  EXPECT_DOUBLE_EQ(page.gapValue, 1.5);
}

}  // namespace
}  // namespace tv
