// The libFuzzer entry of one target: CW_FUZZ_ENTRY names its function in
// fuzz_targets.h (the build passes it).  Run from the build folder, e.g.
//   tests/fuzz/libfuzzer/fuzz_archive_objects -max_total_time=60 NEW_CORPUS
//       ../tests/fuzz/archive_objects/seeds
// (one command line; NEW_CORPUS an empty folder of your own).
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_targets.h"

#ifndef CW_FUZZ_ENTRY
#error "CW_FUZZ_ENTRY must name the target function"
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return cwfuzz::CW_FUZZ_ENTRY(data, size);
}
