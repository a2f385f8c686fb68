/*
 * Edits the frame, layer and partial drawing of one SXF image through fields in the user's own
 * units. The constructor turns the stored paper millimetres into shown values: corner 3 relative
 * to the origin, rotated onto the axis, scaled, and exchanged crosswise under the surveying
 * convention. `accept` undoes those steps in reverse order, so a change to one side needs the
 * matching change in the other. The buttons and the ratio check box only rewrite fields; the
 * image, held by reference, is changed in `accept` once the five numbers have passed their check.
 */
#include "cad/shell/dialogs/tiff_dlgs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

#include "cad/formats/sxf/sxf_image.h"
#include "cad/shell/dialogs/number_keypad.h"
#include "platform/cp932.h"

namespace tv {

namespace {

// Stores the control id as the object name and hands the widget back, so a control can be created,
// named and assigned in one expression.
template <class W>
W* Named(W* w, int id) {
  w->setObjectName(QString::number(id));
  return w;
}

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// Ten significant digits without trailing zeros: 210.0 shows as "210" and 209.97333333333 as
// "209.9733333".
QString Num(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return QString::fromLatin1(buf);
}

// A whole decimal text; NaN otherwise.
double Parse(const QLineEdit* e) {
  // The number must use up the whole trimmed text: "12mm" stops at the "m" and gives NaN, as does
  // an empty field. NaN fails each `> 0` test in the callers, so they need no separate error path.
  const std::string t = e->text().trimmed().toStdString();
  double v = std::nan("");
  const char* end = t.data() + t.size();
  auto [p, ec] = std::from_chars(t.data(), end, v);
  if (ec != std::errc() || p != end) return std::nan("");
  return v;
}

}  // namespace

CTiffDlg::CTiffDlg(tagSXFIMAGE& image, int currentLayer, int currentSubfig, QWidget* parent,
                   const TiffDlgUnits& units)
    : CBaseDialog(658, parent),
      image_(image),
      units_(units),
      curLayer_(currentLayer),
      curSubfig_(currentSubfig) {
  // The scale is a divisor in `accept`. Writing the test as a negated comparison also catches NaN,
  // and such a scale falls back to 1.
  if (!(units_.toUser > 0) || !std::isfinite(units_.toUser)) units_.toUser = 1;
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
  // The fields' own values; the surveying convention shows them crosswise.
  const double k = units_.toUser;
  const double a0 = units_.axisAngle * kDegToRad;
  // The corner is taken relative to the origin and turned by minus the axis angle. With an axis of
  // 90 degrees and a corner 10 mm above the origin, dx = 0 and dy = 10 give ux = 10 and uy = 0.
  const double dx = image.corners[3].x - units_.origin.x, dy = image.corners[3].y - units_.origin.y;
  double ux = (dx * std::cos(a0) + dy * std::sin(a0)) * k;
  double uy = (-dx * std::sin(a0) + dy * std::cos(a0)) * k;
  double uw = image.width * k, uh = image.height * k;
  if (units_.survey) {
    std::swap(ux, uy);
    std::swap(uw, uh);
  }
  width_ = edit(QStringLiteral("幅(&W):"), 1218, uw);
  height_ = edit(QStringLiteral("高さ(&H):"), 1752, uh);
  keep_ = Named(new QCheckBox(QStringLiteral("縦横比を保持する(&J)"), this), 1582);
  auto* reset = Named(new QPushButton(QStringLiteral("ﾘｾｯﾄ(&R)"), this), 1583);
  g->addWidget(keep_, row, 0);
  g->addWidget(reset, row, 1);
  ++row;
  x_ = edit(QStringLiteral("&X座標:"), 1212, ux);
  y_ = edit(QStringLiteral("&Y座標:"), 1213, uy);
  angle_ = edit(QStringLiteral("角度'(&A)"), 1214, UserAngle(image.angle));
  group_ = Named(new QComboBox(this), 1485);
  layer_ = Named(new QComboBox(this), 1481);
  for (int i = 0; i < 16; ++i) {
    group_->addItem(QString::number(i, 16).toUpper());
    layer_->addItem(QString::number(i, 16).toUpper());
  }
  // The layer byte holds the group in its high four bits and the layer in its low four: 0x2B
  // selects group 2 and layer B.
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
  // The file name is stored in code page 932 and has to be converted for Qt; an image without a
  // name gets an empty label.
  auto* name = Named(new QLabel(QString::fromStdString(cw::Cp932ToUtf8(image.fileName.value_or(""))), this), 1484);
  top->addWidget(name);
  char info[96];
  std::snprintf(info, sizeof info, "%d x %d  %gdpi", image.pixelWidth, image.pixelHeight, image.resolution);
  top->addWidget(new QLabel(QString::fromLatin1(info), this));
  auto* keypad = Named(new QPushButton(QStringLiteral("数値ｷｰ(&K)..."), this), 1265);
  keypad->setAutoDefault(false);
  top->addWidget(keypad);
  // Clicking the keypad button can take the focus away, so the filter remembers which field had it
  // last. Starting with the width gives the keypad a target before any field was focused. The
  // partial drawing field is not watched and so never becomes the target.
  for (QLineEdit* e : {width_, height_, x_, y_, angle_}) e->installEventFilter(this);
  lastFocus_ = width_;
  connect(keypad, &QPushButton::clicked, this, [this] { OpenKeypadForEdit(lastFocus_, this); });
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName("1");
  buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole)->setObjectName("2");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  top->addWidget(buttons);

