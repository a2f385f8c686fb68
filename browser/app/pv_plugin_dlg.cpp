/*
 * Runs a settings dialog whose public members carry the values in and out, and registers a folder
 * of Qt image plug-ins with the application. The caller fills the members and calls OnInitDialog,
 * which copies them into the controls; TakeValues copies them back before a browse and on OK. Both
 * the browse button and OK pass the folder to LoadImagePlugins and then refill the format list
 * from what QImageReader reports, so the list has to be built after the library path changes.
 */
#include "browser/app/pv_plugin_dlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace lm {

namespace {

// Keeps at least one character, so "/" stays the root folder, while "/a//" becomes "/a".
QString TrimFolder(QString folder) {
  while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
    folder.chop(1);
  return folder;
}

// The id is the settings value itself: OnInitDialog looks the button up by it and TakeValues reads
// it back. The button gets its parent when the layout of the group box takes it.
QRadioButton* Radio(QButtonGroup* g, QVBoxLayout* l, const char* text, int id, bool enabled) {
  auto* b = new QRadioButton(QString::fromUtf8(text));
  b->setEnabled(enabled);
  g->addButton(b, id);
  l->addWidget(b);
  return b;
}

}  // namespace

QStringList LoadImagePlugins(const QString& folderText) {
  QStringList found;
  // Blank text must stop here, or the search would run on "/imageformats" at the root.
  if (folderText.trimmed().isEmpty()) return found;
  const QString folder = TrimFolder(folderText);
  // Qt looks for image plug-ins in <path>/imageformats; a folder holding
  // the plug-ins themselves is taken as that sub-folder.
  for (const QString& sub : {folder + QStringLiteral("/imageformats"), folder}) {
    QDir d(sub);
    if (!d.exists()) continue;
    for (const QFileInfo& f : d.entryInfoList(QDir::Files)) {
      // Judged by the file name's suffix alone; the library is not opened, so a listed file need
      // not be a working plug-in.
      if (!QLibrary::isLibrary(f.fileName())) continue;
      found << f.absoluteFilePath();
    }
    if (!found.isEmpty()) {
      QDir parent(sub);
      if (sub == folder) {
        QCoreApplication::addLibraryPath(parent.absolutePath());
      } else {
        QCoreApplication::addLibraryPath(folder);
      }
      break;
    }
  }
  return found;
}

// Asks Qt anew at each call, so plug-ins added in the meantime can show up.
QStringList ImageFormatList() {
  QStringList out;
  for (const QByteArray& f : QImageReader::supportedImageFormats()) out << QString::fromLatin1(f);
  return out;
}

CPluginDlg::CPluginDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("プラグインの設定"));
  auto* top = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("DWG表示(V):")), 0, 0);
  dwgViewCombo_ = new QComboBox;
  dwgViewCombo_->addItems({QStringLiteral("DWG画像"), QStringLiteral("画像かCADImage.DLL"),
                           QStringLiteral("CADImage.DLL")});
  // The outside DWG image library does not exist here: only the image.
  dwgViewCombo_->setEnabled(false);
  grid->addWidget(dwgViewCombo_, 0, 1);
  top->addLayout(grid);

  auto* dwgBox = new QGroupBox(QStringLiteral("1分割でのDWG表示"));
  auto* dwgLay = new QVBoxLayout(dwgBox);
  // A button group is no widget and sits in no layout, so the dialog is named as parent to have it
  // deleted.
  dwgComGroup_ = new QButtonGroup(this);
  Radio(dwgComGroup_, dwgLay, "DWG画像を表示する(&1)", 0, true);
  Radio(dwgComGroup_, dwgLay, "CADImage.DLL(&2)", 1, false);
  Radio(dwgComGroup_, dwgLay, "eDrawings Viewer(&3)", 2, false);
  Radio(dwgComGroup_, dwgLay, "DWG TrueView(&4)", 3, false);
  Radio(dwgComGroup_, dwgLay, "Volo View Express(&5)", 4, false);
  auto* dwfBox = new QGroupBox(QStringLiteral("1分割でのDWF表示"));
  auto* dwfLay = new QVBoxLayout(dwfBox);
  dwfComGroup_ = new QButtonGroup(this);
  Radio(dwfComGroup_, dwfLay, "DWFを表示しない(&A)", 0, true);
  Radio(dwfComGroup_, dwfLay, "DWF Viewer(&B)", 1, false);
  Radio(dwfComGroup_, dwfLay, "Volo View Express(&C)", 2, false);
  auto* boxes = new QHBoxLayout;
  boxes->addWidget(dwgBox);
  boxes->addWidget(dwfBox);
  top->addLayout(boxes);

  auto* spiRow = new QHBoxLayout;
  spiRow->addWidget(new QLabel(QStringLiteral("Susieﾌﾟﾗｸﾞｲﾝの場所(&S):")));
  spiEdit_ = new QLineEdit;
  spiEdit_->setObjectName(QStringLiteral("edit1074"));
  spiRow->addWidget(spiEdit_, 1);
  auto* spiBrowse = new QPushButton(QStringLiteral("..."));
  connect(spiBrowse, &QPushButton::clicked, this, &CPluginDlg::OnBrowsePluginFolder);
  spiRow->addWidget(spiBrowse);
  top->addLayout(spiRow);
  top->addWidget(new QLabel(QStringLiteral("ﾌﾟﾗｸﾞｲﾝ一覧")));
  list_ = new QListWidget;
  list_->setObjectName(QStringLiteral("list1001"));
  top->addWidget(list_, 1);

  auto* convRow = new QHBoxLayout;
  convRow->addWidget(new QLabel(QStringLiteral("WEXLARの場所(&D):")));
  convEdit_ = new QLineEdit;
  convRow->addWidget(convEdit_, 1);
  auto* convBrowse = new QPushButton(QStringLiteral("..."));
  connect(convBrowse, &QPushButton::clicked, this, &CPluginDlg::OnBrowseConverterFolder);
  convRow->addWidget(convBrowse);
  top->addLayout(convRow);

  auto* buttons = new QDialogButtonBox;
  buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &CPluginDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CPluginDlg::reject);
  top->addWidget(buttons);

  // Both hooks are set here and may be replaced after construction. They capture this, so a copy
  // must not outlive the dialog.
  askYesNo = [this](const QString& text) {
    return QMessageBox::warning(this, QStringLiteral("Lumeno7"), text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
  };
  pickFolder = [this](const QString& start) { return QFileDialog::getExistingDirectory(this, QString(), start); };
}

