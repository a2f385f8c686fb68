#pragma once
// Dimensions, angular dimensions, leaders and balloons of the preview: a
// reader fills one of the composite records below, then the builders turn
// it into lines, polylines, circles and texts of the document's lists.
// Terminator shapes 0-11 are drawn in units of the terminator size with the
// tip at the terminator position.
#include <array>
#include <string>
#include <vector>

#include "browser/preview/pv_doc.h"

namespace lm {

// The text part of a composite record.
struct PvTextAttr {
  std::uint8_t format = 0;
  std::uint8_t hAlign = kPvLeft;
  std::uint8_t vAlign = kPvBottom;
  tagBPOINT pos{};
  double angle = 0;
  std::string text;
};

struct PvDim {
  std::uint8_t layer = 0, color = 0, lineType = 0;
  std::array<std::uint8_t, 2> extShown{};
  std::array<tagBPOINT, 2> ends{};
  std::array<tagBLINE, 2> extLines{};
  std::array<std::uint8_t, 2> termEnabled{};
  std::array<std::uint8_t, 2> termKind{};
  std::array<std::uint8_t, 2> termCode{};
  std::array<tagBPOINT, 2> termPos{};
  std::array<double, 2> termSize{};
  std::uint8_t textKind = 0;  // 0 = no text
  PvTextAttr text;
  std::array<int, 2> outlineCount{};
  std::array<std::array<tagBPOINT, 5>, 2> outline{};
  std::array<std::array<tagBCIRC, 2>, 2> arcs{};
  tagBLINE line{};  // linear form
  tagBCIRC arc{};  // angular form
};

struct PvLeader {
  std::uint8_t layer = 0, color = 0, lineType = 0;
  std::vector<tagBPOINT> vertices;
  std::uint8_t termKind = 0;
  std::uint8_t showText = 0;
  double termSize = 0;
  PvTextAttr text;
  int outlineCount = 0;
  std::array<tagBPOINT, 5> outline{};
  std::array<tagBCIRC, 2> arcs{};
  tagBCIRC balloon{};
};

// Writes the placed shape of a terminator; the number of outline points
// (0 for shapeless kinds and for kind 11, whose two arcs go to arcs).
int PvTerminatorOutline(int end, int kind, int code, const tagBPOINT& at, double angle,
                        double size, tagBPOINT outline[5], tagBCIRC arcs[2]);
double PvSetTerminator(PvDim* d, int end, int kind, int code, const tagBPOINT& at, double size);
void PvDimTerminators(PvDim* d);
void PvAngDimTerminators(PvDim* d);
void PvLeaderTerminator(PvLeader* l);

void AddDim(PvDoc& doc, PvDim& d);
void AddAngDim(PvDoc& doc, PvDim& d);
void AddLeader(PvDoc& doc, PvLeader& l);
void AddBalloon(PvDoc& doc, PvLeader& l);

// The check overlay's arrowheads (closed, size 0.5) at the flagged ends of
// a line or polyline, pointing outward: layer -1, line type 0, colour 1.
void AddLineArrows(PvDoc& doc, const tagBLINE& line, const std::uint8_t flags[2]);
void AddPolylineArrows(PvDoc& doc, const std::vector<tagBPOINT>& pts, const std::uint8_t flags[2]);

// Alignment letters of the figure text: 'L' left, 'C' centre, other right;
// 'C' top, 'H' middle, other bottom.
void PvTextSetAlign(std::uint8_t* h, std::uint8_t* v, char hl, char vl);

}  // namespace lm
