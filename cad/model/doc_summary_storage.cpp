// The summary's stream in a compound file.  Kept apart from the rest of the
// summary so that a program that only reads or shows the summary (the PDF
// writer's document information) does not link the compound-file library.
#include <cstdint>
#include <vector>

#include "cad/model/doc_summary.h"

namespace tv {

int CDocSummaryProps::WriteToStorage(cw::CompoundWriter* storage) const {
  if (!storage || !storage->is_open()) return 0;
  const std::vector<std::uint8_t> image = WriteToStream();
  return storage->WriteStream(cw::kSummaryInformationStreamName, image) ? 1 : 0;
}

int CDocSummaryProps::ReadFromStorage(const cw::CompoundStorage* storage) {
  if (!storage || !storage->valid()) return 0;
  std::vector<std::uint8_t> image;
  if (!storage->ReadStream(cw::kSummaryInformationStreamName, &image)) return 0;
  return ReadFromImage(image);
}

}  // namespace tv
