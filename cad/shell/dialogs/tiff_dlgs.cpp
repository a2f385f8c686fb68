#include "cad/shell/dialogs/tiff_dlgs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>
#include <cstdio>

#include "cad/formats/sxf/sxf_image.h"
#include "platform/cp932.h"

namespace tv {

namespace {

template <class W>
W* Named(W* w, int id) {
  w->setObjectName(QString::number(id));
  return w;
}

QString Num(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return QString::fromLatin1(buf);
}

// A whole decimal text; NaN otherwise.
double Parse(const QLineEdit* e) {
  const std::string t = e->text().trimmed().toStdString();
  double v = std::nan("");
  const char* end = t.data() + t.size();
  auto [p, ec] = std::from_chars(t.data(), end, v);
  if (ec != std::errc() || p != end) return std::nan("");
  return v;
}

}  // namespace

CTiffDlg::CTiffDlg(tagSXFIMAGE& image, int currentLayer, int currentSubfig, QWidget* parent)
    : CBaseDialog(658, parent), image_(image), curLayer_(currentLayer), curSubfig_(currentSubfig) {
  setWindowTitle(QStringLiteral("SXF画像"));
  auto* top = new QVBoxLayout(this);
  auto* g = new QGridLayout;
  int row = 0;
  auto edit = [&](const QString& label, int id, double v) {
    auto* e = Named(new QLineEdit(Num(v), this), id);
    auto* l = new QLabel(label, this);
    l->setBuddy(e);
    g->addWidget(l, row, 0);
    g->addWidget(e, row, 1);
    ++row;
    return e;
  };
  width_ = edit(QStringLiteral("幅(&W):"), 1218, image.width);
  height_ = edit(QStringLiteral("高さ(&H):"), 1752, image.height);
  keep_ = Named(new QCheckBox(QStringLiteral("縦横比を保持する(&J)"), this), 1582);
  auto* reset = Named(new QPushButton(QStringLiteral("ﾘｾｯﾄ(&R)"), this), 1583);
  g->addWidget(keep_, row, 0);
  g->addWidget(reset, row, 1);
  ++row;
  x_ = edit(QStringLiteral("&X座標:"), 1212, image.corners[3].x);
  y_ = edit(QStringLiteral("&Y座標:"), 1213, image.corners[3].y);
  double a = std::fmod(image.angle, 360.0);
  if (a < 0) a += 360;
  angle_ = edit(QStringLiteral("角度'(&A)"), 1214, a);
  group_ = Named(new QComboBox(this), 1485);
  layer_ = Named(new QComboBox(this), 1481);
  for (int i = 0; i < 16; ++i) {
    group_->addItem(QString::number(i, 16).toUpper());
    layer_->addItem(QString::number(i, 16).toUpper());
  }
  group_->setCurrentIndex(image.head.layer >> 4);
  layer_->setCurrentIndex(image.head.layer & 15);
  auto* layerRow = new QHBoxLayout;
  layerRow->addWidget(new QLabel(QStringLiteral("レイヤ:"), this));
  layerRow->addWidget(group_);
  layerRow->addWidget(layer_);
  auto* writeLayer = Named(new QPushButton(QStringLiteral("書込ﾚｲﾔ(&W)"), this), 1449);
  layerRow->addWidget(writeLayer);
  g->addLayout(layerRow, row++, 0, 1, 2);
  auto* subRow = new QHBoxLayout;
  subfig_ = Named(new QLineEdit(QString::number(image.head.subfig), this), 1052);
  subRow->addWidget(new QLabel(QStringLiteral("部分図:"), this));
  subRow->addWidget(subfig_);
  auto* writeSub = Named(new QPushButton(QStringLiteral("書込部分図(&S)"), this), 1755);
  subRow->addWidget(writeSub);
  g->addLayout(subRow, row++, 0, 1, 2);
  top->addLayout(g);
  auto* name = Named(new QLabel(QString::fromStdString(cw::Cp932ToUtf8(image.fileName.value_or(""))), this), 1484);
  top->addWidget(name);
  char info[96];
  std::snprintf(info, sizeof info, "%d x %d  %gdpi", image.pixelWidth, image.pixelHeight, image.resolution);
  top->addWidget(new QLabel(QString::fromLatin1(info), this));
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName("1");
  buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole)->setObjectName("2");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  top->addWidget(buttons);

  connect(reset, &QPushButton::clicked, this, &CTiffDlg::OnReset);
  connect(writeLayer, &QPushButton::clicked, this, [this] {
    group_->setCurrentIndex((curLayer_ >> 4) & 15);
    layer_->setCurrentIndex(curLayer_ & 15);
  });
  connect(writeSub, &QPushButton::clicked, this,
          [this] { subfig_->setText(QString::number(curSubfig_)); });
  connect(keep_, &QCheckBox::toggled, this, [this](bool on) {
    const double w = Parse(width_), h = Parse(height_);
    if (on && w > 0 && h > 0) ratio_ = h / w;
  });
  connect(width_, &QLineEdit::textEdited, this, [this] { OnSizeEdited(true); });
  connect(height_, &QLineEdit::textEdited, this, [this] { OnSizeEdited(false); });
}

void CTiffDlg::OnSizeEdited(bool widthChanged) {
  if (!keep_->isChecked() || syncing_ || !(ratio_ > 0)) return;
  syncing_ = true;
  if (widthChanged) {
    const double w = Parse(width_);
    if (w > 0) height_->setText(Num(w * ratio_));
  } else {
    const double h = Parse(height_);
    if (h > 0) width_->setText(Num(h / ratio_));
  }
  syncing_ = false;
}

void CTiffDlg::OnReset() {
  if (!(image_.resolution > 0)) return;
  width_->setText(Num(image_.pixelWidth * 25.4 / image_.resolution));
  height_->setText(Num(image_.pixelHeight * 25.4 / image_.resolution));
}

void CTiffDlg::accept() {
  const double w = Parse(width_), h = Parse(height_), x = Parse(x_), y = Parse(y_), a = Parse(angle_);
  const int bad = SxfImageCheckValues(w, h, x, y, a);
  if (bad) {
    static const int kIds[] = {0, 1218, 1752, 1212, 1213, 1214};
    QLineEdit* fields[] = {nullptr, width_, height_, x_, y_, angle_};
    m_nBadField = kIds[bad];
    QApplication::beep();
    fields[bad]->setFocus();
    fields[bad]->selectAll();
    return;
  }
  m_nBadField = 0;
  double angle = std::fmod(a, 360.0);
  if (angle < 0) angle += 360;
  SxfImageSetFrame(&image_, {x, y}, w, h, angle);
  image_.head.layer = static_cast<std::uint8_t>(group_->currentIndex() * 16 + layer_->currentIndex());
  bool ok = false;
  const int sub = subfig_->text().toInt(&ok);
  if (ok && sub >= 0) image_.head.subfig = sub;
  CBaseDialog::accept();
}

}  // namespace tv
