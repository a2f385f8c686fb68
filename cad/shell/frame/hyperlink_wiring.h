#pragma once
// The hyperlink commands of a drawing session in the running program: 33361
// with the link dialog, the browse mode 33501 with the link colour, the
// link under the cursor and its opening on the desktop.
#include "common/geometry/geo.h"

namespace tv {

class CDrawView;
class CMainFrame;
class DrawSession;
class HyperlinkCommands;

// Makes the hyperlink commands of the view's session (once; they go with
// the view) and wires them to the frame.
void InstallHyperlinkWiring(CMainFrame& frame, CDrawView& view);
// The session's hyperlink commands (null before InstallHyperlinkWiring).
HyperlinkCommands* SessionHyperlinks(DrawSession& session);
// The view's mouse moves while the browse mode runs.
void TrackHyperlinkCursor(DrawSession& session, const tagBPOINT& world);

}  // namespace tv
