// INI texts in both flavours and the profile over them.  What a file says
// (every visible section, key and value) must stay the same when the file
// is written back, and a value written must read back, with nothing else
// changed.
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/ini_file.h"
#include "platform/profile.h"
#include "platform/temp_dir.h"
#include "tests/fuzz/fuzz_targets.h"

namespace cwfuzz {
namespace {

using Meaning = std::vector<std::tuple<std::string, std::string, std::string>>;

// Flattens the document in its own listing order, so two meanings are equal only if the order
// matches too. A listed key without a value counts as an empty one.
Meaning MeaningOf(const cw::IniDocument& doc) {
  Meaning m;
  for (const std::string& s : doc.SectionNames())
    for (const std::string& k : doc.KeyNames(s)) m.emplace_back(s, k, doc.Get(s, k).value_or(""));
  return m;
}

Meaning MeaningOf(const cw::Profile& p) {
  Meaning m;
  for (const std::string& s : p.Sections())
    for (const std::string& k : p.Keys(s)) m.emplace_back(s, k, p.GetString(s, k));
  return m;
}

// The file, then an optional write request: NUL section NUL key NUL value.
struct Input {
  // All the views point into the fuzz input, so an Input must not outlive those bytes.
  std::string_view file;
  // Split sets these three together or not at all, so testing section is enough before using the
  // others.
  std::optional<std::string_view> section, key, value;
};

Input Split(const std::uint8_t* data, std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Only the first three NULs separate, so a value may hold more of them: a NUL b NUL c NUL d NUL
  // e gives file a, section b, key c and a value of d NUL e. With fewer than three, the part
  // before the first NUL is the file and the rest is dropped.
  while (parts.size() < 3) {
    const std::size_t nul = all.find('\0', start);
    if (nul == std::string_view::npos) break;
    parts.push_back(all.substr(start, nul - start));
    start = nul + 1;
  }
  // start is at most all.size(), where substr gives an empty view, so parts[0] exists even for an
  // empty input.
  parts.push_back(all.substr(start));
  Input in;
  in.file = parts[0];
  if (parts.size() == 4) {
    in.section = parts[1];
    in.key = parts[2];
    in.value = parts[3];
  }
  return in;
}

int IniRun(const char* name, cw::IniFlavor flavor, const std::uint8_t* data, std::size_t size) {
  const Input in = Split(data, size);
  cw::IniDocument doc = cw::IniDocument::Parse(in.file, flavor);
  // Meanings are compared instead of bytes, so serializing may change the layout but not the
  // values.
  if (MeaningOf(cw::IniDocument::Parse(doc.Serialize(), flavor)) != MeaningOf(doc))
    Fault(name, "a file's values change when it is written back");
  if (in.section && doc.Set(*in.section, *in.key, *in.value)) {
    // Needed besides the comparison below: a value missing from both doc and its reparsed copy
    // would compare equal there.
    if (!doc.Get(*in.section, *in.key)) Fault(name, "a value set is missing");
    if (MeaningOf(cw::IniDocument::Parse(doc.Serialize(), flavor)) != MeaningOf(doc))
      Fault(name, "a value set does not read back from the file");
  }
  return 0;
}

}  // namespace

int IniUtf8(const std::uint8_t* data, std::size_t size) {
  return IniRun("ini_utf8", cw::IniFlavor::Profile, data, size);
}

int IniCp932(const std::uint8_t* data, std::size_t size) {
  return IniRun("ini_cp932", cw::IniFlavor::Private, data, size);
}

int ProfileFile(const std::uint8_t* data, std::size_t size) {
  const Input in = Split(data, size);
  const std::filesystem::path file =
      WriteInput("Fuzz.ini", reinterpret_cast<const std::uint8_t*>(in.file.data()), in.file.size());
  cw::Profile profile("Fuzz", file.parent_path());
  for (const std::string& s : profile.Sections()) {
    for (const std::string& k : profile.Keys(s)) {
      // The results are dropped: each value is read as every type, whatever its text looks like,
      // and the calls only have to return. The four-byte block tries the fixed-size form with
      // values of any length.
      profile.GetInt(s, k, 0);
      profile.GetStringCp932(s, k);
      profile.GetBinary(s, k);
      std::uint8_t block[4];
      profile.GetBinary(s, k, block, sizeof block);
    }
  }
  if (!in.section) return 0;
  // The file as the profile should leave it after the write.
  cw::IniDocument expected = cw::IniDocument::Parse(in.file, cw::IniFlavor::Profile);
  // A refused write ends the run. The expected document is edited only after the profile accepts,
  // so a value that one takes and the other refuses is a fault.
  if (!profile.WriteString(*in.section, *in.key, *in.value)) return 0;
  if (!expected.Set(*in.section, *in.key, *in.value))
    Fault("profile", "the profile stored a value its file cannot hold");
  // Reloading first makes the comparisons below test what reached the file.
  profile.Reload();
  if (profile.GetString(*in.section, *in.key) != expected.Get(*in.section, *in.key).value_or(""))
    Fault("profile", "a value written does not read back");
  // Covers the whole profile, so a write that disturbs another section or key is caught even when
  // its own value reads back.
  if (MeaningOf(profile) != MeaningOf(expected))
    Fault("profile", "writing one value changed others");
  return 0;
}

}  // namespace cwfuzz
