/*
 * Carries the hatch pitches and the scale choice between the profile copies in DrawAppSettings and
 * the program's hatch settings. Patterns are matched by index alone, so both arrays must keep the
 * same order. Loading checks each pitch pair before taking it over, while the two functions for
 * the way back copy without a check and leave the writing to the caller.
 */
#include "cad/shell/settings/hatch_settings_sync.h"

#include <cmath>

#include "cad/annotation/hatch_settings.h"
#include "cad/shell/settings/app_settings.h"

namespace tv {

void HatchSettingsFromProfile(DrawAppSettings& app) {
  HatchSettings& s = app.program.hatch;
  const auto& patterns = app.hatchPatterns;
  for (std::size_t k = 0; k < patterns.size() && k < s.patterns.size(); ++k) {
    // A value the engine cannot lay keeps the program's default.
    double p[2] = {patterns[k].values[0], patterns[k].values[1]};
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !HatchPitchesUsable(static_cast<int>(k), p))
      continue;
    s.patterns[k].pitch[0] = p[0];
    s.patterns[k].pitch[1] = p[1];
  }
  s.Hatting_Scale = app.values.displays.Hatting_Scale != 0 ? 1 : 0;
}

void HatchRuntimeSettingsToProfile(DrawAppSettings& app) {
  app.values.displays.Hatting_Scale = app.program.hatch.Hatting_Scale;
}

void HatchPitchesToProfile(DrawAppSettings& app) {
  const HatchSettings& s = app.program.hatch;
  auto& patterns = app.hatchPatterns;
  // Only grows the list, so surplus profile entries stay.
  if (patterns.size() < s.patterns.size()) patterns.resize(s.patterns.size());
  for (std::size_t k = 0; k < s.patterns.size(); ++k) {
    HatchPattern& p = patterns[k];
    // An entry without a name gets the program's description too; a named one has just its pitches
    // replaced.
    if (p.name.empty()) {
      p.name = s.patterns[k].name;
      p.lineCount = s.patterns[k].families;
      p.style = s.patterns[k].brick;
    }
    p.values[0] = s.patterns[k].pitch[0];
    p.values[1] = s.patterns[k].pitch[1];
  }
}

}  // namespace tv
