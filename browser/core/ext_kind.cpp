/*
 * Builds the rows of the file-type box from a constant table, with two optional rows at its end
 * and two special rows built separately. Row order is the table's order, which matters to code
 * that addresses a type by its row index.
 */
#include "browser/core/ext_kind.h"

namespace lm {
namespace {

struct FixedRow {
  const char* ext;
  int convertible;
  int cadOpens;
  const char* description;
};

// New rows change the index of the rows behind them, and the count stated in the header.
constexpr FixedRow kFixed[] = {
    {".tvd", 1, 1, "Tevara (*.tvd)"},     {".pt", 0, 0, "部品 (*.pt)"},
    {".prm", 0, 0, "ﾊﾟﾗﾒﾄﾘｯｸ (*.prm)"},   {".sfc", 1, 1, "SFCﾌｧｲﾙ (*.sfc)"},
    {".p21", 1, 1, "P21ﾌｧｲﾙ (*.p21)"},    {".dwg", 1, 1, "AutoCAD (*.dwg)"},
    {".dxf", 1, 1, "DXFﾌｧｲﾙ (*.dxf)"},    {".jww", 1, 1, "Jww図面 (*.jww)"},
    {".jwc", 1, 1, "JWC図面 (*.jwc)"},    {".jws", 0, 0, "Jww図形 (*.jws)"},
    {".jwk", 0, 0, "JWC図形 (*.jwk)"},    {".wsn", 1, 1, "Wistan (*.wsn)"},
    {".qnz", 0, 1, "Quonz (*.qnz)"},      {".nvd", 0, 0, "Ysora (*.nvd)"},
    {".tif", 0, 0, "SXF画像 (*.tif)"},    {".bmp", 0, 0, "ﾋﾞｯﾄﾏｯﾌﾟ (*.bmp)"},
    {".jpg", 0, 0, "JPEG (*.jpg)"},       {".gif", 0, 0, "GIF (*.gif)"},
    {".png", 0, 0, "PNG (*.png)"},        {".emf", 0, 0, "拡張ﾒﾀ (*.emf)"},
    {".wmf", 0, 0, "ﾒﾀﾌｧｲﾙ (*.wmf)"},     {".doc", 0, 0, "Word (*.doc)"},
    {".xls", 0, 0, "Excel (*.xls)"},      {".ppt", 0, 0, "PowerP (*.ppt)"},
    {".txt", 0, 0, "ﾃｷｽﾄ (*.txt)"},
};

// Leaves associated at its default of 0; whether a program opens the extension is not decided
// here.
tabEXTKIND Make(const char* ext, int conv, int cad, const char* desc) {
  tabEXTKIND r;
  r.ext = ext;
  r.convertible = conv;
  r.cadOpens = cad;
  r.included = 1;
  r.description = desc;
  return r;
}

}  // namespace

std::vector<tabEXTKIND> FixedTypeRows(bool withPdf, bool withSkp) {
  std::vector<tabEXTKIND> rows;
  for (const auto& f : kFixed) rows.push_back(Make(f.ext, f.convertible, f.cadOpens, f.description));
  // The optional rows come last so that the fixed rows keep the same indexes with or without them.
  if (withPdf) rows.push_back(Make(".pdf", 0, 0, "PDF (*.pdf)"));
  if (withSkp) rows.push_back(Make(".skp", 0, 0, "SketchUp (*.skp)"));
  return rows;
}

tabEXTKIND AllFilesRow() { return Make(".*", 0, 0, "すべて (*.*)"); }
tabEXTKIND UserTypeRow() { return Make("", 0, 0, "設定..."); }

}  // namespace lm
