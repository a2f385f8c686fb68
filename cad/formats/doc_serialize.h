#pragma once
// The program's values that every native read and write of the document
// (CDrawDoc::Serialize, the openers and the save hub) take and fill: the
// decimal places, the length unit and the colour table.  Unset (null):
// each call derives them from the document's settings and drops what it
// read.
namespace tv {

struct NativeAppState;

// Sets the program's state; returns the previous one.  Not owned.
NativeAppState* SetNativeProgramState(NativeAppState* app);
NativeAppState* NativeProgramState();

}  // namespace tv
