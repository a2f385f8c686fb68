// Libraries loaded the first time their calls are asked for.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "platform/shared_library.h"

namespace {

#define ZLIB_CALLS(X) X(zlibVersion) X(crc32)
CW_LIBRARY_CALLS(ZlibCalls, ZLIB_CALLS);

// cos is libm's: neither zlib nor the C library it stands on has it.
#define ZLIB_AND_COS(X) X(zlibVersion) X(cos)
CW_LIBRARY_CALLS(ZlibAndCos, ZLIB_AND_COS);

#define NO_SUCH_LIBRARY(X) X(zlibVersion)
CW_LIBRARY_CALLS(NoSuchLibrary, NO_SUCH_LIBRARY);

}  // namespace

TEST(SharedLibrary, TheCallsOfALoadedLibraryAreTheLibrarysOwn) {
  std::string why;
  const ZlibCalls* z = cw::LoadLibraryCalls<ZlibCalls>("libz.so.1", &why);
  ASSERT_NE(z, nullptr) << why;
  EXPECT_STREQ(z->zlibVersion(), ZLIB_VERSION);
  const unsigned char text[] = "123456789";
  EXPECT_EQ(z->crc32(0, text, 9), 0xCBF43926u);  // the check value of CRC-32
}

TEST(SharedLibrary, EveryThreadGetsTheOneLoadOfTheCalls) {
  std::vector<const ZlibCalls*> got(8, nullptr);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < got.size(); ++i)
    threads.emplace_back([&got, i] { got[i] = cw::LoadLibraryCalls<ZlibCalls>("libz.so.1"); });
  for (std::thread& t : threads) t.join();
  ASSERT_NE(got[0], nullptr);
  for (const ZlibCalls* c : got) EXPECT_EQ(c, got[0]);
}

TEST(SharedLibrary, AMissingCallOrLibraryGivesNoCallsAndSaysWhy) {
  std::string why;
  EXPECT_EQ(cw::LoadLibraryCalls<ZlibAndCos>("libz.so.1", &why), nullptr);
  EXPECT_EQ(why, "libz.so.1: no cos");
  // Asked again, the same answer without loading anew.
  why.clear();
  EXPECT_EQ(cw::LoadLibraryCalls<ZlibAndCos>("libz.so.1", &why), nullptr);
  EXPECT_EQ(why, "libz.so.1: no cos");

  why.clear();
  EXPECT_EQ(cw::LoadLibraryCalls<NoSuchLibrary>("libcw-no-such-library.so.9", &why), nullptr);
  EXPECT_NE(why.find("libcw-no-such-library.so.9"), std::string::npos) << why;
}
