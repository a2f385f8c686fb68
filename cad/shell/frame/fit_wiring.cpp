/*
 * Ties the fitting and line-symbol commands to the option bar through hooks, with the session's
 * FitSettings as the shared state. Values travel from the bar into the settings through takeSizes
 * and takeFlags, and back through refreshOptions, which rebuilds the strip and then fills in its
 * texts. The bar's own hooks are wrapped, not replaced: listItems, buttonCaption, subsystem and
 * onControlChanged keep the earlier function, which still gets the ids handled by others. A second
 * installation would therefore stack another layer on the first.
 */
#include "cad/shell/frame/fit_wiring.h"

#include <QPointer>

#include <string>
#include <vector>

#include "cad/engine/command_engine.h"
#include "cad/engine/number_parse.h"
#include "cad/engine/option_bar_model.h"
#include "cad/engine/option_readback.h"
#include "cad/parts/fit_commands.h"
#include "cad/parts/fit_dlg_data.h"
#include "cad/parts/line_symbol_commands.h"
#include "cad/session/draw_session.h"
#include "cad/shell/dialogs/fit_dlgs.h"
#include "cad/shell/view/draw_view.h"

namespace tv {

namespace {

constexpr int kStripElevation = 553;
constexpr int kStripElevationRect = 554;
constexpr int kIdcFitSettings = 1504;
constexpr int kIdcElevSettings = 1564;
constexpr int kIdcSymbolName = 1570;
constexpr int kIdcFitBasePoint = 1506;

bool OnFitStrip(const OptionBarModel& bar) {
  const int s = bar.CurrentStrip();
  return s == kStripFitBase || s == kStripFitPlace || s == kStripElevation ||
         s == kStripElevationRect;
}

bool OnSymbolStrip(const OptionBarModel& bar) {
  const int s = bar.CurrentStrip();
  return s == kStripLsBaseLine || s == kStripLsPoint;
}

// An angle text of the bar (degrees), or fallback.
double BarAngle(const OptionBarModel& bar, int id, double fallback) {
  // A missing control, an empty text and a text that does not parse give fallback; a typed 0 is a
  // valid angle and is returned.
  if (!bar.Find(id)) return fallback;
  double v = fallback;
  const std::string t = bar.ControlText(id);
  if (!t.empty() && NumParseSigned(t.c_str(), &v)) return v;
  return fallback;
}

// SettingsToBar is the mirror of this copy: a flag added to one must be added to the other, or it
// is lost at the next exchange.
void FlagsFromBar(const OptionBarModel& bar, FitSettings& fitSettings) {
  const OptionValues& v = bar.values;
  fitSettings.twoPoint = v.bFittingTwoPoint;
  fitSettings.core = v.nFittingCore;
  fitSettings.basePoint = v.nFittingBase;
  fitSettings.flip = v.bFittingReverse;
  fitSettings.leftRight = v.bFittingLeftRight;
  fitSettings.elevLeftRight = v.bElevationLeftRight;
  fitSettings.elevUpDown = v.bElevationUpDown;
  fitSettings.elevBaseX = v.nElevationBaseX;
  fitSettings.elevBaseY = v.nElevationBaseY;
  const int s = bar.CurrentStrip();
  // The angle sits in a text control, not in bar.values, and the line-symbol strips use the same
  // control id. Without the strip check a symbol's angle could be stored as the elevation's.
  if (s == kStripElevation || s == kStripElevationRect)
    fitSettings.elevAngle = BarAngle(bar, kIdcOptAngle, fitSettings.elevAngle);
}

void SettingsToBar(const FitSettings& fitSettings, OptionBarModel& bar) {
  OptionValues& v = bar.values;
  v.bFittingTwoPoint = fitSettings.twoPoint;
  v.nFittingCore = fitSettings.core;
  v.nFittingBase = fitSettings.basePoint;
  v.bFittingReverse = fitSettings.flip;
  v.bFittingLeftRight = fitSettings.leftRight;
  v.bElevationLeftRight = fitSettings.elevLeftRight;
  v.bElevationUpDown = fitSettings.elevUpDown;
  v.nElevationBaseX = fitSettings.elevBaseX;
  v.nElevationBaseY = fitSettings.elevBaseY;
}

// The bar's texts the model does not fill: depth, frame width, angle.
void ShowTexts(const FitSettings& fitSettings, OptionBarModel& bar) {
  if (bar.Find(kIdcOptDepth)) bar.SetControlText(kIdcOptDepth, NumText(fitSettings.depth));
  if (bar.Find(kIdcOptFrameWidth))
    bar.SetControlText(kIdcOptFrameWidth, NumText(fitSettings.frameWidth));
  const int s = bar.CurrentStrip();
  if ((s == kStripElevation || s == kStripElevationRect) && bar.Find(kIdcOptAngle))
    bar.SetControlText(kIdcOptAngle, NumText(fitSettings.elevAngle));
}

}  // namespace

void InstallFitWiring(CDrawView* view, OptionBarModel& bar, QWidget* parent) {
  DrawSession& session = view->Session();
  FittingCommands& fit = *session.fittingCommands;
  LineSymbolCommands& ls = *session.lineSymbolCommands;
  CommandEngine& engine = session.engine;
  FitSettings& fitSettings = session.settings.Fit;

  FittingHooks& k = fit.Hooks();
  k.takeSizes = [&bar, &fitSettings] {
    // Depth and frame width are read on this strip alone; on another one the stored sizes stay as
    // they are.
    if (bar.CurrentStrip() != kStripFitBase) return;
    OptionReadBack r(bar, bar.yFirst);
    fitSettings.depth = r.ReadOptionDistance(kIdcOptDepth, fitSettings.depth);
    fitSettings.frameWidth = r.ReadOptionDistance(kIdcOptFrameWidth, fitSettings.frameWidth);
  };
  k.takeFlags = [&bar, &fitSettings] {
    if (OnFitStrip(bar)) FlagsFromBar(bar, fitSettings);
  };
  k.refreshOptions = [&bar, &fit, &fitSettings] {
    // The base point is adapted to the current coordMode before it goes to the bar, so that bar
    // and settings agree. The bar's values are updated even when no fitting strip is shown; only
    // the rebuild and the texts are skipped then.
    fitSettings.basePoint = FitBasePointForSymbol(fit.Data().coordMode, fitSettings.basePoint);
    SettingsToBar(fitSettings, bar);
    if (!OnFitStrip(bar)) return;
    bar.BuildOptionBar(0);
    ShowTexts(fitSettings, bar);
  };
  k.message = [&session](const std::string& t) { session.host.SetMessagePaneText(t); };

  LineSymbolHooks& l = ls.Hooks();
  // The three values are in-out: they hold the present ones on entry and change only where the bar
  // has a usable text.
  l.takeOptions = [&bar](double* sx, double* sy, double* angle) {
    if (!OnSymbolStrip(bar)) return;
    if (bar.Find(kIdcOptRatioPair)) {
      std::string t = bar.ControlText(kIdcOptRatioPair), a, b;
      const int pair = StrSplitPair(t, &a, &b);
      double v = 0;
      // A scale of 0 is refused and leaves the caller's value. A single 2 sets both sx and sy to
      // 2, a pair of 2 and 3 sets sx to 2 and sy to 3, and a pair with an empty first half changes
      // sy only.
      if (!a.empty() && NumParseSigned(a.c_str(), &v) && v != 0) {
        *sx = v;
        if (!pair) *sy = v;
      }
      if (pair && !b.empty() && NumParseSigned(b.c_str(), &v) && v != 0) *sy = v;
    }
    *angle = BarAngle(bar, kIdcOptAngle, *angle);
  };
  l.showName = [&bar](const std::string& name) {
    if (!OnSymbolStrip(bar)) return;
    if (bar.Find(kIdcSymbolName)) bar.SetOptionBarItemText(kIdcSymbolName, name);
    // Defaults go only into empty fields, so a ratio or angle already entered survives a change of
    // symbol.
    if (bar.Find(kIdcOptRatioPair) && bar.ControlText(kIdcOptRatioPair).empty())
      bar.SetControlText(kIdcOptRatioPair, "1");
    if (bar.Find(kIdcOptAngle) && bar.ControlText(kIdcOptAngle).empty())
      bar.SetControlText(kIdcOptAngle, "0");
  };
  l.message = k.message;

  // "基準点" lists the positions the symbol in hand has.
  bar.hooks.listItems = [&bar, &fit, &fitSettings, next = bar.hooks.listItems](
                            int id, std::vector<std::string>* items) {
    if (id == kIdcFitBasePoint && bar.Template() == kStripFitPlace) {
      const int mode = fit.Data().coordMode;
      *items = FitBasePointItems(mode);
      // The stored base point may not fit the current symbol. It is adjusted in the settings and
      // in the bar's copy together, so that the selection matches the list just handed out.
      fitSettings.basePoint = FitBasePointForSymbol(mode, fitSettings.basePoint);
      bar.values.nFittingBase = fitSettings.basePoint;
      return true;
    }
    return next && next(id, items);
  };
  // The captions of the settings buttons.
  bar.hooks.buttonCaption = [&fit, &fitSettings,
                             next = bar.hooks.buttonCaption](int id) -> std::string {
    if (id == kIdcFitSettings) return FitOpt1Caption(fitSettings, fit.Data().coordMode != 0);
    if (id == kIdcElevSettings) return FitOpt3Caption(fitSettings);
    return next ? next(id) : std::string();
  };
  // The settings dialogs.
  bar.hooks.subsystem = [&bar, &fit, &fitSettings, parent, next = bar.hooks.subsystem](int id) {
    if (id == kIdcFitSettings) {
      COpt1SetDlg dlg(fitSettings, fit.Data().coordMode != 0, parent);
      // Cancel leaves both the settings and the bar untouched.
      if (dlg.DoModal() != QDialog::Accepted) return;
      fitSettings = dlg.m_settings;
      bar.BuildOptionBar(0);
      ShowTexts(fitSettings, bar);
      return;
    }
    if (id == kIdcElevSettings) {
      // Taken before the dialog's result overwrites fitSettings; the comparison below needs the
      // old mode.
      const int oldMode = fitSettings.elevMode;
      COpt3SetDlg dlg(fitSettings, parent);
      if (dlg.DoModal() != QDialog::Accepted) return;
      fitSettings = dlg.m_settings;
      // Only a step between zero and non-zero needs another command: 0 to 2 posts
      // ID_FITTING_ELEVATION + 1, 2 to 0 posts ID_FITTING_ELEVATION, and 1 to 2 just rebuilds the
      // bar. The rebuild also serves when postCommand is unset.
      if ((oldMode == 0) != (fitSettings.elevMode == 0) && bar.hooks.postCommand) {
        bar.hooks.postCommand(ID_FITTING_ELEVATION + (fitSettings.elevMode != 0 ? 1 : 0));
      } else {
        bar.BuildOptionBar(0);
        ShowTexts(fitSettings, bar);
      }
      return;
    }
    if (next) next(id);
  };
  // "基準線" and "2点" restart the plan or section command.
  bar.onControlChanged = [&bar, &engine, &fitSettings,
                          prev = std::move(bar.onControlChanged)](int id) {
    // The earlier handler sees every id first, including the two handled here.
    if (prev) prev(id);
    if ((id != 1501 && id != 1502) || bar.CurrentStrip() != kStripFitBase) return;
    // The choice is stored before the running command is checked, so it is kept even when neither
    // a plan nor a section command is active.
    fitSettings.twoPoint = id == 1502 ? 1 : 0;
    const int c = engine.nCommand;
    const bool plan = c == ID_FITTING_PLAN_BY_LINE || c == ID_FITTING_PLAN_BY_POINT;
    const bool section = c == ID_FITTING_SECTION_BY_LINE || c == ID_FITTING_SECTION_BY_POINT;
    if (!plan && !section) return;
    // Adding twoPoint relies on each BY_POINT id directly following its BY_LINE id.
    const int base = plan ? ID_FITTING_PLAN_BY_LINE : ID_FITTING_SECTION_BY_LINE;
    if (bar.hooks.postCommand) bar.hooks.postCommand(base + fitSettings.twoPoint);
  };
}

}  // namespace tv
