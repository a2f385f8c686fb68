#pragma once
// The information of one entity as the result window shows it: its
// geometry by kind, its attributes, its layer and, for members of a group
// or part, the group or part with the lengths of its members; and what
// "記憶" keeps of it.  Texts are CP932.
#include <string>

#include "cad/commands/measure_texts.h"
#include "common/geometry/geo.h"

namespace tv {

class CDrawDoc;
struct HatchSettings;
struct MeasSettings;
struct OptionValues;

struct EntityInfoContext {
  CDrawDoc& doc;
  MeasSettings& meas;  // the number settings of the texts (an area is kept as the last)
  double axisAngle = 0;  // the axis angle in force (0 when off)
  bool groupPicking = false;  // a pick takes the whole group or part
  // The option values a remembered hatch's pattern and angle go into (null:
  // they are not taken).
  OptionValues* options = nullptr;
  // The hatch settings a remembered hatch's pitches go into and whose
  // pattern names are shown (null: the pitches are not taken and the names
  // are the fixed ones).
  HatchSettings* hatch = nullptr;
};

// "X=… Y=…" of a point relative to the drawing origin, turned by minus the
// axis angle, X and Y swapped in the surveying convention.
std::string InfoPointText(const EntityInfoContext& c, const tagBPOINT& p, std::string* x = nullptr,
                          std::string* y = nullptr);
// A direction or an angle as shown: the axis angle taken off, the
// surveying convention applied, the angle decimals.
std::string InfoAngleText(const EntityInfoContext& c, double deg);
// The polygon area of a closed point list, or of an outline with arcs,
// the caller's business; the tabs of an entity: false when the entity is
// not live.
bool BuildEntityInformation(const EntityInfoContext& c, int kind, int index, InquiryData* d);
// What "記憶" keeps: lengths, radii and coordinates into the distance
// history, angles into the angle history, a text's spacing into the mm
// history.
void RememberEntityInfo(const EntityInfoContext& c, int kind, int index);
// The area of a hatch's outline (0 when it has none).
double HatchOutlineArea(const CDrawDoc& doc, int hatchIndex);

}  // namespace tv
