// The dimension builders: chains, angular dimensions, leaders and balloons,
// kept as records or written as primitives.

#include "cad/annotation/dim_builders.h"

#include "cad/model/draw_doc.h"

namespace tv {

void DimWork::Clear() { *this = DimWork{}; }

bool DimKindIsArrow(int kind) { return kind >= 2 && kind <= 5; }

void DimArrowCtrlHint(DimBuildEnv&, int, bool) {}
int DimNewGroupFor(DimBuildEnv&, int) { return 0; }
int DimBuildChain(DimBuildEnv&, int, int, int) { return 0; }
int DimAddPairRecord(DimBuildEnv&, int, const tagBLINE&, int) { return 0; }
int AngDimBuild(DimBuildEnv&, tagFIGANGDIM*, double*, int) { return -1; }
void AngDimSetExtLines(DimBuildEnv&, tagFIGANGDIM*, double, double, const tagBLINE[2]) {}
int AngDimCommit(DimBuildEnv&, tagFIGANGDIM*, int) { return 0; }
int LeaderBuild(DimBuildEnv&, tagFIGLEADER*, int, int) { return -1; }
int LeaderCommit(DimBuildEnv&, tagFIGLEADER*) { return 0; }
int BalloonCommit(DimBuildEnv&, tagFIGBALLOON*) { return 0; }
void DimPrimitiveAttrs(DimBuildEnv&, DimRow, const tagFIGHEAD*, tagFIGHEAD*) {}
bool DimLineExists(DimBuildEnv&, const tagBLINE&, int) { return false; }
int DimEmitLine(DimBuildEnv&, const tagBLINE&, DimRow, int, const tagFIGHEAD*) { return -1; }
int DimEmitPolyline(DimBuildEnv&, const tagBPOINT*, int, DimRow, int, const tagFIGHEAD*) {
  return -1;
}
int DimEmitCircle(DimBuildEnv&, const tagBCIRC&, DimRow, int, const tagFIGHEAD*) { return -1; }
int DimEmitPoint(DimBuildEnv&, const tagBPOINT&, double, DimRow, int, const tagFIGHEAD*) {
  return -1;
}
int DimEmitText(DimBuildEnv&, const tagTEXTATTR&, const std::string&, int, const tagFIGHEAD*) {
  return -1;
}
int DimEmitArrowhead(DimBuildEnv&, int, double, const tagBPOINT&, const tagBPOINT*, int,
                     const tagBCIRC[2], int, const tagFIGHEAD*) {
  return -1;
}
int DimEmitArrowheads(DimBuildEnv&, const tagFIGDIMCORE&, int) { return 0; }
int DimEmitArrowheadsAndText(DimBuildEnv&, const tagFIGDIMCORE&, int) { return 0; }
int DimEmitLinear(DimBuildEnv&, const tagFIGDIM&, bool, int) { return 0; }
int DimEmitAngular(DimBuildEnv&, const tagFIGANGDIM&, int) { return 0; }
int DimEmitLeaderParts(DimBuildEnv&, const tagFIGLEADER&, int) { return 0; }
int LeaderEmit(DimBuildEnv&, const tagFIGLEADER&, int) { return 0; }
int BalloonEmit(DimBuildEnv&, const tagFIGBALLOON&, int) { return 0; }

}  // namespace tv
