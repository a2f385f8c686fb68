#pragma once
// The transform engine: every command that moves, copies, rotates, scales,
// mirrors, shears or stretches existing entities hands the picked lists to
// SelectionTransform::TransformSelection with a matrix (or none for the
// free placement of the free move and copy).  It is also the drag
// display's TransformEngine, so previews and results agree.
#include <vector>

#include "cad/engine/temp_figures.h"
#include "common/geometry/geo_matrix.h"

namespace tv {

class CDrawDoc;
class PickLists;

// The free placement: the picked figures go from origin to target, their
// offsets from origin scaled by the placement factors and turned by angle.
struct FreePlacement {
  tagBPOINT origin{0, 0};
  tagBPOINT target{0, 0};
  double scaleX = 1.0;  // the free move's X and Y factors
  double scaleY = 1.0;
  double angle = 0.0;  // degrees
  bool axisTurn = false;  // turn by minus axisAngle about origin first
  double axisAngle = 0.0;
};

// The state of one operation: set up by TransformSelection, read by the
// per-kind routines (transform_annot.h) and by the drag preview.
struct XformOp {
  const tagGEOMATRIX* matrix = nullptr;  // null: the free placement
  double sx = 1.0, sy = 1.0;  // the X and Y factors
  bool uniform = true;  // ||sx| - |sy|| < 0.01
  bool mirrored = false;  // a reflection or a negative factor
  bool reversed = false;  // orientation reversed
  bool sizeChanged = false;
  double mirrorTerm = 0.0;  // 2 (90 - angle) for a reflection about a line
  bool hasSign = false;  // the sign transform of negative factors
  tagGEOMATRIX sign{};
  int copies = 1;  // 1 for a move, |count| for copies
  int count = 0;  // as passed to TransformSelection
  int linkFilter = 0;
  bool newStep = true;  // the next logged record opens the undo step
  int groupsAtStart = 0;  // store sizes noted at set-up: later ones are the copies'
  int partsAtStart = 0;
};

class SelectionTransform : public TransformEngine {
 public:
  SelectionTransform(CDrawDoc& doc, PickLists& lists);

  // Applies matrix (null: the free placement) to every picked entity.
  // count 0 moves; n != 0 makes |n| copies, copy k transformed k times; a
  // negative count leaves the picks and partial marks in place.
  // linkFilter > 0 (group) or < 0 (negated part): a move takes only the
  // entities of that link.  newStep opens the undo step with the first
  // record.  Returns 0 when an append failed; with a link filter the
  // new-step flag at the end (1 when nothing was written); otherwise 1.
  int TransformSelection(const tagGEOMATRIX* matrix, int count, int linkFilter, bool newStep);

  void SetFreePlacement(const FreePlacement& p) { m_free = p; }
  const FreePlacement& Free() const { return m_free; }
  // The point the command picked as the operation's origin.
  void SetOrigin(const tagBPOINT& p) { m_origin = p; }

  // Puts partly selected items back to whole ones and drops vertex marks.
  void ClearPartialSelection();

  bool Uniform() const { return m_op.uniform; }
  bool Mirrored() const { return m_op.mirrored; }
  bool Reversed() const { return m_op.reversed; }
  XformOp& Op() { return m_op; }
  const XformOp& Op() const { return m_op; }

  // The link of a copy of a record linked to link (its group's or part's
  // copy made in this operation, made when missing; 0 when the selection
  // was not made by whole groups and parts).
  int CopyLink(int link);
  // The free placement of a point, and with the signs of the factors only.
  void PlacePoint(tagBPOINT* p) const;
  void PlacePointBySign(tagBPOINT* p) const;
  // The free placement of an arc; returns the placement angle.
  double PlaceCircle(tagBCIRC* arc) const;
  CDrawDoc& Doc() { return m_doc; }
  PickLists& Lists() { return m_lists; }

  void XformPoint(const tagGEOMATRIX* m, const tagBPOINT& in, tagBPOINT* out) override;

 private:
  CDrawDoc& m_doc;
  PickLists& m_lists;
  FreePlacement m_free;
  tagBPOINT m_origin{0, 0};
  XformOp m_op;
};

// The reflection about the infinite line through line's two points.
void XformMirrorMatrix(const tagBLINE& line, tagGEOMATRIX* out);

}  // namespace tv
