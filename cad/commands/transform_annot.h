#pragma once
// The transform engine's routines for texts, dimensions, angular
// dimensions, leaders, balloons and hatches.  Each walks its picked list
// under the operation in x.Op() (moving, or making x.Op().copies copies,
// logging each change) and returns 0 when an append failed (the operation
// ends), else 1.
namespace tv {

class SelectionTransform;

int TransformPickedTexts(SelectionTransform& x);
int TransformPickedDims(SelectionTransform& x);
int TransformPickedAngDims(SelectionTransform& x);
int TransformPickedLeaders(SelectionTransform& x);
int TransformPickedBalloons(SelectionTransform& x);
int TransformPickedHatches(SelectionTransform& x);

}  // namespace tv
