// A check overlay (".qnz") read from its file.
#include "cad/formats/check_overlay.h"
#include "tests/fuzz/fuzz_targets.h"

namespace cwfuzz {

int CheckOverlayFile(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path path = WriteInput("fuzz.qnz", data, size);
  tv::CheckOverlay overlay;
  const tv::CheckOverlayResult r = tv::ReadCheckOverlay(path, &overlay);
  if (!r.ok) {
    // A refusal leaves the overlay as it was.
    if (overlay.Count() != 0)
      Fault("check_overlay", "a refusal kept elements");
    return 0;
  }
  tv::ComputeOverlayExtents(overlay);
  return 0;
}

}  // namespace cwfuzz
