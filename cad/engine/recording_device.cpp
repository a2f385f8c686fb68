/*
 * Appends a DevCall to `calls` for each primitive drawn, so a test can compare the sequence
 * afterwards. Each record starts from Make, which copies the pen, brush, raster operation and text
 * colour as they stand, and the primitive then adds its own geometry. State changes add no record;
 * they show only in the primitives that follow. Of and Count read the list back by kind.
 */
#include "cad/engine/recording_device.h"

#include <algorithm>

namespace tv {

std::vector<DevCall> RecordingDevice::Of(DevOp op) const {
  std::vector<DevCall> out;
  for (const DevCall& c : calls)
    if (c.op == op) out.push_back(c);
  return out;
}

int RecordingDevice::Count(DevOp op) const {
  return static_cast<int>(
      std::count_if(calls.begin(), calls.end(), [op](const DevCall& c) { return c.op == op; }));
}

DevCall RecordingDevice::Make(DevOp op) const {
  DevCall c;
  c.op = op;
  c.pen = pen;
  c.brush = brush;
  c.rop = rop;
  c.color = textColor;
  return c;
}

void RecordingDevice::Line(DevPoint a, DevPoint b) {
  DevCall c = Make(DevOp::Line);
  c.points = {a, b};
  calls.push_back(std::move(c));
}

void RecordingDevice::Polyline(const DevPoint* points, int count) {
  DevCall c = Make(DevOp::Polyline);
  // A count of zero or less still leaves a record, with no points, and the pointer is not read.
  if (count > 0) c.points.assign(points, points + count);
  calls.push_back(std::move(c));
}

void RecordingDevice::Polygon(const DevPoint* points, int count) {
  DevCall c = Make(DevOp::Polygon);
  if (count > 0) c.points.assign(points, points + count);
  calls.push_back(std::move(c));
}

bool RecordingDevice::Ellipse(const DevRect& box) {
  // A simulated failure returns before anything is recorded, so `calls` holds no trace of the
  // attempt.
  if (failArcs) return false;
  DevCall c = Make(DevOp::Ellipse);
  c.box = box;
  calls.push_back(std::move(c));
  return true;
}

bool RecordingDevice::Arc(const DevRect& box, DevPoint start, DevPoint end) {
  if (failArcs) return false;
  DevCall c = Make(DevOp::Arc);
  c.box = box;
  c.points = {start, end};
  calls.push_back(std::move(c));
  return true;
}

void RecordingDevice::Rectangle(const DevRect& box) {
  DevCall c = Make(DevOp::Rectangle);
  c.box = box;
  calls.push_back(std::move(c));
}

void RecordingDevice::SetPixel(DevPoint p, FigColor color) {
  DevCall c = Make(DevOp::Pixel);
  c.points = {p};
  // Overrides the text colour that Make filled in.
  c.color = color;
  calls.push_back(std::move(c));
}

void RecordingDevice::GlyphRun(const DevGlyphRun& run) {
  DevCall c = Make(DevOp::GlyphRun);
  c.run = run;
  calls.push_back(std::move(c));
}

void RecordingDevice::Text(const DevText& text) {
  DevCall c = Make(DevOp::Text);
  c.text = text;
  c.points = {text.origin};
  calls.push_back(std::move(c));
}

void RecordingDevice::Image(const DevRect& dst, const std::uint32_t*, int, int, int) {
  DevCall c = Make(DevOp::Image);
  c.box = dst;
  calls.push_back(std::move(c));
}

}  // namespace tv
