/*
 * Fills the two callback tables, DefaultNativeHooks and AnnotHooks, with small lambdas that
 * forward to the dimension and leader routines, so that the file reader and the transform engine
 * reach them through the tables alone. The lambdas capture nothing: they drop the arguments the
 * target does not take and pass the rest in the target's order. Acquire and Release share one
 * counter and call Install and Remove when it leaves or reaches zero; calling Install or Remove
 * directly does not touch that counter.
 */
#include "cad/annotation/dim_hooks.h"

#include <stdexcept>

#include "cad/annotation/annot_xform_hooks.h"
#include "cad/annotation/dim_geometry.h"
#include "cad/annotation/dim_value.h"
#include "cad/engine/dim_settings_data.h"
#include "cad/formats/native_format.h"
#include "cad/model/draw_doc.h"

namespace tv {

namespace {
// Uses acquired and not yet released. It is changed without a lock, so acquiring and releasing
// belong on one thread.
int g_Users = 0;
}  // namespace

void InstallDimensionXformHooks() {
  // Drawings read from files get their arrowheads built.
  NativeHooks& file = DefaultNativeHooks();
  file.updateDimArrowheads = [](CDrawDoc&, const DimSettings& dim, tagFIGDIM* d) {
    DimUpdateLinearArrowheads(d, dim);
  };
  file.updateAngDimArrowheads = [](CDrawDoc&, const DimSettings& dim, tagFIGANGDIM* d) {
    DimUpdateAngularArrowheads(d, dim);
  };
  file.updateLeaderArrowhead = [](CDrawDoc&, const DimSettings& dim, tagFIGLEADER* l) {
    LeaderUpdateArrowhead(l, dim);
  };

  AnnotXformHooks& h = AnnotHooks();
  h.dimGetTextPlacement = [](CDrawDoc&, const tagFIGDIM* d, double* offset, double* distance) {
    return DimGetTextPlacement(d, offset, distance);
  };
  // The hook has no flip argument, so flip is fixed at false here and in the angular variant
  // below.
  h.dimSetTextPlacement = [](CDrawDoc&, int code, double offset, double distance, tagFIGDIM* d) {
    DimSetTextPlacement(d, code, false, offset, distance);
  };
  h.dimXformEnd = [](CDrawDoc&, const DimSettings& dim, tagFIGDIM* d, const XformPointFn& xf,
                     int part) { return DimMoveLineEnd(d, xf, part, dim); };
  h.dimUpdateLinearArrowheads = [](CDrawDoc&, const DimSettings& dim, tagFIGDIM* d) {
    DimUpdateLinearArrowheads(d, dim);
  };
  h.dimUpdateAngularArrowheads = [](CDrawDoc&, const DimSettings& dim, tagFIGANGDIM* d) {
    DimUpdateAngularArrowheads(d, dim);
  };
  h.leaderUpdateArrowhead = [](CDrawDoc&, const DimSettings& dim, tagFIGLEADER* l) {
    LeaderUpdateArrowhead(l, dim);
  };
  h.dimFormatLinearValue = [](CDrawDoc& doc, const DimSettings& dim, tagFIGDIM* d) {
    // A record whose partial drawing is gone keeps its text.
    try {
      // Only std::invalid_argument is swallowed; any other exception goes on to the caller of the
      // hook.
      DimRefreshLinearValue(d, doc, dim);
    } catch (const std::invalid_argument&) {
    }
  };
  h.dimFormatAngularValue = [](CDrawDoc&, const DimSettings& dim, tagFIGANGDIM* d) {
    DimRefreshAngularValue(d, dim);
  };
  h.dimFitAngularArc = [](CDrawDoc&, const DimSettings& dim, tagFIGANGDIM* d, const tagBCIRC& arc) {
    DimSetArcGeometry(d, arc, dim);
  };
  // The hook carries no end index, so the overshoot is taken at end 0. dimExtendArc below
  // lengthens end 0 as well, so a length read through one can be given back through the other.
  h.dimGetArcOvershoot = [](CDrawDoc&, const tagFIGANGDIM* d) { return DimGetArcOvershoot(d, 0); };
  h.dimExtendArc = [](CDrawDoc&, tagFIGANGDIM* d, double length) { DimExtendArc(d, 0, length); };
  h.dimGetAngularTextPlacement = [](CDrawDoc&, const tagFIGANGDIM* d, double* offset,
                                    double* distance) {
    return DimGetAngularTextPlacement(d, offset, distance);
  };
  h.dimSetAngularTextPlacement = [](CDrawDoc&, int code, double offset, double distance,
                                    tagFIGANGDIM* d) {
    DimSetAngularTextPlacement(d, code, false, offset, distance);
  };
  h.leaderTextSide = [](CDrawDoc&, const DimSettings& dim, const tagFIGLEADER* l) {
    return LeaderTextSide(l, dim);
  };
  h.leaderPlaceTextOnSide = [](CDrawDoc&, const DimSettings& dim, tagFIGLEADER* l, int side) {
    LeaderPlaceTextOnSide(l, side, dim);
  };
}

// Empties the same members that the install fills. A hook added there needs its line here too, or
// it stays in place after the last release.
void RemoveDimensionXformHooks() {
  NativeHooks& file = DefaultNativeHooks();
  file.updateDimArrowheads = nullptr;
  file.updateAngDimArrowheads = nullptr;
  file.updateLeaderArrowhead = nullptr;

  AnnotXformHooks& h = AnnotHooks();
  h.dimGetTextPlacement = nullptr;
  h.dimSetTextPlacement = nullptr;
  h.dimXformEnd = nullptr;
  h.dimUpdateLinearArrowheads = nullptr;
  h.dimUpdateAngularArrowheads = nullptr;
  h.leaderUpdateArrowhead = nullptr;
  h.dimFormatLinearValue = nullptr;
  h.dimFormatAngularValue = nullptr;
  h.dimFitAngularArc = nullptr;
  h.dimGetArcOvershoot = nullptr;
  h.dimExtendArc = nullptr;
  h.dimGetAngularTextPlacement = nullptr;
  h.dimSetAngularTextPlacement = nullptr;
  h.leaderTextSide = nullptr;
  h.leaderPlaceTextOnSide = nullptr;
}

void AcquireDimensionXformHooks() {
  if (g_Users++ == 0) InstallDimensionXformHooks();
}

void ReleaseDimensionXformHooks() {
  // The first test keeps a surplus release from taking the counter to -1, from where the next
  // acquire would not see 0 and would install nothing.
  if (g_Users > 0 && --g_Users == 0) RemoveDimensionXformHooks();
}

}  // namespace tv