  connect(reset, &QPushButton::clicked, this, &CTiffDlg::OnReset);
  // Only the two boxes change here; the image gets the layer on OK. The masks keep both indexes
  // within the 16 entries.
  connect(writeLayer, &QPushButton::clicked, this, [this] {
    group_->setCurrentIndex((curLayer_ >> 4) & 15);
    layer_->setCurrentIndex(curLayer_ & 15);
  });
  connect(writeSub, &QPushButton::clicked, this,
          [this] { subfig_->setText(QString::number(curSubfig_)); });
  // The ratio is frozen when the box is checked: 200 by 100 gives 0.5, and typing a width of 300
  // then sets the height to 150. If either field is not a positive number, the earlier ratio
  // stays.
  connect(keep_, &QCheckBox::toggled, this, [this](bool on) {
    const double w = Parse(width_), h = Parse(height_);
    if (on && w > 0 && h > 0) ratio_ = h / w;
  });
  // `textEdited` reports typing but not `setText`, so `OnReset` can fill both fields without one
  // rescaling the other.
  connect(width_, &QLineEdit::textEdited, this, [this] { OnSizeEdited(true); });
  connect(height_, &QLineEdit::textEdited, this, [this] { OnSizeEdited(false); });
}

bool CTiffDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn)
    if (auto* e = qobject_cast<QLineEdit*>(watched)) lastFocus_ = e;
  return CBaseDialog::eventFilter(watched, event);
}

// The survey angle runs the other way from the perpendicular: with axis 0, a drawing angle of 100
// becomes 90 - 100 = -10 and is shown as 350. `fmod` keeps the sign, hence the lift by 360.
double CTiffDlg::UserAngle(double a) const {
  double u = a - units_.axisAngle;
  if (units_.survey) u = 90.0 - u;
  u = std::fmod(u, 360.0);
  if (u < 0) u += 360;
  return u;
}

// Exact inverse of `UserAngle`: the survey mirror is undone before the axis angle is added. A
// shown 350 gives 90 - 350 = -260, which becomes 100.
double CTiffDlg::DrawingAngle(double u) const {
  double a = units_.survey ? 90.0 - u : u;
  a += units_.axisAngle;
  a = std::fmod(a, 360.0);
  if (a < 0) a += 360;
  return a;
}

// While the edited field is empty, unreadable or not positive, the other one keeps its last value.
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
  // Without a resolution the scan has no size of its own, and the division below would fail.
  // Otherwise 2480 pixels at 300 dpi make 2480 * 25.4 / 300 = 209.97 mm before the user scale.
  if (!(image_.resolution > 0)) return;
  double w = image_.pixelWidth * 25.4 / image_.resolution * units_.toUser;
  double h = image_.pixelHeight * 25.4 / image_.resolution * units_.toUser;
  if (units_.survey) std::swap(w, h);
  width_->setText(Num(w));
  height_->setText(Num(h));
}

void CTiffDlg::accept() {
  const double a = Parse(angle_);
  double w = Parse(width_), h = Parse(height_), x = Parse(x_), y = Parse(y_);
  // The values are checked as typed, before the survey exchange, so the result names the field the
  // user sees. It indexes both tables below, whose order must stay that of the arguments; 0 means
  // all are accepted.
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
  if (units_.survey) {
    std::swap(w, h);
    std::swap(x, y);
  }
  const double k = units_.toUser;
  const double a0 = units_.axisAngle * kDegToRad;
  // Scale and rotation are undone here: with an axis of 90 degrees, x = 10 and y = 0 lead back to
  // a corner 10 mm above the origin.
  const double lx = x / k, ly = y / k;
  const tagBPOINT corner{units_.origin.x + lx * std::cos(a0) - ly * std::sin(a0),
                         units_.origin.y + lx * std::sin(a0) + ly * std::cos(a0)};
  SxfImageSetFrame(&image_, corner, w / k, h / k, DrawingAngle(a));
  image_.head.layer = static_cast<std::uint8_t>(group_->currentIndex() * 16 + layer_->currentIndex());
  bool ok = false;
  // The partial drawing number is not part of the check: text that is no whole number, or a
  // negative one, leaves the stored number as it was and OK still goes through.
  const int sub = subfig_->text().toInt(&ok);
  if (ok && sub >= 0) image_.head.subfig = sub;
  CBaseDialog::accept();
}

}  // namespace tv
