#pragma once
// SXF drawings in the running program: the reader's "SXF" settings read
// from the profile at each open, the installed faces (the font database),
// the arrowheads and text-format tidying of the annotation code, the layer
// groups made from the drafting standard's layer names, and the log opened
// with the desktop's program; the writer's "SXF" settings at each save and
// the text layout that cuts texts into pieces.

namespace cw {
class Profile;
}

namespace tv {

class ConversionStore;
struct DimSettings;
struct FormatSettings;

// The hooks and settings sources go into formats (the application's); the
// arrowhead hooks read dims (the program's dimension settings) at each call.
void InstallSxfWiring(cw::Profile& profile, ConversionStore& conversion, FormatSettings& formats,
                      const DimSettings& dims);

}  // namespace tv
