#include "browser/app/pv_pane_page.h"

#include <QDir>
#include <QGridLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <filesystem>

#include "browser/app/main_frame.h"
#include "browser/app/viewer_app.h"
#include "browser/preview/pv_load.h"
#include "cad/output/qt/image_device.h"

namespace lm {

PvPanePage::PvPanePage(CViewerApp& app, QWidget* parent) : QWidget(parent), app_(app) {
  setObjectName(QStringLiteral("panePage"));
  grid_ = new QGridLayout(this);
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setSpacing(0);
}

void PvPanePage::GridOf(int panes, int divideX, int divideY, int* cols, int* rows) {
  int c = 1;
  while (c * c < panes) ++c;
  int r = c;
  if (c * c != panes && divideX > 0 && divideY > 0 && divideX * divideY == panes) {
    c = divideX;
    r = divideY;
  }
  *cols = std::max(1, c);
  *rows = std::max(1, r);
}

PvViewEnv PvPanePage::MakeEnv(int panes) {
  const ViewerSettings& s = app_.Settings();
  PvViewEnv env;
  env.panes = panes;
  env.memo = s.memo;
  env.back = s.backColor;
  env.viewAttr = s.viewAttr;
  env.wheel = s.wheel;
  env.printColour = s.printColor != 0;
  env.printFileDate = s.printFileDate != 0;
  env.openWithApp = s.openWithProgram;
  env.draw.viewLayer = s.viewLayer;
  env.draw.refer = s.referColor;
  env.isSelected = [this](int i) { return selected_.count(i) != 0; };
  env.selectSingle = [this](int i) {
    selected_ = {i};
    anchor_ = i;
    SelectionChanged();
  };
  env.toggleSelection = [this](int i) {
    if (!selected_.erase(i)) selected_.insert(i);
    anchor_ = i;
    SelectionChanged();
  };
  env.selectRange = [this](int i) {
    const int a = anchor_ < 0 ? i : anchor_;
    selected_.clear();
    for (int k = std::min(a, i); k <= std::max(a, i); ++k) selected_.insert(k);
    SelectionChanged();
  };
  env.selectedPaths = [this](int i) {
    QStringList out;
    if (!selected_.count(i)) return out;
    for (int k : selected_)
      if (k >= 0 && k < static_cast<int>(files_.size())) out << QString::fromStdString(files_[k]);
    return out;
  };
  env.frameCommand = [this](int id) {
    if (id == 32774 || id == 32775) {
      TurnPage(id == 32774 ? -1 : 1);
      return;
    }
    if (CMainFrame* f = app_.Frame()) f->RunCommand(id);
  };
  env.toggleSinglePane = [this](int i) {
    CMainFrame* f = app_.Frame();
    if (!f) return;
    const bool single = app_.Settings().paneCount == 1;
    if (!single && i >= 0) selected_ = {i};
    f->RunCommand(single ? app_.Settings().lastDivide : 32780);
  };
  env.showMessage = [this](const QString& t) {
    if (app_.showMessage) app_.showMessage(t);
  };
  return env;
}

void PvPanePage::SelectionChanged() {
  for (PvView* v : views_) v->SelectionChanged();
}

void PvPanePage::ShowFolder(const QString& folder) {
  files_.clear();
  selected_.clear();
  QDir dir(folder);
  const QStringList names = dir.entryList(QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
  const ViewerSettings& s = app_.Settings();
  for (const QString& n : names) {
    const std::string path = dir.filePath(n).toStdString();
    const std::string ext = PvExtensionLower(path);
    if (PvFileTypeOf(ext) != 33 || IsTextExtension(s, ext)) files_.push_back(path);
  }
  int first = 0;
  if (!startFile_.empty()) {
    const std::filesystem::path want = std::filesystem::absolute(startFile_).lexically_normal();
    for (std::size_t i = 0; i < files_.size(); ++i)
      if (std::filesystem::absolute(files_[i]).lexically_normal() == want) {
        selected_ = {static_cast<int>(i)};
        first = static_cast<int>(i);
        break;
      }
    startFile_.clear();
  }
  const int panes = std::max(1, s.paneCount);
  ShowFiles(files_, first - first % panes);
}

void PvPanePage::Reload() {
  int first = first_;
  if (!selected_.empty()) first = *selected_.begin();
  const int panes = std::max(1, app_.Settings().paneCount);
  ShowFiles(files_, first - first % panes);
}

void PvPanePage::TurnPage(int direction) {
  const int panes = std::max(1, app_.Settings().paneCount);
  const int next = first_ + direction * panes;
  if (next < 0 || next >= static_cast<int>(files_.size())) return;
  ShowFiles(files_, next);
}

void PvPanePage::ShowFiles(const std::vector<std::string>& files, int first) {
  if (&files != &files_) files_ = files;
  for (PvView* v : views_) delete v;
  views_.clear();
  const ViewerSettings& s = app_.Settings();
  const int panes = s.paneCount;
  first_ = std::max(0, first);
  if (panes <= 0) return;
  int cols = 1, rows = 1;
  GridOf(panes, s.divideX, s.divideY, &cols, &rows);
  PvLoadOptions lo;
  lo.back = s.backColor;
  lo.viewArea = s.viewArea != 0;
  lo.refer = s.referColor;
  lo.referText = s.referText;
  const QSize area = size().isEmpty() ? QSize(800, 600) : size();
  PvContentEnv ce;
  ce.paneSquare = std::min(area.width() / cols, area.height() / rows);
  ce.paneHeight = area.height() / rows;
  ce.panes = panes;
  ce.dwgView = s.dwgView;
  ce.dwgCom = s.dwgCom;
  ce.isTextExtension = [&s](const std::string& e) { return IsTextExtension(s, e); };
  for (int i = 0; i < cols * rows; ++i) {
    auto* v = new PvView(MakeEnv(panes), this);
    grid_->addWidget(v, i / cols, i % cols);
    views_.push_back(v);
    const int index = first_ + i;
    if (index < static_cast<int>(files_.size())) {
      auto doc = std::make_shared<PvDoc>(LoadPreview(files_[index], lo));
      v->SetDocument(std::move(doc), index, ce);
    }
    v->show();
  }
  if (CMainFrame* f = app_.Frame()) {
    const int count = static_cast<int>(files_.size());
    f->ShowPageScrollBar(count > panes ? count - 1 : -1, first_);
  }
}

void PvPanePage::PrintPage(QPagedPaintDevice& device) {
  device.setPageMargins(QMarginsF(0, 0, 0, 0));
  // The sheet in 0.1 mm, drawn into an image of one pixel per unit.
  const QSizeF mm = device.pageLayout().fullRectPoints().size() * (25.4 / 72.0);
  const int w = static_cast<int>(mm.width() * 10), h = static_cast<int>(mm.height() * 10);
  if (w <= 0 || h <= 0 || views_.empty()) return;
  QImage sheet(w, h, QImage::Format_RGB32);
  {
    tv::ImageDevice dev(&sheet, 10.0, 10.0, true);
    dev.Fill(0xFFFFFF);
    int cols = 1, rows = 1;
    const ViewerSettings& s = app_.Settings();
    GridOf(static_cast<int>(views_.size()), s.divideX, s.divideY, &cols, &rows);
    const int margin = 100;
    const int cw = (w - 2 * margin) / cols, ch = (h - 2 * margin) / rows;
    for (int i = 0; i < static_cast<int>(views_.size()); ++i) {
      if (!views_[i]->Document()) continue;
      const int x = margin + (i % cols) * cw, y = margin + (i / cols) * ch;
      views_[i]->PrintCell(dev, {x + 10, y + 10, x + cw - 10, y + ch - 10});
    }
    dev.End();
  }
  QPainter p(&device);
  const QRect target(QPoint(0, 0), QSize(device.width(), device.height()));
  p.drawImage(target, sheet);
}

}  // namespace lm
