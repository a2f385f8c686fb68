#include "cad/commands/transform_annot.h"

#include "cad/commands/transform_engine.h"

namespace tv {

// Texts and annotations stay where they are for now.
int TransformPickedTexts(SelectionTransform&) { return 1; }
int TransformPickedDims(SelectionTransform&) { return 1; }
int TransformPickedAngDims(SelectionTransform&) { return 1; }
int TransformPickedLeaders(SelectionTransform&) { return 1; }
int TransformPickedBalloons(SelectionTransform&) { return 1; }
int TransformPickedHatches(SelectionTransform&) { return 1; }

}  // namespace tv
