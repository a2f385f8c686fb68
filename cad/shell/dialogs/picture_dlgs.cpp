/*
 * Two dialogs for pictures: one edits a height and a width percentage, the other reports what the
 * desktop knows about a file extension. Both constructors build their widgets and then call
 * OnInitDialog themselves, and a guard there keeps a later call from filling them again. In the
 * scale dialog each edit passes through Parse into height_ or width_ and its millimetre label,
 * while ready_ and syncing_ stop changes made by the code from being handled as typing. Its accept
 * parses both boxes again before it closes. The object dialog hands the typed extension to the
 * replaceable lookup function and displays the returned ObjectTypeInfo.
 */
#include "cad/shell/dialogs/picture_dlgs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <cstdio>

#include "cad/model/cntr_items.h"

namespace tv {

namespace {

// A spin box whose arrows stay within 1 .. 5000 while any number can be
// typed (the dialog refuses the others on OK).
class PercentSpin final : public QSpinBox {
 public:
  explicit PercentSpin(QWidget* parent) : QSpinBox(parent) { setRange(0, 99999); }
  void stepBy(int steps) override {
    // The clamp also pulls a typed number back into range: at 7000 one step down gives 5000, not
    // 6999, and ten steps up from 4995 stop at 5000.
    const int v = std::clamp(value() + steps, CItemScaleDlg::kMin, CItemScaleDlg::kMax);
    setValue(v);
    selectAll();
  }

 protected:
  // The arrows follow kMin and kMax instead of the wider setRange limits, so at 0 only the up
  // arrow works and at 7000 only the down arrow.
  StepEnabled stepEnabled() const override {
    StepEnabled e = StepNone;
    if (value() > CItemScaleDlg::kMin) e |= StepDownEnabled;
    if (value() < CItemScaleDlg::kMax) e |= StepUpEnabled;
    return e;
  }
};

}  // namespace

// ---- CItemScaleDlg -----------------------------------------------------------------------

CItemScaleDlg::CItemScaleDlg(int heightPercent, int widthPercent, bool keepAspect,
                             double baseHeightMm, double baseWidthMm, QWidget* parent)
    : CBaseDialog(590, parent), height_(heightPercent), width_(widthPercent), keep_(keepAspect),
      baseHeight_(baseHeightMm), baseWidth_(baseWidthMm) {
  setWindowTitle(QStringLiteral("オブジェクトの倍率"));
  auto* top = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  auto* hl = new QLabel(QStringLiteral("高さ(&H):"), this);
  heightBox_ = new PercentSpin(this);
  heightBox_->setObjectName(QStringLiteral("1236"));
  heightBox_->setSuffix(QStringLiteral(" %"));
  hl->setBuddy(heightBox_);
  heightMm_ = new QLabel(this);
  heightMm_->setObjectName(QStringLiteral("1052"));
  auto* wl = new QLabel(QStringLiteral("幅(&W):"), this);
  widthBox_ = new PercentSpin(this);
  widthBox_->setObjectName(QStringLiteral("1235"));
  widthBox_->setSuffix(QStringLiteral(" %"));
  wl->setBuddy(widthBox_);
  widthMm_ = new QLabel(this);
  widthMm_->setObjectName(QStringLiteral("1053"));
  grid->addWidget(hl, 0, 0);
  grid->addWidget(heightBox_, 0, 1);
  grid->addWidget(heightMm_, 0, 2);
  grid->addWidget(wl, 1, 0);
  grid->addWidget(widthBox_, 1, 1);
  grid->addWidget(widthMm_, 1, 2);
  top->addLayout(grid);
  auto* row = new QHBoxLayout;
  keepBox_ = new QCheckBox(QStringLiteral("縦横比を保持する(&A)"), this);
  keepBox_->setObjectName(QStringLiteral("1582"));
  auto* reset = new QPushButton(QStringLiteral("ﾘｾｯﾄ(&R)"), this);
  reset->setObjectName(QStringLiteral("1583"));
  // Push buttons in a QDialog are auto-default, so without this Enter could press the reset button
  // instead of OK.
  reset->setAutoDefault(false);
  row->addWidget(keepBox_);
  row->addStretch(1);
  row->addWidget(reset);
  top->addLayout(row);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  top->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &CItemScaleDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(reset, &QPushButton::clicked, this, &CItemScaleDlg::OnReset);
  // textChanged passes the text with its " %" suffix; the handlers ignore the argument and read
  // the box again through Parse, which strips the suffix.
  connect(heightBox_, &QSpinBox::textChanged, this, [this] { OnHeightChange(); });
  connect(widthBox_, &QSpinBox::textChanged, this, [this] { OnWidthChange(); });
  connect(keepBox_, &QCheckBox::toggled, this, [this](bool on) { keep_ = on; });
  // The values are in place before the dialog shows (tests read them
  // without showing it).
  OnInitDialog();
}

// Runs from the constructor, and ready_ turns any further call into a no-op so that edits are not
// overwritten. ready_ is set last because the setValue calls above it emit textChanged; the
// handlers must ignore those, or a kept ratio would force the width to equal the height while the
// boxes are being filled.
void CItemScaleDlg::OnInitDialog() {
  if (ready_) return;
  heightBox_->setValue(height_);
  widthBox_->setValue(width_);
  keepBox_->setChecked(keep_);
  heightMm_->setText(SizeText(height_, baseHeight_));
  widthMm_->setText(SizeText(width_, baseWidth_));
  ready_ = true;
}

// For example, 150 percent of a 42 mm base gives 150 * 42 / 100, shown as "63.00 mm".
QString CItemScaleDlg::SizeText(int percent, double baseMm) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f mm", percent * baseMm / 100.0);
  return QString::fromLatin1(buf);
}