void CPluginDlg::OnInitDialog() {
  // Out-of-range values are pulled in, because an invalid index would leave the box empty: 5
  // becomes 2.
  dwgViewCombo_->setCurrentIndex(std::clamp(dwgView, 0, 2));
  // An id without a button gives null and leaves the group unchecked. A disabled button can still
  // be checked from code, so a stored 3 is shown and kept.
  if (auto* b = dwgComGroup_->button(dwgCom)) b->setChecked(true);
  if (auto* b = dwfComGroup_->button(dwfCom)) b->setChecked(true);
  spiEdit_->setText(spiPath);
  convEdit_->setText(converterDir);
  FillPluginList();
}

void CPluginDlg::TakeValues() {
  dwgView = dwgViewCombo_->currentIndex();
  // checkedId() is -1 when nothing is checked; this turns it into 0, the first choice.
  dwgCom = std::max(0, dwgComGroup_->checkedId());
  dwfCom = std::max(0, dwfComGroup_->checkedId());
  spiPath = spiEdit_->text();
  converterDir = convEdit_->text();
}

void CPluginDlg::FillPluginList() {
  list_->clear();
  QStringList formats = ImageFormatList();
  // Walks the formats from last to first, so the list shows the reverse of Qt's order.
  for (auto it = formats.crbegin(); it != formats.crend(); ++it) list_->addItem(*it);
}

void CPluginDlg::OnBrowsePluginFolder() {
  // Takes the typed text first, so the folder picker starts at what the edit field shows now.
  TakeValues();
  const QString picked = pickFolder ? pickFolder(spiPath) : QString();
  if (picked.isEmpty()) return;
  spiEdit_->setText(picked);
  spiPath = picked;
  list_->clear();
  // The folder joins the library paths at once, before OK, so that the refilled list can show its
  // formats.
  LoadImagePlugins(picked);
  FillPluginList();
}

void CPluginDlg::OnBrowseConverterFolder() {
  TakeValues();
  const QString picked = pickFolder ? pickFolder(converterDir) : QString();
  if (!picked.isEmpty()) convEdit_->setText(picked);
}

// Closes the dialog only through QDialog::accept at the end; returning earlier keeps it open with
// the values already taken.
void CPluginDlg::accept() {
  TakeValues();
  list_->clear();
  const QStringList loaded = LoadImagePlugins(spiPath);
  FillPluginList();
  // A folder was named but holds no library: the user must confirm. Blank text needs no question,
  // and without an askYesNo hook the answer counts as no.
  if (!spiPath.trimmed().isEmpty() && loaded.isEmpty() &&
      !(askYesNo && askYesNo(QStringLiteral("Susieプラグインがありませんが，よろしいですか？"))))
    return;
  QDialog::accept();
}

}  // namespace lm
