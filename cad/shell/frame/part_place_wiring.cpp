/*
 * Ties the part placement and figure paste commands to the option bar by filling the command
 * object's hooks and chaining onto the bar's own. The session's PartSettings is the shared state:
 * takeOptions copies the bar into it, refreshOptions copies it back and rebuilds the bar, and a
 * new reference position goes straight into it and moves the drag. Each closure first checks the
 * strip on show or the running command, since the same bar also serves other commands.
 */
#include "cad/shell/frame/part_place_wiring.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QString>

#include <filesystem>

#include "cad/engine/command_engine.h"
#include "cad/engine/option_bar_model.h"
#include "cad/parts/part_place_commands.h"
#include "cad/parts/part_placement.h"
#include "cad/res/res.h"
#include "cad/session/draw_session.h"
#include "cad/shell/view/draw_view.h"
#include "platform/cp932.h"

namespace tv {

namespace {

constexpr int kStripOpenPart = 516;
constexpr int kStripPasteFigures = 524;
constexpr int kIdcPartName = 1425;
constexpr int kIdcPartOptions = 1426;
constexpr int kIdcPartAnchor = 1528;
constexpr int kIdcPartAnchorPopup = 1427;

bool OnPartStrip(const OptionBarModel& bar) {
  const int s = bar.CurrentStrip();
  return s == kStripOpenPart || s == kStripPasteFigures;
}

// The settings into the bar's values (the bar shows them at its next build).
void SettingsToBar(const PartSettings& part, OptionBarModel& bar) {
  OptionValues& v = bar.values;
  v.partAngle = part.PartAngle;
  v.partRatio[0] = part.PartXFactor;
  v.partRatio[1] = part.PartYFactor;
  v.nPartAnchor = part.PartRefPosition;
  v.bPartGroup = part.PartAsGroup;
  v.nPartLayer = part.PartLayerMode;
  v.bPasteTextSize = part.PartScaleTexts;
  v.nPastePartial = part.PasteKeepSubfigs;
}

// The bar's values into the settings.
void BarToSettings(const OptionBarModel& bar, PartSettings& part) {
  const OptionValues& v = bar.values;
  part.PartAngle = v.partAngle;
  part.PartXFactor = v.partRatio[0];
  part.PartYFactor = v.partRatio[1];
  part.PartRefPosition = v.nPartAnchor;
  // The layer combo's selection is the layer mode (none selected: -1, which
  // reads the file's layers unchecked).
  part.PartLayerMode = v.nPartLayer;
  // Each strip owns some of the fields. The group flag is taken only from strip 516, text scaling
  // and the partial choice only from 524, so reading one strip leaves the other's settings as they
  // were.
  if (bar.CurrentStrip() == kStripOpenPart) part.PartAsGroup = v.bPartGroup;
  if (bar.CurrentStrip() == kStripPasteFigures) {
    part.PartScaleTexts = v.bPasteTextSize;
    part.PasteKeepSubfigs = v.nPastePartial;
  }
}

}  // namespace

bool ChoosePartFileWithFileDialog(PartSettings& part, QWidget* parent) {
  // The folder of the last part, else the home folder.
  QString start = QDir::homePath();
  if (!part.PartPath.empty())
    start = QFileInfo(QString::fromStdString(part.PartPath)).absolutePath();
  const QString file = QFileDialog::getOpenFileName(
      parent, QString::fromUtf8("部品を開く"), start,
      QString::fromUtf8("部品ファイル (*.pt *.PT *.jwk *.JWK *.jws *.JWS);;すべてのファイル (*)"));
  // A cancelled dialog gives an empty name, and the remembered part stays.
  if (file.isEmpty()) return false;
  const std::string path = file.toStdString();
  const int kind = PartFileKindOf(path);
  // A negative kind does not refuse the file: it is taken as text, which matters because the
  // second filter lets the user pick a file with another extension.
  SetPartFile(part, kind < 0 ? kPartFileText : kind, path);
  return true;
}

void InstallPartPlaceWiring(CDrawView* view, OptionBarModel& bar, std::function<void()> readBar,
                            QWidget* parent, const std::string& copyFilePath) {
  if (!copyFilePath.empty()) view->Session().settings.part.CopyFilePath = copyFilePath;
  // The session must have its part commands before this call. The hooks keep references into the
  // session and to the bar, so both must outlive them.
  PartPlaceCommands& parts = *view->Session().partPlaceCommands;
  CommandEngine& engine = view->Session().engine;
  PartPlaceHooks& k = parts.Hooks();
  PartSettings& part = view->Session().settings.part;
  k.takeOptions = [&bar, &part, readBar] {
    if (!OnPartStrip(bar)) return;
    // readBar has to come first: it brings bar.values up to date, and BarToSettings copies from
    // there.
    if (readBar) readBar();
    BarToSettings(bar, part);
  };
  k.refreshOptions = [&bar, &parts, &engine, &part] {
    // The values are stored even when another strip is up, so the next build of a part strip shows
    // them; the rebuild itself waits for the right strip and command.
    SettingsToBar(part, bar);
    const int cmd = engine.nCommand;
    if (!OnPartStrip(bar) || (cmd != ID_OPEN_PART && cmd != ID_PASTE_FIGURE_FILE)) return;
    bar.BuildOptionBar(0);
    // The name goes in after the build, which sets up the controls, and in CP932 instead of UTF-8.
    if (bar.Find(kIdcPartName))
      bar.SetOptionBarItemText(kIdcPartName, cw::Utf8ToCp932(parts.PartButtonText()));
  };
  // A chooser that is already set wins, so a richer dialog has to be installed before this call.
  if (!k.choosePartFile)
    k.choosePartFile = [&part, parent](bool) { return ChoosePartFileWithFileDialog(part, parent); };
  // The commands of this view, while it lives.
  auto running = [v = QPointer<CDrawView>(view)]() -> PartPlaceCommands* {
    if (!v) return nullptr;
    const int cmd = v->Session().engine.nCommand;
    if (cmd != ID_OPEN_PART && cmd != ID_PASTE_FIGURE_FILE) return nullptr;
    return v->Session().partPlaceCommands.get();
  };
  // The part-name and "..." buttons reach the commands through the bar's
  // subsystem hook; the reference position's buttons move the drag at once.
  bar.hooks.subsystem = [running, next = bar.hooks.subsystem](int id) {
    if (PartPlaceCommands* p = running(); p && (id == kIdcPartName || id == kIdcPartOptions)) {
      if (id == kIdcPartName) p->OnPartNameButton();
      else p->OnPartOptions();
      return;
    }
    if (next) next(id);
  };
  bar.onControlChanged = [&bar, &part, running, prev = std::move(bar.onControlChanged)](int id) {
    if (prev) prev(id);
    if (id != kIdcPartAnchor && id != kIdcPartAnchorPopup) return;
    PartPlaceCommands* p = running();
    // Comparing with the stored setting drops notices that change nothing; the setting is written
    // before RefreshDrag so that the drag can use the new position.
    if (!p || !OnPartStrip(bar) || part.PartRefPosition == bar.values.nPartAnchor) return;
    part.PartRefPosition = bar.values.nPartAnchor;
    p->RefreshDrag();
  };
}

}  // namespace tv
