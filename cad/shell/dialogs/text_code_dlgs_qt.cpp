/*
 * Builds Qt widgets from data objects that describe grids of code buttons, and shows them as a
 * single dialog, as a page, or as a three-page sheet. A click passes the item's index to the data,
 * and when the data reports a choice, the grid's chosen signal accepts the dialog around it. The
 * link dialog works on scratch copies of its data instead and writes the real object once OK has
 * passed its check. The run functions reduce a modal result to an OK or cancel id, and the
 * installer puts them into the shared hook table through which the text entry opens these dialogs.
 */
#include "cad/shell/dialogs/text_code_dlgs_qt.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "cad/res/res.h"
#include "cad/shell/dialogs/coord_file_dlg.h"
#include "cad/shell/dialogs/file_dialogs.h"
#include "platform/cp932.h"

namespace tv {

namespace {

// The data objects hold CP932 text and the widgets hold Unicode, so captions and field values pass
// through U on the way to a widget and through C on the way back.
QString U(std::string_view cp932) { return QString::fromStdString(cw::Cp932ToUtf8(cp932)); }
std::string C(const QString& s) { return cw::Utf8ToCp932(s.toStdString()); }

// "すべてのファイル|*.*||"
constexpr unsigned kAllFilesFilter = 833;

}  // namespace

// ---- the grid ----------------------------------------------------------------------

CTextCodeGrid::CTextCodeGrid(CTextCodeGridData& data, QWidget* parent)
    : QWidget(parent), data_(data) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  QGridLayout* grid = nullptr;
  // Points at the group name inside data_.items, so the vector must not be changed while this loop
  // runs.
  const std::string* group = nullptr;
  for (std::size_t i = 0; i < data_.items.size(); ++i) {
    const TextCodeItem& it = data_.items[i];
    // A block starts at the first item and wherever the group name differs from that of the item
    // before, so items of one group must stand together: the groups A, A, B, A give three blocks.
    // Rows and columns count within their own block.
    if (!grid || *group != it.group) {
      QWidget* block;
      if (it.group.empty()) {
        block = new QWidget(this);
      } else {
        block = new QGroupBox(U(it.group), this);
      }
      grid = new QGridLayout(block);
      if (it.group.empty()) grid->setContentsMargins(0, 0, 0, 0);
      outer->addWidget(block);
      group = &it.group;
    }
    // Button() finds the widget by this name, so the number must stay the item's index in
    // data_.items, with labels counted too.
    const QString name = QStringLiteral("code%1").arg(i);
    switch (it.kind) {
      case TextCodeItemKind::Label: {
        auto* label = new QLabel(U(it.caption), this);
        // Without this Qt would guess the format, and a caption that looks like a tag would be
        // rendered instead of shown.
        label->setTextFormat(Qt::PlainText);
        label->setObjectName(name);
        grid->addWidget(label, it.row, it.col, 1, it.colSpan);
        break;
      }
      case TextCodeItemKind::Button: {
        auto* button = new QPushButton(U(it.caption), this);
        button->setObjectName(name);
        button->setEnabled(it.enabled);
        // Push buttons in a dialog are auto-default, and Enter could otherwise press a code
        // button.
        button->setAutoDefault(false);
        // The index is captured by value because the loop variable is gone when the click comes.
        // The data object must outlive the grid. A false result from Click leaves the dialog open.
        connect(button, &QPushButton::clicked, this, [this, i] {
          if (data_.Click(i)) emit chosen();
        });
        grid->addWidget(button, it.row, it.col, 1, it.colSpan);
        break;
      }
      case TextCodeItemKind::Choice: {
        // Holds the list built last, so Choice() suits a grid with a single list.
        choice_ = new QComboBox(this);
        choice_->setObjectName(name);
        for (const std::string& c : it.choices) choice_->addItem(U(c));
        // Set before the signal is connected: adding the first entry to a combo box selects it,
        // and a connected handler would then overwrite the stored choice with 0.
        choice_->setCurrentIndex(it.choice);
        connect(choice_, &QComboBox::currentIndexChanged, this, [this, i](int index) {
          // An index of -1 means that nothing is selected, and the stored choice is kept then.
          if (index >= 0) data_.items[i].choice = index;
        });
        grid->addWidget(choice_, it.row, it.col, 1, it.colSpan);
        break;
      }
    }
  }
  outer->addStretch(1);
}

QAbstractButton* CTextCodeGrid::Button(std::string_view shownCp932) const {
  // The data looks the caption up and gives the item index, negative when there is none; the index
  // then leads to the widget through its object name.
  const int i = data_.FindButton(shownCp932);
  if (i < 0) return nullptr;
  return findChild<QAbstractButton*>(QStringLiteral("code%1").arg(i));
}

