#pragma once
// The HEADER, TABLES and BLOCKS sections of a DXF read.  Each starts with
// the group after the section's name still to be read and returns with
// the code-0 group that ended it in ctx.value.
#include <string>
#include <string_view>

#include "cad/formats/dxf/dxf_read_context.h"

namespace tv {

struct DxfProgram;

// The group mode of ctx.data: a binary file (its sentinel first) with one-
// or two-byte codes, with ctx.pos after the sentinel; text otherwise.
void DxfSetGroupMode(DxfReadContext& ctx);
// The loop over the sections from the start of ctx.data (ctx.pos and the
// group mode set).  Returns whether an ENTITIES section was read.
bool DxfReadSections(DxfReadContext& ctx, const DxfProgram& program);
// After a read without error: extents, paper rectangle, scales, the
// construction lines and the layer arrangement.
void DxfFinalPass(DxfReadContext& ctx, const DxfProgram& program);

// HEADER: extents, scale, version, code page, the paper and the origin
// offset.  The paper mode is options.autoPaper, or 1 for the paper space.
void DxfReadHeader(DxfReadContext& ctx);
// Whether header extents can place the drawing: min below max in x and in
// y, and no value at the 1e20 that exporters write for "no extents".
bool DxfExtentsUsable(const double min[2], const double max[2]);
// The extents of the file's model-space entities in DXF units, read into
// a scratch document (the header's paper fit then runs on them); false
// when there are none.  ctx.data is lent to that read and given back.
bool DxfMeasureEntities(DxfReadContext& ctx, double min[2], double max[2]);
// The header's paper fit on the measured extents of the entities, for a
// header without usable extents (model space, a paper mode other than 0,
// not while measuring); false when it did not run.
bool DxfFitPaperToEntities(DxfReadContext& ctx);
// For a header without usable extents where the fit can only move the
// drawing (model space, paper mode 1, scale 1): the fit waits for the
// entities instead of a measuring read (ctx.fitPending); false when it
// cannot wait.
bool DxfDeferPaperFit(DxfReadContext& ctx, bool minRead, bool maxRead);
// At the start of the ENTITIES section with the fit waiting: the records
// from here on are read in DXF units and their extents gathered.
void DxfBeginPendingFit(DxfReadContext& ctx);
// Before the first record read while the fit waits: sizes the line and
// circle stores for the section (once).
void DxfSizePendingStores(DxfReadContext& ctx);
// Fits the paper that waited and moves the records read since
// DxfBeginPendingFit by the offset found; entities read from now on take
// it as they are read.  allRead: every entity of the file was read in the
// meantime (their extents are the measure); otherwise a measuring read
// finds the extents.  Nothing when no fit waits.
void DxfSettlePendingFit(DxfReadContext& ctx, bool allRead);

// The encoding of the file's text values for a $DWGCODEPAGE (with the
// $ACADVER read so far): DxfEncodingOf, except that a file declared 1252
// whose values are CP932 text (DxfLooksCp932) reads as CP932.
int DxfFileEncoding(DxfReadContext& ctx, std::string_view codePage);
// The paper, scale and offset that the header's findings give (step 4 and
// 5 of the header; DxfReadHeader ends with it).
void DxfFitPaper(DxfReadContext& ctx, bool minRead, bool maxRead);

// TABLES: LAYER, LTYPE, STYLE and APPID; other tables are passed over.
void DxfReadTables(DxfReadContext& ctx);

// BLOCKS: every block recorded as code/value lines for its replays.
void DxfReadBlocks(DxfReadContext& ctx);

// Drawn lengths / gap lengths of a dash pattern (0 without gaps).
double DxfDashRatio(const double* lengths, int count);
// Gives every undefined line type an own line type by its element count
// and dash ratio and logs each choice.
void DxfAssignUndefinedLineTypes(DxfReadContext& ctx);

// A real as "%g" writes it (six significant digits), locale-free.
std::string DxfFormatG(double v);

}  // namespace tv
