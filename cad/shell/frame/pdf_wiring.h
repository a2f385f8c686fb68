#pragma once
// The PDF export in the running program: its settings from the "PDF"
// section and the program's print values, the text layout, the hatch
// engine and the overlay's arrowheads, and the ".pdf" row of the save
// dialog.

namespace tv {

class DrawAppSettings;

// Installs the hooks and registers the file type; calling it again
// replaces them.  settings must outlive the program's saves.
void InstallPdfWiring(DrawAppSettings& settings);

}  // namespace tv
