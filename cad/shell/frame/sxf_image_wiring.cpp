/*
 * Joins a view's image commands to the Qt user interface. InstallSxfImageWiring only stores
 * functions; dialogs open later, when the commands call a hook. The hooks that use the view hold
 * it in a QPointer, so once the view is destroyed they do nothing or return a neutral value. The
 * parent widget is held as a plain pointer and must outlive the hooks.
 */
#include "cad/shell/frame/sxf_image_wiring.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

#include <filesystem>

#include "cad/commands/sxf_image_commands.h"
#include "cad/engine/draw_context.h"
#include "cad/res/res.h"
#include "cad/session/draw_session.h"
#include "cad/shell/dialogs/tiff_dlgs.h"
#include "cad/shell/frame/frame_input.h"
#include "cad/shell/view/draw_view.h"
#include "platform/cp932.h"

namespace tv {

namespace {

// "TIFFファイル (*.tif)|*.tif|すべてのファイル|*.*||" as Qt's filter list.
QString TiffFilter() {
  // Converted before splitting, because the second byte of a CP932 character can have the same
  // value as "|".
  const QString t = QString::fromStdString(cw::Cp932ToUtf8(std::string(res::StringCp932(843))));
  const QStringList parts = t.split(QLatin1Char('|'), Qt::SkipEmptyParts);
  QStringList rows;
  // Labels and patterns come in pairs; a label left without a pattern is dropped.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString label = parts[i];
    const QString pattern = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
    // Qt reads the patterns from the parentheses, so a label without them gets its own: "すべてのファイル"
    // becomes "すべてのファイル (*.*)".
    if (!label.contains(QLatin1Char('('))) label += QStringLiteral(" (") + pattern + QLatin1Char(')');
    rows << label;
  }
  return rows.join(QStringLiteral(";;"));
}

}  // namespace

// The session's sxfImageCommands must exist already, as it is dereferenced at once. A second call
// replaces the hooks of the first.
void InstallSxfImageWiring(CDrawView* view, std::function<void()> readBar, QWidget* parent,
                           FrameInput& input) {
  SxfImageCommands& images = *view->Session().sxfImageCommands;
  SxfImageHooks& h = images.Hooks();
  QPointer<CDrawView> v(view);
  h.takeOptions = readBar;
  h.askYesNo = [parent](const std::string& text) {
    return QMessageBox::warning(parent, QStringLiteral("Tevara7"), QString::fromStdString(text),
                                QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  };
  h.chooseTiff = [parent](const std::string& folder) -> std::optional<std::string> {
    const QString start = QString::fromStdString(folder.empty() ? std::string(".") : folder);
    const QString file = QFileDialog::getOpenFileName(parent, QString(), start, TiffFilter());
    if (file.isEmpty()) return std::nullopt;
    // Kept as a name beside the drawing, or as the whole path elsewhere.
    const std::filesystem::path p = file.toStdString();
    std::error_code ec;
    // equivalent compares the directories themselves, so different spellings of one folder match.
    // On a file system error it returns false through ec, and the whole path is kept.
    if (!folder.empty() && std::filesystem::equivalent(p.parent_path(), folder, ec))
      return p.filename().string();
    return p.string();
  };
  h.editAttributes = [parent, v](tagSXFIMAGE& image) {
    if (!v) return false;
    CDrawDoc& doc = v->Session().doc;
    TiffDlgUnits units;
    // A scale that is not positive counts as 1. With a scale of 100 the factor is 100, or 10 for
    // length unit 1 and 0.1 for length unit 2.
    units.toUser = doc.m_dCurScale > 0 ? doc.m_dCurScale : 1.0;
    if (doc.m_nLengthUnit == 1) units.toUser /= 10.0;
    else if (doc.m_nLengthUnit == 2) units.toUser /= 1000.0;
    units.origin = doc.m_Origin;
    const IAngleSystem& angles = doc.Angles();
    units.survey = angles.SurveyConvention() != 0;
    // The survey convention turns the sign of the axis angle round; with the axis off the field
    // keeps its default.
    if (angles.m_bAxisOn) units.axisAngle = units.survey ? -angles.m_dAxisAngle : angles.m_dAxisAngle;
    CTiffDlg dlg(image, doc.m_nCurLayer, doc.m_nCurSubfig, parent, units);
    return dlg.DoModal() == QDialog::Accepted;
  };
  h.viewTopLeft = [v]() -> tagBPOINT {
    if (!v) return {0, 0};
    DrawContext* dc = v->Context();
    return DcDeviceToWorld(dc, {dc->mapping.dev.left, dc->mapping.dev.top});
  };
  h.refresh = [v] {
    if (v) v->RefreshView();
  };
  input.placeImage = [v](const std::filesystem::path& path) {
    if (v) v->Session().sxfImageCommands->DropTiff(path.string());
  };
}

}  // namespace tv
