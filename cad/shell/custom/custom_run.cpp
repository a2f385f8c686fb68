#include "cad/shell/custom/custom_run.h"

namespace tv {

void ApplyItemLayerAndAttributes(DrawSession&, const tagCUSTOMITEM&, bool) {}
void ApplyItemLayerAndAttributes(DrawSession&, const tagLAUNCHITEM&, bool) {}

void CustomRunner::RunItem(DrawSession&, const tagCUSTOMITEM&, bool) {}
void CustomRunner::OnRunCustomItem(DrawSession&) {}
void CustomRunner::OnRunLauncherItem(DrawSession&) {}
void CustomRunner::OnCommandMemory(DrawSession&) {}
void CustomRunner::OnViewLayerMemory(DrawSession&) {}
void CustomRunner::OnCommandHistory(DrawSession&) {}

}  // namespace tv
