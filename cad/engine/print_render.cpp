#include "cad/engine/print_render.h"

#include "cad/engine/entity_draw.h"
#include "cad/model/draw_doc.h"

namespace tv {

void ApplyPrintMapping(CDrawDoc&, DrawContext*, const PrintRenderEnv&, bool) {}

double ChooseFillPitch(const DrawContext*) { return 0; }

int RenderToDC(CDrawDoc&, EntityDrawer&, DrawContext*, const PrintRenderEnv&) { return RENDER_DONE; }

int RenderPage(CDrawDoc&, EntityDrawer&, Device&, const PrintPageSetup&, const PrintRenderEnv&) {
  return RENDER_DONE;
}

}  // namespace tv