// ---- dialogs and pages --------------------------------------------------------------

CTextCodeDlg::CTextCodeDlg(CTextCodeGridData& data, QWidget* parent)
    : CBaseDialog(data.templateId, parent) {
  setWindowTitle(U(data.title));
  auto* layout = new QVBoxLayout(this);
  grid_ = new CTextCodeGrid(data, this);
  layout->addWidget(grid_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* close = new QPushButton(U(data.closeCaption), this);
  close->setObjectName(QStringLiteral("2"));
  close->setAutoDefault(false);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  // Closing rejects and a chosen code accepts, which is how RunTextCodeDialog tells the two apart.
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  connect(grid_, &CTextCodeGrid::chosen, this, &QDialog::accept);
}

CTextCodePage::CTextCodePage(CTextCodeGridData& data, QWidget* parent)
    : CBasePropertyPage(data.templateId, 0, parent) {
  setWindowTitle(U(data.title));
  auto* layout = new QVBoxLayout(this);
  // The page does not close anything itself; the sheet listens to the chosen signal of its grid.
  grid_ = new CTextCodeGrid(data, this);
  layout->addWidget(grid_);
}

CTextEmbedSheet::CTextEmbedSheet(CTextEmbedSheetData& data, QWidget* parent)
    : CClosePropertySheet(U(data.title), parent, data.activePage), data_(data) {
  for (int i = 0; i < 3; ++i) {
    pages_[i] = new CTextCodePage(data_.Page(i), this);
    AddPage(pages_[i]);
    // A code chosen on one page accepts the whole sheet, not just that page.
    connect(pages_[i]->Grid(), &CTextCodeGrid::chosen, this, &QDialog::accept);
  }
  // Connected after the pages are added, so a tab change reported while the sheet is being filled
  // cannot overwrite the page to open on. An empty tab widget reports -1, which the range check
  // drops.
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int i) {
    if (i >= 0 && i < 3) data_.activePage = i;
  });
}

// ---- link ---------------------------------------------------------------------------

CTextLinkDlg::CTextLinkDlg(CTextLinkDlgData& data, QWidget* parent)
    : CBaseDialog(kDlgTextLink, parent), data_(data) {
  setWindowTitle(QStringLiteral("リンク文字"));
  auto* layout = new QGridLayout(this);
  auto* form = new QLabel(QStringLiteral("形式: <A HREF=\"ﾘﾝｸ先\">文字</A>"), this);
  // The sample contains a real tag, which Qt would otherwise render as a link.
  form->setTextFormat(Qt::PlainText);
  layout->addWidget(form, 0, 0, 1, 3);
  auto* labelCaption = new QLabel(QStringLiteral("文字(&M):"), this);
  label_ = new QLineEdit(U(data_.label), this);
  label_->setObjectName(QStringLiteral("label"));
  labelCaption->setBuddy(label_);
  layout->addWidget(labelCaption, 1, 0);
  layout->addWidget(label_, 1, 1, 1, 2);
  auto* targetCaption = new QLabel(QStringLiteral("ﾘﾝｸ先(&L):"), this);
  target_ = new QLineEdit(U(data_.target), this);
  target_->setObjectName(QStringLiteral("target"));
  targetCaption->setBuddy(target_);
  layout->addWidget(targetCaption, 2, 0);
  layout->addWidget(target_, 2, 1);
  more_ = new QToolButton(this);
  more_->setText(QStringLiteral(">"));
  more_->setObjectName(QStringLiteral("more"));
  // The button has no action of its own, so a plain click opens the menu.
  more_->setPopupMode(QToolButton::InstantPopup);
  menu_ = new QMenu(more_);
  const auto& items = CTextLinkDlgData::MenuItems();
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    QAction* a = menu_->addAction(U(items[static_cast<std::size_t>(i)]));
    // The position in MenuItems() is what the data expects back, so the entries must be added in
    // that order. The browse entry below is not part of that numbering.
    connect(a, &QAction::triggered, this, [this, i] { AppendMenuItem(i); });
  }
  menu_->addSeparator();
  QAction* browse = menu_->addAction(QStringLiteral("参照(&B)..."));
  browse->setObjectName(QStringLiteral("browse"));
  connect(browse, &QAction::triggered, this, [this] { Browse(); });
  more_->setMenu(menu_);
  layout->addWidget(more_, 2, 2);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
  layout->addWidget(buttons, 3, 0, 1, 3);
  connect(buttons, &QDialogButtonBox::accepted, this, &CTextLinkDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  label_->setFocus();
}

