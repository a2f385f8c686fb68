#pragma once
// The "DXF" settings (the profile, or a ".dxt" DXF template) into the
// options the DXF reader and writer take.  Read before every DXF open and
// save, so a change made on the conversion pages counts at once.
#include <filesystem>

namespace cw {
class Profile;
}

namespace tv {

struct DxfOptions;

// Every key of the section into o; keys that are missing keep their
// defaults, numbers out of range the defaults too.  ini: a DXF template
// to read instead of the profile (null: the profile).
void DxfOptionsFromProfile(cw::Profile& profile, const std::filesystem::path* ini, DxfOptions& o);

}  // namespace tv
