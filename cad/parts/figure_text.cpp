// Reader and writer of the figure text file (".pt").

#include "cad/parts/figure_text.h"

#include "cad/model/draw_doc.h"

namespace tv {

bool FigurePlacement::PlaceArc(const tagBCIRC& in, tagBCIRC* out, double* /*ratio*/,
                               double* /*tilt*/) const {
  *out = in;
  return false;
}

bool FigurePlacement::PlaceEllipse(tagFIGELLIPSE* /*ellipse*/) const { return true; }

bool FigurePlacement::IsIdentity() const { return true; }

FigureReadResult ReadFigureText(const std::filesystem::path&, CDrawDoc&, const FigureReadOptions&) {
  return {};
}

FigureReadResult ReadFigureTextBytes(std::string_view, CDrawDoc&, const FigureReadOptions&) {
  return {};
}

FigureSelection FigureSelectionFromPicks(PickLists&) { return {}; }

FigureWriteResult WriteFigureText(CDrawDoc&, const FigureSelection&, const FigureWriteOptions&,
                                  std::string*) {
  return {};
}

FigureWriteResult WriteFigureTextFile(CDrawDoc&, const FigureSelection&, const FigureWriteOptions&,
                                      const std::filesystem::path&) {
  return {};
}

std::string PartFormatLength(double) { return "0.0"; }
std::string PartFormatAngle(double) { return "0.0"; }
std::string PartFormatPoint(double, double) { return "0.0 0.0"; }
void PartTrimZeros(std::string*) {}
std::string PartFileTitle(std::string_view path) { return std::string(path); }

}  // namespace tv
