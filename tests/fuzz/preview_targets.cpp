// Lumeno7's previews: the file written under its type's extension and
// loaded as the browser loads it (the reader of that type, then the fit of
// the extents): it returns, without a sanitizer report, whatever the bytes.
#include <string>

#include "browser/preview/pv_load.h"
#include "tests/fuzz/fuzz_targets.h"

namespace cwfuzz {

namespace {

void LoadAsPreview(const char* ext, const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path path = WriteInput(std::string("fuzz.") + ext, data, size);
  lm::PvLoadOptions options;
  options.viewArea = true;  // the extents of what was read are fitted too
  std::string message;
  lm::LoadPreview(path, options, &message);
}

}  // namespace

int PreviewNative(const std::uint8_t* data, std::size_t size) {
  LoadAsPreview("tvd", data, size);
  return 0;
}
int PreviewJww(const std::uint8_t* data, std::size_t size) {
  LoadAsPreview("jww", data, size);
  LoadAsPreview("jws", data, size);
  return 0;
}
int PreviewJwc(const std::uint8_t* data, std::size_t size) {
  LoadAsPreview("jwc", data, size);
  LoadAsPreview("jwk", data, size);
  return 0;
}
int PreviewDxf(const std::uint8_t* data, std::size_t size) {
  LoadAsPreview("dxf", data, size);
  return 0;
}
int PreviewSfc(const std::uint8_t* data, std::size_t size) {
  LoadAsPreview("sfc", data, size);
  return 0;
}
int PreviewP21(const std::uint8_t* data, std::size_t size) {
  LoadAsPreview("p21", data, size);
  return 0;
}
int PreviewFigureText(const std::uint8_t* data, std::size_t size) {
  LoadAsPreview("pt", data, size);
  return 0;
}
int PreviewParametric(const std::uint8_t* data, std::size_t size) {
  LoadAsPreview("prm", data, size);
  return 0;
}
int PreviewCheckOverlay(const std::uint8_t* data, std::size_t size) {
  LoadAsPreview("qnz", data, size);
  return 0;
}
int PreviewViewerFile(const std::uint8_t* data, std::size_t size) {
  LoadAsPreview("nvd", data, size);
  return 0;
}

int PreviewPocket(const std::uint8_t* data, std::size_t size) {
  LoadAsPreview("tvp", data, size);
  return 0;
}
int PreviewNote(const std::uint8_t* data, std::size_t size) {
  LoadAsPreview("fkx", data, size);
  return 0;
}
int PreviewJpegDrawing(const std::uint8_t* data, std::size_t size) {
  LoadAsPreview("jpg", data, size);
  return 0;
}
int PreviewEstimate(const std::uint8_t* data, std::size_t size) {
  LoadAsPreview("wsn", data, size);
  return 0;
}

}  // namespace cwfuzz
