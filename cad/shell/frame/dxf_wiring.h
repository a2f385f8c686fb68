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
struct ShellUiState;

// ui: the application's switches (the open mode, an automation open).
void InstallDxfWiring(CDrawView* view, cw::Profile& profile, const ShellUiState& ui);

}  // namespace tv
