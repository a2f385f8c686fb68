// A Jw_cad drawing read from its bytes, then the same bytes as a part.
#include "cad/formats/jww/jww_read.h"
#include "tests/fuzz/fuzz_targets.h"

namespace cwfuzz {

namespace {

// The inner block sets the lifetime of f: its folder path is copied out before f is destroyed, and
// the folder must be gone afterwards.
void ReadAs(const std::uint8_t* data, std::size_t size, tv::jww::JwwMode mode) {
  tv::jww::JwwReadLimits limits;
  // Caps the embedded output at 1 MiB (1 << 20 bytes), which keeps a small input from unpacking
  // into a huge one.
  limits.maxEmbeddedOutput = std::uint64_t{1} << 20;
  std::filesystem::path folder;
  {
    tv::jww::JwwFile f;
    const tv::jww::JwwReadResult r = tv::jww::ReadJwwBytes(data, size, mode, f, "fuzz.jww", limits);
    if (!r.ok()) {
      if (r.message.empty()) Fault("jww_drawing", "a refusal without a message");
      if (f.EntityCount() != 0 || f.folder) Fault("jww_drawing", "a refusal kept records");
      return;
    }
    // Every item names a record of its list.
    auto check = [](const tv::jww::JwList& l) {
      for (const tv::jww::JwItem& it : l.items) {
        // n stays 0 for a kind outside the cases, so such an item fails the index test whatever
        // its index.
        std::size_t n = 0;
        switch (it.kind) {
          case tv::jww::JwKind::Line: n = l.lines.size(); break;
          case tv::jww::JwKind::Arc: n = l.arcs.size(); break;
          case tv::jww::JwKind::Point: n = l.points.size(); break;
          case tv::jww::JwKind::Text: n = l.texts.size(); break;
          case tv::jww::JwKind::Dim: n = l.dims.size(); break;
          case tv::jww::JwKind::Solid: n = l.solids.size(); break;
          case tv::jww::JwKind::BlockRef: n = l.blockRefs.size(); break;
        }
        if (it.index >= n) Fault("jww_drawing", "an item outside its list");
      }
    };
    check(f.records);
    // A block's items index the lists of that block, not those of f.records, so each list is
    // checked against itself.
    for (const tv::jww::JwBlockDef& b : f.blocks) check(b.list);
    // The parent must equal the folder exactly, so a file in a subfolder also counts as outside.
    // Entries without a path are skipped.
    for (const tv::jww::JwEmbeddedFile& e : f.embedded)
      if (!e.path.empty() && e.path.parent_path() != f.FolderPath())
        Fault("jww_drawing", "an embedded file outside the read's folder");
    folder = f.FolderPath();
  }
  if (!folder.empty() && std::filesystem::exists(folder))
    Fault("jww_drawing", "the extraction folder outlived the read");
}

}  // namespace

int JwwDrawing(const std::uint8_t* data, std::size_t size) {
  ReadAs(data, size, tv::jww::JwwMode::Drawing);
  ReadAs(data, size, tv::jww::JwwMode::Part);
  return 0;
}

}  // namespace cwfuzz