QString CItemScaleDlg::RangeMessage() {
  return QStringLiteral("%1 から %2 までの整数を入力してください。").arg(kMin).arg(kMax);
}

// Accepts the box text with or without the percent sign: "120 %" loses the sign, then the blank,
// and gives 120. Empty text, "12.5" and "5001" return false and leave *out untouched, so callers
// keep their previous value.
bool CItemScaleDlg::Parse(const QString& text, int* out) {
  QString t = text.trimmed();
  if (t.endsWith(QLatin1Char('%'))) t.chop(1);
  bool ok = false;
  const int v = t.trimmed().toInt(&ok);
  if (!ok || v < kMin || v > kMax) return false;
  *out = v;
  return true;
}

void CItemScaleDlg::OnHeightChange() {
  if (!ready_ || syncing_) return;
  int v = 0;
  if (!Parse(heightBox_->text(), &v)) return;
  // The member follows the typing at once and not only on OK, so HeightPercent() can differ from
  // the constructor's value even after a cancel. Text that does not parse leaves both the member
  // and the label at the last good value.
  height_ = v;
  heightMm_->setText(SizeText(height_, baseHeight_));
  // Keeping the ratio means equal percentages, not scaling the old pair in proportion: with 50 and
  // 80 in the boxes, typing 60 as the height makes both 60. Ticking the box alone changes neither
  // number; the next edit does.
  if (keepBox_->isChecked()) {
    width_ = height_;
    // setValue emits textChanged before it returns. Without the flag OnWidthChange would run in
    // the middle of this handler and write back into the box being typed in.
    syncing_ = true;
    widthBox_->setValue(width_);
    syncing_ = false;
    widthMm_->setText(SizeText(width_, baseWidth_));
  }
}

void CItemScaleDlg::OnWidthChange() {
  if (!ready_ || syncing_) return;
  int v = 0;
  if (!Parse(widthBox_->text(), &v)) return;
  width_ = v;
  widthMm_->setText(SizeText(width_, baseWidth_));
  if (keepBox_->isChecked()) {
    height_ = width_;
    syncing_ = true;
    heightBox_->setValue(height_);
    syncing_ = false;
    heightMm_->setText(SizeText(height_, baseHeight_));
  }
}

// syncing_ silences both edit handlers here, so the members and the labels have to be set
// directly. The ratio check box keeps its state, as two equal percentages suit either setting.
void CItemScaleDlg::OnReset() {
  height_ = width_ = 100;
  syncing_ = true;
  heightBox_->setValue(100);
  widthBox_->setValue(100);
  syncing_ = false;
  heightMm_->setText(SizeText(100, baseHeight_));
  widthMm_->setText(SizeText(100, baseWidth_));
}

// Height is checked first, so when both boxes are wrong only the height is reported and selected.
// Nothing is stored until both have parsed, and the early return keeps the dialog open with the
// focus on the wrong box.
void CItemScaleDlg::accept() {
  int h = 0, w = 0;
  QSpinBox* bad = nullptr;
  if (!Parse(heightBox_->text(), &h)) bad = heightBox_;
  else if (!Parse(widthBox_->text(), &w)) bad = widthBox_;
  if (bad) {
    if (showMessage) showMessage(RangeMessage());
    else QMessageBox::warning(this, windowTitle(), RangeMessage());
    bad->setFocus();
    bad->selectAll();
    return;
  }
  height_ = h;
  width_ = w;
  keep_ = keepBox_->isChecked();
  QDialog::accept();
}

// ---- CObjectDlg -------------------------------------------------------------------------

