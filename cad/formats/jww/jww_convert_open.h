#pragma once
// Jw_cad files in the program: ".jww" opens as a drawing through the open
// dispatch, ".jws" is a part (the open dispatch hands it to the part
// placement; the part commands read it into their work arrays).  The
// program installs its settings and hooks in its FormatSettings::jww (the
// shell: the arrow helper, the part placement; images are placed as
// picture items by default).
#include <array>
#include <filesystem>
#include <functional>
#include <string>

#include "cad/formats/jww/jww_convert.h"
#include "cad/formats/jww/jww_image.h"

namespace tv {

class CDrawDoc;
class FileTypeRegistry;
struct DocFileApp;

struct JwwProgram {
  // The settings of one read: settings with the base width of now.
  jww::JwwConvertSettings Settings() const;
  jww::JwwConvertSettings settings;
  // Images of "^@BM" texts become picture items from the start; the shell
  // adds the arrow helper.
  jww::JwwConvertHooks hooks{{}, {}, jww::PlaceJwImageItem};
  jww::JwwConvertLimits limits;
  // The base width index ("Displays" "Wide_Base") at the time of a read.
  // Empty: settings.baseWidth.
  std::function<int()> baseWidth;
  // A ".jws" chosen in File > Open: placed as a part.  Empty: refused
  // with a message.
  std::function<bool(const std::string& path)> openPart;
};


// Reads a ".jww" drawing into doc: a fresh document is filled and takes
// doc's place only on success.  A refused file is reported (the file on
// its own line, then why) and doc stays as it was.
bool ReadJwwDocument(CDrawDoc& doc, const std::filesystem::path& path, DocFileApp& app,
                     const JwwProgram& program);

// What a ".jws" part read gives besides the entities it converted.
struct JwsPartInfo {
  std::array<double, 16> groupScales{};
  tagBPOINT reference{0, 0};
  std::string message;  // why it was refused (UTF-8); empty when read
};
// Converts the ".jws" at path into doc's stores (in part mode: its
// reference point at the origin); arrows go to addArrowItem.  False when
// the file was refused or an entity could not be stored.
bool ConvertJwsPart(CDrawDoc& doc, const std::filesystem::path& path, const JwwProgram& program,
                    const std::function<bool(const jww::JwwArrowItem&)>& addArrowItem,
                    JwsPartInfo* info);

// The ".jww" and ".jws" rows.
void RegisterJwwTypes(FileTypeRegistry& types);

}  // namespace tv
