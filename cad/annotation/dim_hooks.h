#pragma once
// Plugs the dimension geometry and value texts into the engines that keep
// dimensions right while they are moved, turned, scaled or stretched (the
// transform engine's AnnotXformHooks) and into the native reader, which
// builds the arrowheads of the dimensions it reads.  One set for the
// program.

namespace tv {

// Installs the routines (installing again changes nothing).
void InstallDimensionXformHooks();
// The routines back to the engines' built-in behaviour.
void RemoveDimensionXformHooks();

// Counted use by the program's drawing sessions: the first installs, the
// last one's release removes.
void AcquireDimensionXformHooks();
void ReleaseDimensionXformHooks();

}  // namespace tv
