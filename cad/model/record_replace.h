#pragma once
// The undo record of an entity replaced by a new copy, by entity kind: the
// old record deleted and the new one added, in one record of the open step.

namespace tv {

class CDrawDoc;

// Kinds without a replacement record (parts, polylines, points of a curve
// …) log nothing.
void RecordReplaceOfKind(CDrawDoc& d, int kind, int oldIndex, int newIndex);

}  // namespace tv
