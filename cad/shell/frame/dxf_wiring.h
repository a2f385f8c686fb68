#pragma once
// DXF in the running program: the options read from the settings before
// every open, the layer arrangement and text-format tidying after a read,
// the log opened on the desktop, and the second instance that shows a
// drawing's paper space.
namespace cw {
class Profile;
}

namespace tv {

class CDrawView;
class ConversionStore;
struct FormatSettings;
struct ShellUiState;

// ui: the application's switches (the open mode, an automation open);
// conversion: the application's conversion settings the hooks read;
// formats: the application's format settings the hooks go into.
void InstallDxfWiring(CDrawView* view, cw::Profile& profile, const ShellUiState& ui,
                      ConversionStore& conversion, FormatSettings& formats);

}  // namespace tv