CObjectDlg::CObjectDlg(QWidget* parent) : CBaseDialog(695, parent) {
  setWindowTitle(QStringLiteral("オブジェクト"));
  auto* top = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("1243"));
  top->addWidget(list_, 1);
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(QStringLiteral("拡張子(&E):"), this);
  ext_ = new QLineEdit(this);
  ext_->setObjectName(QStringLiteral("1289"));
  label->setBuddy(ext_);
  check_ = new QPushButton(QStringLiteral("確認(&C)"), this);
  check_->setObjectName(QStringLiteral("1671"));
  check_->setEnabled(false);
  row->addWidget(label);
  row->addWidget(ext_, 1);
  row->addWidget(check_);
  top->addLayout(row);
  auto* info = new QGridLayout;
  icon_ = new QLabel(this);
  icon_->setObjectName(QStringLiteral("1467"));
  icon_->setFixedSize(36, 36);
  type_ = new QLabel(this);
  type_->setObjectName(QStringLiteral("1052"));
  program_ = new QLabel(this);
  program_->setObjectName(QStringLiteral("1027"));
  insertable_ = new QLabel(QStringLiteral("挿入可"), this);
  insertable_->setObjectName(QStringLiteral("1028"));
  insertable_->setVisible(false);
  info->addWidget(icon_, 0, 0, 2, 1);
  info->addWidget(type_, 0, 1);
  info->addWidget(program_, 1, 1);
  info->addWidget(insertable_, 1, 2);
  top->addLayout(info);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  top->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(ext_, &QLineEdit::textChanged, this,
          [this](const QString& t) { check_->setEnabled(!t.isEmpty()); });
  connect(check_, &QPushButton::clicked, this, &CObjectDlg::OnCheck);
  OnInitDialog();
}

void CObjectDlg::OnInitDialog() {
  // A filled list means an earlier call has done the work; adding again would duplicate the rows.
  if (list_->count() > 0) return;
  // The kinds of picture this program decodes.
  const std::pair<const char*, const char*> kinds[] = {
      {"jpeg", "JPEG"}, {"gif", "GIF"}, {"png", "PNG"}, {"bmp", "Bitmap"}, {"tiff", "TIFF"}};
  // Qt loads some image formats from plugins, so the list depends on the installation: without a
  // TIFF reader, for instance, no TIFF row appears.
  const QList<QByteArray> formats = QImageReader::supportedImageFormats();
  for (const auto& [fmt, name] : kinds)
    if (formats.contains(QByteArray(fmt))) list_->addItem(QString::fromLatin1(name));
}

// Fills the result in stages and returns early when one fails, so the caller gets whatever was
// found so far: first the plain type text and the insertable flag, then the MIME description and
// icon, last the program name.
ObjectTypeInfo CObjectDlg::Lookup(const QString& extension) {
  QString ext = extension.trimmed();
  if (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
  ObjectTypeInfo r;
  r.typeText = QStringLiteral(".%1 ファイル").arg(ext);
  const PictureFormat f = PictureFormatOfExtension(ext.toStdString());
  const QByteArray fmt = ext.toLower().toLatin1();
  // Both the program's own format table and Qt's reader must know the type. Jpeg and Tiff are
  // looked up under one fixed name because their extensions have several spellings; other formats
  // use the typed extension in lower case.
  r.insertable = f != PictureFormat::Unknown &&
                 QImageReader::supportedImageFormats().contains(
                     f == PictureFormat::Jpeg ? QByteArray("jpeg")
                                              : (f == PictureFormat::Tiff ? QByteArray("tiff") : fmt));
  // MatchExtension goes by the name alone, so the file "x.png" built here need not exist.
  const QMimeType mime = QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + ext,
                                                         QMimeDatabase::MatchExtension);
  // An extension the MIME database does not know yields the default type, and the ".ext" text set
  // above stays.
  if (!mime.isValid() || mime.isDefault()) return r;
  if (!mime.comment().isEmpty()) r.typeText = mime.comment();
  r.iconName = mime.iconName();
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  if (tool.isEmpty()) return r;
  QProcess p;
  p.start(tool, {QStringLiteral("query"), QStringLiteral("default"), mime.name()});
  // This blocks the dialog for up to three seconds. A timeout or a failed start leaves the program
  // name empty but keeps the type and icon.
  if (!p.waitForFinished(3000)) return r;
  QString desktop = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  // The output "org.gnome.Loupe.desktop" ends up as "LOUPE", and a name without dots, such as
  // "gimp.desktop", as "GIMP". Empty output gives an empty program name.
  if (desktop.endsWith(QStringLiteral(".desktop"))) desktop.chop(8);
  const int dot = desktop.lastIndexOf(QLatin1Char('.'));
  if (dot >= 0) desktop = desktop.mid(dot + 1);  // org.gnome.Loupe -> Loupe
  r.program = desktop.toUpper();
  return r;
}

void CObjectDlg::OnCheck() {
  // The old icon goes first because a pixmap is only set below when the theme has one; otherwise
  // the previous extension's icon would remain.
  icon_->clear();
  program_->clear();
  insertable_->setVisible(false);
  // An empty lookup function yields a blank result instead of being called, which std::function
  // would answer with an exception.
  const ObjectTypeInfo info = lookup ? lookup(ext_->text()) : ObjectTypeInfo{};
  type_->setText(info.typeText);
  if (!info.iconName.isEmpty()) {
    const QIcon icon = QIcon::fromTheme(info.iconName);
    if (!icon.isNull()) icon_->setPixmap(icon.pixmap(32, 32));
  }
  program_->setText(info.program);
  insertable_->setVisible(info.insertable);
}

}  // namespace tv
