#pragma once
// The older Jw_cad files and the viewer file in the running program: the
// "JWC" and "PDA" conversion settings read from the profile at each read
// and save, record 3 of a drawing into the dimension settings and back, a
// ".jwk" chosen in File > Open handed to Open part, and the text layout's
// splitting of texts for the viewer file.

namespace cw {
class Profile;
}

namespace tv {

class CDrawView;
class ConversionStore;
struct FormatSettings;

// The hooks and settings sources go into formats (the application's).
void InstallJwcWiring(CDrawView* view, cw::Profile& profile, ConversionStore& conversion,
                      FormatSettings& formats);

}  // namespace tv
