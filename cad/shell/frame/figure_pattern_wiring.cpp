#include "cad/shell/frame/figure_pattern_wiring.h"

#include <QPointer>

#include <cmath>

#include "cad/annotation/figure_pattern_commands.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/option_bar_model.h"
#include "cad/parts/part_place_commands.h"
#include "cad/parts/part_placement.h"
#include "cad/session/draw_session.h"
#include "cad/shell/view/draw_view.h"
#include "platform/cp932.h"

namespace tv {

namespace {

constexpr int kStripFigurePattern = 682;
constexpr int kIdcPartName = 1425;

}  // namespace

void InstallFigurePatternWiring(CDrawView* view, OptionBarModel& bar,
                                std::function<void()> readBar) {
  DrawSession& session = view->Session();
  FigurePatternCommands& patterns = *session.figurePatternCommands;
  FigurePatternHooks& k = patterns.Hooks();
  // The angle and the factor typed in the bar become the placement
  // settings the tiling reads; a factor that is not 0 < v < 1000000 is
  // shown again as the absolute X factor.
  PartSettings& part = session.settings.part;
  k.takeOptions = [&bar, &patterns, &part, readBar] {
    if (!patterns.Running() || bar.CurrentStrip() != kStripFigurePattern) return;
    if (readBar) readBar();
    part.PartAngle = bar.values.partAngle;
    part.PartXFactor = part.PartYFactor = bar.values.partRatio[0];
  };
  k.refreshOptions = [&bar, &patterns, &session, &part] {
    bar.values.partAngle = part.PartAngle;
    bar.values.partRatio[0] = bar.values.partRatio[1] = std::fabs(part.PartXFactor);
    if (!patterns.Running() || bar.CurrentStrip() != kStripFigurePattern) return;
    bar.BuildOptionBar(0);
    if (bar.Find(kIdcPartName))
      bar.SetOptionBarItemText(kIdcPartName,
                               cw::Utf8ToCp932(session.partPlaceCommands->PartButtonText()));
  };
  k.isJwPart = [&part] { return part.PartFileKind != kPartFileText; };
  // The part name button reaches the running command through the bar's
  // subsystem hook, before the hooks installed earlier.
  bar.hooks.subsystem = [v = QPointer<CDrawView>(view), next = bar.hooks.subsystem](int id) {
    if (v && id == kIdcPartName) {
      FigurePatternCommands& p = *v->Session().figurePatternCommands;
      if (p.Running()) {
        p.OnPartNameButton();
        return;
      }
    }
    if (next) next(id);
  };
}

}  // namespace tv
