#include "cad/annotation/dim_geometry.h"

namespace tv {

ArrowUnitOutline ArrowUnitShape(int kind) {
  return {};
}

void ArrowRebuildUserShape() {

}

double ArrowDefaultSize(int kind) {
  return 0;
}

double ArrowBuildSize(int kind, double size) {
  return 0;
}

int ArrowKindFromJw(int jwKind) {
  return 0;
}

int ArrowheadBuildShape(int kind, int end, const tagBPOINT& tip, int direction, double lineAngle, double size, tagBPOINT out[DIM_OUTLINE_MAX], tagBCIRC circles[2]) {
  return 0;
}

double DimSetArrowhead(tagFIGDIMCORE* d, int end, int direction, const tagBPOINT& tip, int kind, double size) {
  return 0;
}

void DimPlaceArrowheadLinear(tagFIGDIM* d, int end, int kind, int direction, const tagBPOINT& tip) {

}

void DimPlaceArrowheadAngular(tagFIGANGDIM* d, int end, int kind, int direction, const tagBPOINT& tip) {

}

void DimUpdateLinearArrowheads(tagFIGDIM* d) {

}

void DimUpdateAngularArrowheads(tagFIGANGDIM* d) {

}

void DimUpdateArrowheadLinear(tagFIGDIM* d, int end, int kind, int direction, double size) {

}

void DimUpdateArrowheadAngular(tagFIGANGDIM* d, int end, int kind, int direction, double size) {

}

void DimClearArrowheadEnd(tagFIGDIMCORE* d, int end) {

}

void DimClearFirstArrowhead(tagFIGDIMCORE* d) {

}

void DimClearEnd(tagFIGDIMCORE* d, int end) {

}

void DimSetArrowheadData(int kind, int direction, double size, const tagBPOINT& tip, int end, tagFIGDIMCORE* d) {

}

double DimLineAngle(const tagFIGDIM* d) {
  return 0;
}

double DimArcTangentAngle(const tagFIGANGDIM* d, const tagBPOINT& tip) {
  return 0;
}

void DimEffectiveEnds(const tagFIGDIM* d, tagBPOINT out[2]) {

}

void DimGetArcEndPoints(const tagFIGANGDIM* d, tagBPOINT out[2]) {

}

void DimEffectiveAngularEnds(const tagFIGANGDIM* d, tagBPOINT out[2]) {

}

tagBCIRC DimEffectiveArc(const tagFIGANGDIM* d) {
  return {};
}

bool DimLineReadable(double angle) {
  return false;
}

int DimGetTextPlacement(const tagFIGDIM* d, double* offset, double* distance) {
  return 0;
}

void DimSetTextPlacement(tagFIGDIM* d, int code, bool flip, double offset, double distance) {

}

int DimGetAngularTextPlacement(const tagFIGANGDIM* d, double* offset, double* distance) {
  return 0;
}

void DimSetAngularTextPlacement(tagFIGANGDIM* d, int code, bool flip, double offset, double distance) {

}

void DimScaleAnnotation(tagFIGDIM* d, double sizeFactor, double textFactor) {

}

void DimScaleAngularAnnotation(tagFIGANGDIM* d, double sizeFactor, double textFactor) {

}

void DimPlaceEndPoints(tagFIGDIMCORE* d) {

}

void DimFixEndPoints(tagFIGDIMCORE* d, double tol) {

}

void DimSetLineEndFromArrow(tagFIGDIM* d, int end, double overshoot) {

}

void DimSetEndsToArcCentre(tagFIGANGDIM* d) {

}

int DimExtLineSide(int end, const tagFIGDIM* d) {
  return 0;
}

int DimExtLineSideAngular(int end, const tagFIGANGDIM* d) {
  return 0;
}

int DimExtLineSideOfLine(int end, const tagFIGDIM* d) {
  return 0;
}

double DimMoveLineEnd(tagFIGDIM* d, const DimPointXform& xf, int part) {
  return 0;
}

double DimMoveLineEnd(tagFIGDIM* d, const tagGEOMATRIX* m, int part) {
  return 0;
}

void DimTransformEnd(const tagGEOMATRIX* m, tagFIGDIM* d, int end) {

}

void DimExtendArc(tagFIGANGDIM* d, int end, double length) {

}

double DimGetArcOvershoot(const tagFIGANGDIM* d, int end) {
  return 0;
}

void DimFitArcToArrowheads(tagFIGANGDIM* d) {

}

void DimNormalizeArc(tagFIGANGDIM* d) {

}

void DimSetArcGeometry(tagFIGANGDIM* d, const tagBCIRC& arc) {

}

std::optional<tagBLINE> DimHitTestLines(const tagBPOINT& p, double tol, const tagFIGDIM* d) {
  return std::nullopt;
}

int DimHitExtLine(const tagBPOINT& p, double tol, const tagFIGDIMCORE* d, tagBLINE* out) {
  return 0;
}

int DimHitExtLines(const tagFIGDIMCORE* d, const std::function<bool(const tagBLINE&)>& hit) {
  return 0;
}

int LeaderHitVertex(const tagFIGLEADER* l, const tagBPOINT& p, double tol, tagBPOINT* out) {
  return 0;
}

void LeaderInit(tagFIGLEADER* l) {

}

void LeaderFree(tagFIGLEADER* l) {

}

void LeaderFreeVertices(tagFIGLEADER* l) {

}

void LeaderFreeVertexMarks(tagFIGLEADER* l) {

}

void LeaderClearText(tagFIGLEADER* l) {

}

void LeaderSetArrowhead(tagFIGLEADER* l, int kind, double size) {

}

void LeaderUpdateArrowhead(tagFIGLEADER* l) {

}

int LeaderCopyVertices(tagFIGLEADER* l) {
  return 0;
}

int LeaderTextSide(const tagFIGLEADER* l) {
  return 0;
}

void LeaderPlaceTextOnSide(tagFIGLEADER* l, int side) {

}

void DimRenumberTextFormat(tagFIGDIMCORE* d, int oldFormat, int newFormat) {

}

void LeaderRenumberTextFormat(tagFIGLEADER* l, int oldFormat, int newFormat) {

}

}  // namespace tv
