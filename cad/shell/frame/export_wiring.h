#pragma once
// The writers of formats without hatches or text runs, in the running
// program: DXF, JWC, the viewer format and the older native layout get
// hatch pattern lines from the hatch engine; DXF also gets texts cut into
// runs by the text layout.

namespace tv {

struct FormatSettings;

// Installs those hooks into formats; calling it again replaces them.
void InstallExportWiring(FormatSettings& formats);

}  // namespace tv
