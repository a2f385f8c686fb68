#include "cad/annotation/dim_value.h"

#include "cad/model/draw_doc.h"

namespace tv {

double DimValueScale(const tagFIGHEADS* head, const CDrawDoc& doc) {
  return 0;
}

std::string DimFormatLinearValue(const tagFIGDIM* d, const CDrawDoc& doc) {
  return {};
}

std::string DimFormatAngularValue(const tagFIGANGDIM* d) {
  return {};
}

void DimFormatDms(std::string* out, double angle, bool fullWidth) {

}

std::string DimFinishValueText(const std::string& number) {
  return {};
}

std::string DimToFullWidth(const std::string& text) {
  return {};
}

std::string DimRadiusSign() {
  return {};
}

std::string DimDiameterSign() {
  return {};
}

std::string DimDegreeSign() {
  return {};
}

void DimRefreshLinearValue(tagFIGDIM* d, const CDrawDoc& doc) {

}

void DimRefreshAngularValue(tagFIGANGDIM* d) {

}

}  // namespace tv
