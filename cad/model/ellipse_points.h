#pragma once
// The polyline approximation of an ellipse or elliptic arc, the outline that
// drawing, picking, export and the transforms read.  The document's
// BuildEllipsePoints forwards here; its preview modes hand the chords to the
// document through the chord sink.

#include <functional>

#include "cad/model/fig_records.h"

// Receives one chord of the approximation (preview modes).
using EllipseChordSink = std::function<void(const tagBPOINT& from, const tagBPOINT& to)>;

// Number of segments n of the approximation: half the arc length of the major
// semi-axis in drawing units, truncated, limited to 20..360 and rounded down
// to even; halved for previews (10..180).
int EllipseSegmentCount(const tagFIGELLIPSE* ellipse, bool preview);

// Builds the approximation of the record.
//  mode -2 or -1: each chord of the preview approximation goes to the sink
//    (when one is given); returns 0.  The record is not changed.
//  mode >= 0: the record's point count and points are replaced; returns 1,
//    -1 when fewer than 2 points resulted (count 0, no points), 0 after
//    reporting memory exhaustion.
// Chords whose ends coincide within 0.001 are dropped.  A whole ellipse has
// n + 1 points, its first and last equal.
int BuildEllipsePoints(tagFIGELLIPSE* ellipse, int mode, const EllipseChordSink& sink = {});
