#include "cad/formats/dxf/dxf_read_context.h"

namespace tv {

void DxfReadEntities(DxfReadContext& ctx, int space, const DxfXform& xform,
                     const DxfInsert* insert) {
  (void)space;
  (void)xform;
  const int source = insert ? insert->block : kDxfFromFile;
  const int keepPos = ctx.blockReadPos;
  if (insert) ctx.blockReadPos = 0;
  int code = ctx.DxfReadGroup(source);
  while (ctx.error == 0) {
    if (code == 0 && DxfEntityKeyword(ctx.value) <= DXF_KW_ENDSEC) break;
    code = ctx.DxfReadGroup(source);
  }
  if (insert) ctx.blockReadPos = keepPos;
}

void DxfPlaceConstructionLines(DxfReadContext& ctx) { ctx.constructionLines.clear(); }

}  // namespace tv
