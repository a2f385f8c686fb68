#pragma once
// The settings the file readers and writers read: one object per area,
// together in FormatSettings.  The application owns it (it loads the
// areas from the profile and installs the hooks) and hands it to the open
// and save entry points through DocFileApp::formats.  A read or write
// takes its area as a copy when it starts and never writes the
// application's object; without an application (tests, converters) it
// uses the defaults.
#include "cad/formats/check_overlay.h"
#include "cad/formats/doc_file_io.h"
#include "cad/formats/dwg_route.h"
#include "cad/formats/dxf/dxf_read.h"
#include "cad/formats/dxf/dxf_write.h"
#include "cad/formats/jwc/jwc_format.h"
#include "cad/formats/jww/jww_convert_open.h"
#include "cad/formats/older_layout.h"
#include "cad/formats/sxf/sxf_read.h"
#include "cad/formats/sxf/sxf_write.h"
#include "cad/formats/viewer_file.h"

namespace tv {

struct FormatSettings {
  DxfProgram dxf;
  DxfWriteProgram dxfWrite;
  SxfProgram sxf;
  SxfWriteProgram sxfWrite;
  JwwProgram jww;
  jwc::JwcProgram jwc;
  ViewerProgram viewer;
  NativeProgramOptions native;
  CheckOverlayStyle checkOverlay;
  DwgRoute dwgRoute;
};

// The area of the settings app hands (a copy taken as the read or write
// starts), or the area's defaults when it hands none.
template <class Area>
Area FormatSettingsArea(const DocFileApp& app, Area FormatSettings::*area) {
  return app.formats ? app.formats->*area : Area{};
}

}  // namespace tv
