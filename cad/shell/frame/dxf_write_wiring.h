#pragma once
// The DXF writer in the running program: hatch pattern lines from the
// hatch engine and texts cut into runs by the text layout.

namespace tv {

// Installs the writer's hooks (ProgramDxfWrite()); calling it again
// replaces them.
void InstallDxfWriteWiring();

}  // namespace tv
