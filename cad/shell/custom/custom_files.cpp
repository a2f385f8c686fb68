#include "cad/shell/custom/custom_files.h"

namespace tv {

std::string FormatCustomFile(const std::vector<tagCUSTOMITEM>&) { return {}; }
bool ParseCustomFile(std::string_view, std::vector<tagCUSTOMITEM>*, std::string*) { return false; }
std::string FormatLauncherFile(const std::vector<tagLAUNCHITEM>&) { return {}; }
bool ParseLauncherFile(std::string_view, std::vector<tagLAUNCHITEM>*, std::string*,
                       const LinkClassifier&) {
  return false;
}
std::string FormatLayerNameFile(const LayerNameTable&) { return {}; }
bool ParseLayerNameFile(std::string_view, LayerNameTable*, std::string*) { return false; }
bool ReadCustomFile(CustomLists&, const std::filesystem::path&, int, bool, std::string*) {
  return false;
}
bool WriteCustomFile(const std::vector<tagCUSTOMITEM>&, const std::filesystem::path&,
                     std::string*) {
  return false;
}
bool ReadLauncherFile(CustomLists&, const std::filesystem::path&, int, bool, std::string*) {
  return false;
}
bool WriteLauncherFile(const std::vector<tagLAUNCHITEM>&, const std::filesystem::path&,
                       std::string*) {
  return false;
}
bool ReadLayerNameFile(const std::filesystem::path&, LayerNameTable*, std::string*) {
  return false;
}
bool WriteLayerNameFile(const LayerNameTable&, const std::filesystem::path&, std::string*) {
  return false;
}

}  // namespace tv
