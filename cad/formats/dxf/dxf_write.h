#pragma once
// The DXF writer: the drawing as a release 12 DXF file ("AC1009"), as text
// (CR LF lines) or binary (one-byte group codes with the 0xFF escape).
// HEADER, TABLES (APPID, VPORT, LTYPE, LAYER, STYLE), BLOCKS (one block
// "H<n>" of pattern lines per hatch) and ENTITIES (lines, POLYLINE/VERTEX,
// circles and arcs, points, solid discs and rings as wide polylines, other
// solid fills as SOLID triangles and quadrilaterals, texts cut into
// single-byte and double-byte runs).  Dimensions, leaders, balloons and
// (figure data only) hatches reach the file as the temporary primitives of
// export_primitives.h, which go again when the write ends; the document is
// left as it was.
//
// Layer names, line-type names and colour numbers: dxf_write_names.h.
// Groups: dxf_write_groups.h.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cad/formats/dxf/dxf_options.h"
#include "cad/model/export_primitives.h"
#include "cad/model/fig_records.h"
#include "cad/model/org_records.h"

namespace tv {

class CDrawDoc;
struct DocFileApp;
struct DxfOptions;
class DxfGroupWriter;

// What to write: the drawing, one orthographic view, the orthographic
// assembly.
inline constexpr int DXF_WRITE_DRAWING = 0;
inline constexpr int DXF_WRITE_VIEW = 1;
inline constexpr int DXF_WRITE_ASSEMBLY = 2;

struct DxfWriteParams {
  int mode = DXF_WRITE_DRAWING;
  // Only the ENTITIES section (text output only; a binary file always has
  // its HEADER and TABLES); hatches become plain lines.
  bool figureDataOnly = false;
  bool binary = false;
};

// One positioned run of a text in its own format (see the program's text
// layout): alignment left / bottom, so its position is the run's start.
struct DxfTextPiece {
  tagFIGTEXT text;
  tagTEXTFORMAT format;
};

// What the writer asks of the program; every member may be left empty.
struct DxfWriteHooks {
  // The pattern lines of a hatch (hatch blocks, and hatches as lines in
  // figure-data-only output).  Empty: hatches give no lines.
  ExportHooks exportHooks;
  // A text cut into runs with embedded texts expanded and control codes
  // split ("DXF_Text").  Empty: each text is written whole.
  std::function<bool(const CDrawDoc&, const tagFIGTEXT&, std::vector<DxfTextPiece>*)> textPieces;
  // The orthographic export's sections (modes 1 and 2), written with the
  // writer's group writer and names after the HEADER it needs.  Empty: those
  // modes fail.
  std::function<bool(CDrawDoc&, int mode, DxfGroupWriter&)> orthographic;
};

// Receives the bytes of the file in order; false stops the write.
using DxfByteSink = std::function<bool(const char* data, std::size_t size)>;

// Writes the document through sink.  False when a section could not be
// made or the sink refused bytes (what was sent is then no usable file).
// The document's stores, extents and layer marks are as before afterwards.
// Each section's caption goes to the document's status bar as a progress
// step.
bool WriteDxf(CDrawDoc& doc, const DxfWriteParams& params, const DxfOptions& options,
              const DxfWriteHooks& hooks, const DxfByteSink& sink);

// The same into a file, atomically: a temporary file beside path replaces
// it only when everything was written; on failure the old file stays and
// the failure is reported.  The status bar shows "%sを保存しています..."
// meanwhile.
bool WriteDxfFile(CDrawDoc& doc, const std::filesystem::path& path, const DxfWriteParams& params,
                  const DxfOptions& options, const DxfWriteHooks& hooks);

// What the program installs: its DXF settings at the time of a save and the
// hooks above.
struct DxfWriteProgram {
  // The settings of one save.  Empty: the reader's DXF settings as it
  // loads them (DxfProgram, its loadOptions hook).
  std::function<DxfOptions()> options;
  DxfWriteHooks hooks;
};

struct DxfProgram;

// What one save reads as it starts: write's settings source (else read's
// settings as its loadOptions hook loads them) and write's hooks.
struct DxfSaveSettings {
  DxfOptions options;
  DxfWriteHooks hooks;
};
DxfSaveSettings DxfSaveSettingsOf(const DxfWriteProgram& write, const DxfProgram& read);

// The save hub's ".dxf" writer: the settings app hands (FormatSettings),
// figure-data-only from "DXF_OutMode" and binary from "DXF_Binary", mode 0.
bool WriteDxfDocument(CDrawDoc& doc, const std::filesystem::path& path, DocFileApp& app);
// The temporary DXF of a DWG conversion: text, all data, mode 0.
bool WriteDxfForDwg(CDrawDoc& doc, const std::filesystem::path& path, const DocFileApp& app);

}  // namespace tv
