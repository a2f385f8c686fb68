// Compound files and the property sets of their summary streams.
#include <cstring>
#include <string>
#include <vector>

#include "platform/compound_file.h"
#include "platform/property_set.h"
#include "tests/fuzz/fuzz_targets.h"

namespace cwfuzz {
namespace {

constexpr const char* kName = "compound_file";
constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// A set that was read is written and read again to the same image.
void ReadPropertySet(const std::uint8_t* data, std::size_t size) {
  cw::CPropertySet set;
  if (!set.ReadFromStream(data, size)) return;
  // The first image, not the input, is the reference: different input bytes may describe the same
  // set, but writing must be stable from then on.
  const std::vector<std::uint8_t> image = set.WriteToStream();
  cw::CPropertySet again;
  std::string why;
  if (!again.ReadFromStream(image, &why)) Fault(kName, "a property set written is refused");
  if (again.WriteToStream() != image) Fault(kName, "a property set changes when read back");
}

void Walk(const cw::CompoundStorage& storage, int depth) {
  for (const cw::CompoundEntry& e : storage.List()) {
    if (e.is_storage) {
      // Bounds the recursion on deeply nested input. The root is depth 0, so streams at depth 8
      // are still read while storages there are not opened.
      if (depth < 8) {
        cw::CompoundStorage sub = storage.OpenStorage(e.name);
        if (sub.valid()) Walk(sub, depth + 1);
      }
      continue;
    }
    std::vector<std::uint8_t> bytes;
    cw::StorageError err;
    if (!storage.ReadStream(e.name, &bytes, &err)) {
      // Each failed read must set the error; a silent failure counts as a fault.
      if (!err) Fault(kName, "a stream that cannot be read gives no error");
      continue;
    }
    if (bytes.size() != e.size) Fault(kName, "a stream read differs from its listed size");
    if (e.name == cw::kSummaryInformationStreamName) ReadPropertySet(bytes.data(), bytes.size());
  }
}

}  // namespace

int CompoundFile(const std::uint8_t* data, std::size_t size) {
  // Input without the signature goes straight to the property set reader, so that code is reached
  // without a valid container. The size test comes first to keep memcmp inside short input.
  if (size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0) {
    ReadPropertySet(data, size);
    return 0;
  }
  const std::filesystem::path path = WriteInput("fuzz.cfb", data, size);
  cw::StorageError err;
  const cw::CompoundStorage root = cw::OpenCompoundFile(path, &err);
  if (!root.valid()) {
    if (!err) Fault(kName, "a file that cannot be opened gives no error");
    return 0;
  }
  Walk(root, 0);
  return 0;
}

std::vector<std::uint8_t> SummaryWithManyIds(std::uint32_t count) {
  cw::CPropertySet set;
  cw::CPropertySection& s = set.AddSection(cw::kFmtidSummaryInformation);
  s.SetInt(cw::PID_CODEPAGE, cw::VT_I2, cw::kCodePageCp932);
  // Ids are distinct and spaced by 7: a count of 3 gives 1000, 1007 and 1014, with values 0, 1 and
  // 2.
  for (std::uint32_t i = 0; i < count; ++i) s.SetInt(1000 + i * 7, cw::VT_I4, i);
  return set.WriteToStream();
}

}  // namespace cwfuzz
