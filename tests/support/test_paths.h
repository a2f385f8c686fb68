// Where a test finds the source tree, the test drawings and the build
// folder.  The folders are compiled into one small library of the build
// (cw_test_paths), never into the test sources themselves: a test source
// then compiles to the same object in every checkout and build folder, and
// the compiler cache serves a fresh clone from the work of another.
//
// Every test source gets this header through the compiler's -include; the
// macros keep the names the tests have always used.  They are run-time
// strings: join with std::string or std::filesystem::path, not by writing
// a literal beside them.
#pragma once

namespace cw::testpaths {

const char* SourceDir();    // the checkout's root
const char* TestdataDir();  // the drawings of other programs (../shared/testdata)
const char* BinaryDir();    // the build folder's root
// <root>/<rel> and <build>/<rel>; the strings live as long as the process.
const char* SourcePath(const char* rel);
const char* BinaryPath(const char* rel);

}  // namespace cw::testpaths

#define CW_SOURCE_DIR (::cw::testpaths::SourceDir())
#define CW_TESTDATA_DIR (::cw::testpaths::TestdataDir())
#define CW_BINARY_DIR (::cw::testpaths::BinaryDir())
#define CW_BUILD_DIR (::cw::testpaths::BinaryDir())
// The test program's own source folder, given relative to the root by the
// build (CW_TEST_SOURCE_REL).
#ifdef CW_TEST_SOURCE_REL
#define CW_TEST_SOURCE_DIR (::cw::testpaths::SourcePath(CW_TEST_SOURCE_REL))
#endif