void CTextLinkDlg::AppendMenuItem(int i) {
  // Uses a scratch object, so data_ stays untouched until OK and Cancel has nothing to undo.
  CTextLinkDlgData d;
  d.target = C(target_->text());
  d.AppendMenuItem(i);
  target_->setText(U(d.target));
  target_->setFocus();
  target_->setCursorPosition(static_cast<int>(target_->text().size()));
}

void CTextLinkDlg::Browse() {
  const auto& browse = TextCodeDlgs().browseFile;
  std::string path;
  // With no hook installed, or when the file choice is cancelled, both fields stay as they are.
  if (!browse || !browse(&path)) return;
  CTextLinkDlgData d;
  // OnBrowse sees the typed label but not the typed target; the target it leaves replaces whatever
  // stood in the field.
  d.label = C(label_->text());
  d.OnBrowse(path);
  label_->setText(U(d.label));
  target_->setText(U(d.target));
}

void CTextLinkDlg::accept() {
  // The check runs on a copy. When it fails, the dialog stays open, data_ is unchanged and the
  // keyboard goes to the field at fault, which is the label unless the target is named.
  CTextLinkDlgData d = data_;
  d.label = C(label_->text());
  d.target = C(target_->text());
  CTextLinkDlgData::Field focus = CTextLinkDlgData::kFieldNone;
  if (!d.OnOK(TextCodeBeep, &focus)) {
    (focus == CTextLinkDlgData::kFieldTarget ? target_ : label_)->setFocus();
    return;
  }
  data_ = d;
  QDialog::accept();
}

// ---- running and installing -----------------------------------------------------------

int RunTextCodeDialog(CTextCodeGridData& data, QWidget* parent) {
  CTextCodeDlg dlg(data, parent);
  // Leaving the dialog in any way other than acceptance, Escape included, counts as cancel.
  return dlg.DoModal() == QDialog::Accepted ? kTextCodeIdOk : kTextCodeIdCancel;
}

int RunTextEmbedSheetDialog(CTextEmbedSheetData& data, QWidget* parent) {
  CTextEmbedSheet sheet(data, parent);
  return sheet.DoModal() == QDialog::Accepted ? kTextCodeIdOk : kTextCodeIdCancel;
}

int RunTextLinkDialog(CTextLinkDlgData& data, QWidget* parent) {
  CTextLinkDlg dlg(data, parent);
  return dlg.DoModal() == QDialog::Accepted ? kTextCodeIdOk : kTextCodeIdCancel;
}

void InstallTextCodeDialogs(QWidget* parent) {
  // The hooks keep the parent pointer, so the parent must live as long as they can be called.
  TextCodeDlgHooks& h = TextCodeDlgs();
  h.runStyle = [parent](CTextStyleDlgData& d) { return RunTextCodeDialog(d, parent); };
  h.runSpecial = [parent](CTextSpecialDlgData& d) { return RunTextCodeDialog(d, parent); };
  h.runEqual = [parent](CTextEqualDlgData& d) { return RunTextCodeDialog(d, parent); };
  h.runReduce = [parent](CTextReduceDlgData& d) { return RunTextCodeDialog(d, parent); };
  h.runProperty = [parent](CTextPropertyDlgData& d) { return RunTextCodeDialog(d, parent); };
  h.runSheet = [parent](CTextEmbedSheetData& d) { return RunTextEmbedSheetDialog(d, parent); };
  h.runLink = [parent](CTextLinkDlgData& d) { return RunTextLinkDialog(d, parent); };
  h.browseFile = [parent](std::string* pathCp932) {
    FileDialogSetup setup;
    setup.open = true;
    setup.filters = FilterRowsFromText(std::string(res::String(kAllFilesFilter)));
    // Position 1 is preselected when there is a filter row, and 0 is passed when the resource text
    // yields none.
    setup.selectedFilter = setup.filters.empty() ? 0 : 1;
    CFileDialogEx dlg(setup, parent);
    if (dlg.exec() != QDialog::Accepted) return false;
    // Acceptance alone is not enough: the result must also be Ok with a path. The caller's string
    // is written only then, converted from UTF-8 to CP932.
    const FileDialogResult r = dlg.Result();
    if (r.outcome != FileDialogResult::Ok || r.path.empty()) return false;
    *pathCp932 = cw::Utf8ToCp932(r.path);
    return true;
  };
  h.beep = [] { QApplication::beep(); };
}

}  // namespace tv
