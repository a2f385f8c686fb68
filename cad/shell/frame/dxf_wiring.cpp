#include "cad/shell/frame/dxf_wiring.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "cad/annotation/text_formats.h"
#include "cad/formats/dxf/dxf_read.h"
#include "cad/formats/dxf/dxf_write.h"
#include "cad/formats/format_settings.h"
#include "cad/layers/layer_renumber.h"
#include "cad/model/draw_doc.h"
#include "cad/session/draw_session.h"
#include "cad/shell/frame/ui_globals.h"
#include "cad/tools/settings/conversion_settings.h"
#include "cad/shell/view/draw_view.h"
#include "platform/temp_dir.h"

namespace tv {

namespace {

QString Q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// A private copy of a converter's DXF for the second instance, which
// deletes what it opened from the private folder; the converter's output
// itself goes as soon as this read is over.
std::filesystem::path PrivateCopy(const std::filesystem::path& path) {
  const std::filesystem::path base = cw::PrivateTempBase();
  if (base.empty()) return {};
  std::string pattern = (base / "space-XXXXXX.dxf").string();
  const int fd = ::mkstemps(pattern.data(), 4);
  if (fd < 0) return {};
  ::close(fd);
  std::error_code ec;
  std::filesystem::copy_file(path, pattern, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) {
    std::filesystem::remove(pattern, ec);
    return {};
  }
  return pattern;
}

}  // namespace

void InstallDxfWiring(CDrawView* view, cw::Profile&, const ShellUiState& ui,
                      ConversionStore& conversion, FormatSettings& formats) {
  DxfReadHooks& h = formats.dxf.hooks;
  // The conversion settings are the one source: loaded from the profile
  // the first time, then what the conversion sheet left.
  h.loadOptions = [&conversion](DxfOptions& o) {
    conversion.LoadSaveDxfSettings(0, nullptr);
    o = conversion.dxf;
  };
  h.loadRunState = [&ui](int& drawingSpace, bool& automation) {
    drawingSpace = ui.NormalOpenMode ? 1 : 0;
    automation = ui.AutomationOpening != 0;
  };
  // A save reads its settings when it starts; the layer-name map comes
  // from the profile, so nothing a read left names another drawing's layers.
  formats.dxfWrite.options = [&conversion] { return conversion.DxfSaveOptions(); };
  // What a read matched, named and found undefined stays with the drawing
  // read (DocFileInfo), not with the program's settings.
  h.storeOptions = nullptr;
  h.lineWidth = [v = QPointer<CDrawView>(view)] {
    return v ? v->Session().doc.m_nCurWidth : 1;
  };
  h.placeLayersByNamePrefix = [](CDrawDoc& doc) { return PlaceLayersByNamePrefix(doc); };
  h.sortLayersByName = [](CDrawDoc& doc) { LayerSortByName(doc, 0, kLayerCount); };
  h.normalizeTextFormats = [](CDrawDoc& doc) { TextFormatNormalize(doc); };
  h.openLog = [](const std::filesystem::path& log) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(Q(log)));
  };
  h.startOtherSpace = [](const std::string& typeWord, const std::filesystem::path& path) {
    std::filesystem::path file = path;
    if (typeWord == "dwg") {
      file = PrivateCopy(path);
      if (file.empty()) return;
    }
    QProcess::startDetached(QCoreApplication::applicationFilePath(),
                            {QString::fromStdString("-" + typeWord), Q(file)});
  };
}

}  // namespace tv
