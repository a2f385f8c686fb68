/*
 * Builds the Qt dialogs that edit colours, line widths, layer-name attributes and group names, and
 * plugs them into the attribute engine as callbacks. Controls carry their numeric ids as object
 * names, and tool buttons and push buttons are routed by id into one handler per dialog. The
 * colour-width and entry dialogs edit a private copy that the caller fetches after OK, while the
 * layer-name list dialog works directly on the list it is given. Palette, file and message steps
 * go through optional hooks that fall back to standard dialogs when unset. Engine and model
 * strings are CP932, so text is converted where it enters or leaves a widget.
 */
#include "cad/shell/dialogs/attr_dlgs.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>
#include <set>

#include "cad/layers/attr_current.h"
#include "cad/layers/attr_engine.h"
#include "cad/model/attr_tables.h"
#include "cad/model/draw_doc.h"
#include "cad/shell/dialogs/param_dlgs.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/settings/recent_files.h"
#include "cad/shell/widgets/list_controls.h"
#include "cad/shell/dialogs/attr_color_button.h"
#include "cad/shell/widgets/owner_buttons.h"
#include "cad/shell/widgets/palette_colors.h"
#include "cad/shell/widgets/palette_dlgs.h"
#include "platform/cp932.h"
#include "platform/profile.h"

namespace tv {

namespace {

// Converts CP932 model text for display; C() is the way back. Layer names, patterns and the stored
// list path pass through this pair, while file names handed to std::filesystem stay UTF-8.
QString U(const std::string& cp932) { return QString::fromStdString(cw::Cp932ToUtf8(cp932)); }
std::string C(const QString& s) { return cw::Utf8ToCp932(s.toStdString()); }


// index is both the starting colour and the result; after a cancel it keeps its old value, so
// callers can simply return.
bool PickFromPalette(QWidget* parent, int& index) {
  PaletteColors pc = ProgramPalette();
  CPalletDlg dlg(pc, parent);
  dlg.m_nCurrent = index;
  if (dlg.DoModal() != QDialog::Accepted) return false;
  index = dlg.m_nCurrent;
  return true;
}

// Shows one message through the hook when the caller has set one, otherwise in a modal warning
// box.
void Message(const std::function<void(const QString&)>& hook, QWidget* parent,
             const QString& text) {
  if (hook) hook(text);
  else QMessageBox::warning(parent, QApplication::applicationName(), text);
}

// Takes a list position, not a stored width. Positions from ATTR_WIDTH_POS_NONE up show the cross;
// lower ones are turned into a width first and then into its text.
QString WidthPosText(int pos) {
  if (pos >= ATTR_WIDTH_POS_NONE) return QStringLiteral("×");
  return U(WidthText(AttrWidthFromListPos(pos)));
}

QDialogButtonBox* OkCancel(QDialog* d, const QString& okText = QStringLiteral("OK")) {
  auto* buttons = new QDialogButtonBox(d);
  auto* ok = buttons->addButton(okText, QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  auto* cancel = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("2"));
  // accept and reject are virtual, so connecting the QDialog members still runs the overrides,
  // such as the check in CAddLayerNameDlg::accept.
  QObject::connect(buttons, &QDialogButtonBox::accepted, d, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
  return buttons;
}

const QString kCwcFilter = QStringLiteral("色と太さ変更ファイル (*.cwc);;すべてのファイル (*)");
const QString kLnaFilter = QStringLiteral("レイヤ名属性ファイル (*.lna);;すべてのファイル (*)");

}  // namespace

// ---------------------------------------------------------------------------
// Recent files of the open buttons

QStringList AttrRecentFiles(RecentLists* recent, int key) {
  QStringList out;
  if (!recent) return out;
  const RecentFileList* list = recent->GetKeyedRecentList(key);
  if (!list) return out;
  // Empty slots are skipped, so the numbers shown in the menu count the remaining files and need
  // not match the slots of the stored list.
  for (int i = 0; i < list->GetSize(); ++i)
    if (!(*list)[i].empty()) out << QString::fromStdString((*list)[i]);
  return out;
}

void AttrAddRecentFile(RecentLists* recent, int key, const QString& file) {
  if (recent && !file.isEmpty()) recent->RecentListAdd(key, file.toStdString());
}

QMenu* AttrRecentMenu(QWidget* parent, std::function<QStringList()> entries,
                      std::function<void(const QString&)> open) {
  auto* menu = new QMenu(parent);
  // The entries are fetched anew each time the menu opens, so a file added since the last opening
  // appears without any further update. clear() also deletes the menu's old actions.
  QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, entries, open] {
    menu->clear();
    const QStringList files = entries ? entries() : QStringList();
    if (files.isEmpty()) {
      menu->addAction(QStringLiteral("(なし)"))->setEnabled(false);
      return;
    }
    for (int i = 0; i < files.size(); ++i) {
      const QString file = files[i];
      // The number is filled in before the file name; the other way round, a name that contains a
      // percent sign and digit could be taken for a placeholder.
      QAction* a = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(file));
      QObject::connect(a, &QAction::triggered, menu, [open, file] { open(file); });
    }
  });
  return menu;
}

// ---------------------------------------------------------------------------
// 479 "色と太さ"

CColorDlg::CColorDlg(const ColorWidthDlgRows& rows, const std::array<int, 16>& basicIndexes,
                     int standardWidth, QWidget* parent)
    : CBaseDialog(479, parent), d_(rows), basic_(basicIndexes), standardWidth_(standardWidth) {
  setWindowTitle(QStringLiteral("色と太さ"));
  auto* top = new QVBoxLayout(this);
  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("1027"));
  struct Tool {
    int id;
    const char* text;
  };
  static const Tool kTools[] = {{1285, "開く"},     {1286, "保存"},        {0, nullptr},
                                {5000, "基本16色"}, {5001, "標準色"},      {5002, "SXF色"},
                                {0, nullptr},       {5003, "1色のみ"},     {5004, "変更色＝色"},
                                {5005, "標準太さ"}, {5006, "太さ変更なし"}};
  // An id of 0 in the table stands for a separator; other entries become actions whose id is
  // passed to OnToolButton.
  for (const Tool& t : kTools) {
    if (!t.id) {
      bar->addSeparator();
      continue;
    }
    QAction* a = bar->addAction(QString::fromUtf8(t.text));
    a->setObjectName(QString::number(t.id));
    a->setToolTip(QString::fromUtf8(t.text));
    const int id = t.id;
    connect(a, &QAction::triggered, this, [this, id] { OnToolButton(id); });
    if (id == 1285) {
      // The drop-down of recent ".cwc" files (menu 289).
      a->setMenu(AttrRecentMenu(
          this, [this] { return recentFiles ? recentFiles() : QStringList(); },
          [this](const QString& file) { OpenRecent(file); }));
      // MenuButtonPopup splits the button: its face still triggers the open action, and the arrow
      // beside it drops the recent list.
      if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a)))
        b->setPopupMode(QToolButton::MenuButtonPopup);
    }
  }
  top->addWidget(bar);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("色"), this), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("変更色"), this), 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("太さ"), this), 0, 3);
  for (int n = 0; n < 16; ++n) {
    const auto i = static_cast<std::size_t>(n);
    grid->addWidget(new QLabel(QString::number(n, 16).toUpper(), this), n + 1, 0);
    from_[i] = MakeAttrColorButton(this, 1544 + n, -1);
    to_[i] = MakeAttrColorButton(this, 1696 + n, -1);
    width_[i] = new QComboBox(this);
    width_[i]->setObjectName(QString::number(1090 + n));
    // The loop includes ATTR_WIDTH_POS_NONE, so a combo index equals the list position and the
    // last item is the cross. Refresh and TakeCombos rely on this and copy indexes without
    // conversion.
    for (int p = 0; p <= ATTR_WIDTH_POS_NONE; ++p) width_[i]->addItem(WidthPosText(p));
    // On a mouse click the button records lastInStrip before its base class handles the release
    // and emits clicked, so the flag already belongs to this click. The cast holds because
    // MakeAttrColorButton created the button.
    connect(from_[i], &QPushButton::clicked, this, [this, n] {
      OnColorButton(n, false,
                    static_cast<AttrColorButton*>(from_[static_cast<std::size_t>(n)])->lastInStrip);
    });
    connect(to_[i], &QPushButton::clicked, this, [this, n] {
      OnColorButton(n, true,
                    static_cast<AttrColorButton*>(to_[static_cast<std::size_t>(n)])->lastInStrip);
    });
    grid->addWidget(from_[i], n + 1, 1);
    grid->addWidget(to_[i], n + 1, 2);
    grid->addWidget(width_[i], n + 1, 3);
  }
  top->addLayout(grid);
  top->addWidget(OkCancel(this));
  Refresh();
}

void CColorDlg::Refresh() {
  // Copies d_ into the controls, overwriting whatever the combos show. Handlers therefore call
  // TakeCombos before they change d_ and come here.
  for (std::size_t i = 0; i < 16; ++i) {
    const ColorWidthRow& r = d_.rows[i];
    from_[i]->SetColorIndex(r.from);
    to_[i]->SetColorIndex(r.to);
    // A width outside the list is shown as the cross, and the next TakeCombos then stores that
    // position: a width of -1 becomes ATTR_WIDTH_POS_NONE.
    width_[i]->setCurrentIndex(r.width < 0 || r.width > ATTR_WIDTH_POS_NONE ? ATTR_WIDTH_POS_NONE
                                                                            : r.width);
    // A row without a from colour has nothing to map, so its to colour and width are greyed even
    // when the row is flagged as enabled.
    const bool on = d_.enabled[i] && r.from >= 0;
    to_[i]->setEnabled(on);
    width_[i]->setEnabled(on);
  }
}

void CColorDlg::TakeCombos() {
  // The width combos have no change handler, so d_ lags behind the screen until this runs. Their
  // choices would be lost at the next Refresh, or missing from a saved file, without it.
  for (std::size_t i = 0; i < 16; ++i) d_.rows[i].width = width_[i]->currentIndex();
}

void CColorDlg::OnColorButton(int row, bool to, bool noColour) {
  TakeCombos();
  ColorWidthRow& r = d_.rows[static_cast<std::size_t>(row)];
  // A reference into the row, so the assignments below change d_ directly.
  int& value = to ? r.to : r.from;
  if (noColour) {
    value = -1;
  } else {
    // The palette works on a copy, so a cancelled choice leaves the row as it was.
    int index = value;
    const bool ok = pickColor ? pickColor(index) : PickFromPalette(this, index);
    if (!ok) return;
    value = index;
  }
  // The from colour switches the row on and off. Clicking the strip of a from button gives -1,
  // clears the flag and greys the rest of the row, while a palette colour such as 0 enables it. A
  // change of the to colour leaves the flag alone.
  if (!to) d_.enabled[static_cast<std::size_t>(row)] = r.from >= 0;
  Refresh();
}

void CColorDlg::OnToolButton(int id) {
  TakeCombos();
  if (id == 1285 || id == 1286) {
    QString file;
    if (id == 1285)
      file = openFileName ? openFileName()
                          : QFileDialog::getOpenFileName(this, QString(), QString(), kCwcFilter);
    else
      file = saveFileName ? saveFileName()
                          : QFileDialog::getSaveFileName(this, QString(), QString(), kCwcFilter);
    // An empty name means the file dialog was cancelled; the rows stay as they are.
    if (file.isEmpty()) return;
    // Only a name without an extension is completed: "abc" becomes "abc.cwc", while "abc.txt" is
    // kept.
    if (id == 1286 && QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".cwc");
    if (id == 1285) {
      ReadFile(file);
    } else {
      std::string error;
      // The path joins the recent files after a successful write, so a failed save does not add an
      // entry.
      if (WriteColorWidthFile(std::filesystem::path(file.toStdString()), d_, &error)) {
        if (addRecent) addRecent(file);
      } else {
        Message(showMessage, this, QString::fromStdString(error));
      }
    }
  } else {
    // The remaining buttons, 5000 to 5006, are presets applied to the rows in d_, using the basic
    // colours and standard width passed to the constructor.
    ApplyColorWidthPreset(id, d_, basic_, standardWidth_);
  }
  Refresh();
}

bool CColorDlg::ReadFile(const QString& file) {
  // Reads into d_ but leaves the controls untouched; both callers run Refresh afterwards, whatever
  // the outcome.
  std::string error;
  if (!ReadColorWidthFile(std::filesystem::path(file.toStdString()), d_, &error)) {
    Message(showMessage, this, QString::fromStdString(error));
    return false;
  }
  if (addRecent) addRecent(file);
  return true;
}

void CColorDlg::OpenRecent(const QString& file) {
  // Refresh below runs even when the read fails, so the widths on screen are taken first to keep
  // them from being replaced by older ones.
  TakeCombos();
  ReadFile(file);
  Refresh();
}

void CColorDlg::accept() {
  // Rows() returns d_, so the last width choices must be copied in before the dialog closes.
  TakeCombos();
  CBaseDialog::accept();
}

// ---------------------------------------------------------------------------
// 671 "レイヤ属性"

CLayerAllDlg::CLayerAllDlg(const QString& lnaFile, int colorMode, bool namesLoaded, QWidget* parent)
    : CBaseDialog(671, parent), colorMode_(colorMode) {
  setWindowTitle(QStringLiteral("レイヤ属性"));
  auto* top = new QVBoxLayout(this);
  auto* file = new QLabel(QFileInfo(lnaFile).fileName(), this);
  file->setObjectName(QStringLiteral("1027"));
  top->addWidget(file);
  QString mode;
  if (colorMode == 1) mode = QStringLiteral("1ﾚｲﾔｸﾞﾙｰﾌﾟ色対応");
  else if (colorMode == 2) mode = QStringLiteral("ﾚｲﾔｸﾞﾙｰﾌﾟごと色対応");
  auto* modeLabel = new QLabel(mode, this);
  modeLabel->setObjectName(QStringLiteral("1028"));
  top->addWidget(modeLabel);
  struct Btn {
    int id;
    const char* text;
    bool enabled;
  };
  // The colour button needs a mode other than 0 because its result is the mode itself, and a
  // result of 0 means closed. The attribute button needs layer-name attributes in force.
  const Btn kButtons[] = {{1278, "図形色を変更(&C)", colorMode != 0},
                          {1448, "図形属性を変更(&A)", namesLoaded},
                          {1449, "ﾚｲﾔの設定(&L)...", true},
                          {1368, "ﾚｲﾔ名属性(&S)...", true},
                          {2, "閉じる", true}};
  for (const Btn& b : kButtons) {
    auto* w = new QPushButton(QString::fromUtf8(b.text), this);
    w->setObjectName(QString::number(b.id));
    w->setEnabled(b.enabled);
    w->setAutoDefault(false);
    const int id = b.id;
    connect(w, &QPushButton::clicked, this, [this, id] { OnButton(id); });
    top->addWidget(w);
  }
}

void CLayerAllDlg::OnButton(int id) {
  // The caller reads Result() rather than the accept or reject code, so the two settings buttons
  // can close with reject and still report their command. Escape leaves result_ at its initial 0.
  switch (id) {
    case 1278:
      result_ = colorMode_;
      accept();
      break;
    case 1448:
      result_ = 3;
      accept();
      break;
    case 1449:
      result_ = 32796;
      reject();
      break;
    case 1368:
      result_ = 33402;
      reject();
      break;
    default:
      result_ = 0;
      reject();
  }
}

// ---------------------------------------------------------------------------
// 670 "レイヤ名の属性"

CAddLayerNameDlg::CAddLayerNameDlg(const LayerNameAttrEdit& e, const QStringList& names,
                                   QWidget* parent)
    : CBaseDialog(670, parent), e_(e) {
  setWindowTitle(QStringLiteral("レイヤ名の属性"));
  auto* top = new QVBoxLayout(this);
  auto* form = new QGridLayout;
  name_ = new QComboBox(this);
  name_->setEditable(true);
  // An editable combo completes typed text by default; with the completer removed, a new name or
  // pattern stays exactly as typed.
  name_->setCompleter(nullptr);
  name_->setObjectName(QStringLiteral("1542"));
  name_->addItems(names);
  // Must follow addItems: filling an empty combo selects its first item and would replace the name
  // being edited.
  name_->setEditText(U(e.name));
  auto* nameLabel = new QLabel(QStringLiteral("ﾚｲﾔ名(&N):"), this);
  nameLabel->setBuddy(name_);
  form->addWidget(nameLabel, 0, 0);
  form->addWidget(name_, 0, 1);
  colour_ = MakeAttrColorButton(this, 1278, e.colour);
  connect(colour_, &QPushButton::clicked, this,
          [this] { OnColorButton(static_cast<AttrColorButton*>(colour_)->lastInStrip); });
  form->addWidget(new QLabel(QStringLiteral("図形の色:"), this), 1, 0);
  form->addWidget(colour_, 1, 1);
  lineType_ = new QComboBox(this);
  lineType_->setObjectName(QStringLiteral("1229"));
  for (int t = 0; t < ATTR_LINE_TYPES; ++t) lineType_->addItem(U(AttrLineTypeName(t)));
  lineType_->addItem(QStringLiteral("×"));
  // Line types outside 0 to 15 select index 15, the no-change item: -1 becomes 15, and 3 stays 3.
  lineType_->setCurrentIndex(e.lineType < 0 || e.lineType > 15 ? 15 : e.lineType);
  auto* ltLabel = new QLabel(QStringLiteral("線の種類(&T):"), this);
  ltLabel->setBuddy(lineType_);
  form->addWidget(ltLabel, 2, 0);
  form->addWidget(lineType_, 2, 1);
  width_ = new QComboBox(this);
  width_->setObjectName(QStringLiteral("1218"));
  for (int p = 0; p <= ATTR_WIDTH_POS_NONE; ++p) width_->addItem(WidthPosText(p));
  // An invalid position leaves the combo with no selection instead of choosing the cross. A new
  // entry starts this way with -1, and Take returns -1 again if nothing is picked.
  width_->setCurrentIndex(e.widthPos < 0 || e.widthPos > ATTR_WIDTH_POS_NONE ? -1 : e.widthPos);
  auto* wLabel = new QLabel(QStringLiteral("線の太さ(&W):"), this);
  wLabel->setBuddy(width_);
  form->addWidget(wLabel, 3, 0);
  form->addWidget(width_, 3, 1);
  top->addLayout(form);
  top->addWidget(new QLabel(QStringLiteral("? は任意の半角文字"), this));
  top->addWidget(OkCancel(this));
}

void CAddLayerNameDlg::OnColorButton(bool noColour) {
  int index = e_.colour;
  if (noColour) index = -1;
  else if (!(pickColor ? pickColor(index) : PickFromPalette(this, index))) return;
  // The colour is stored at once, since the button is not read again; Take collects just the name,
  // line type and width.
  e_.colour = index;
  colour_->SetColorIndex(index);
}

void CAddLayerNameDlg::Take() {
  e_.name = C(name_->currentText());
  e_.lineType = lineType_->currentIndex();
  e_.widthPos = width_->currentIndex();
}

void CAddLayerNameDlg::accept() {
  // The controls are copied into e_ before the check, so e_ holds the entered values even when OK
  // is refused. Code 1 sends the focus to the name, any other refusal to the colour button.
  Take();
  const int r = CheckLayerNameAttrEdit(e_);
  if (r != 0) {
    RefuseBeep();
    if (r == 1) name_->setFocus();
    else colour_->setFocus();
    return;
  }
  CBaseDialog::accept();
}

// ---------------------------------------------------------------------------
// 669 "レイヤ名属性の設定"

CLayerNameAttrDlg::CLayerNameAttrDlg(LayerNameAttrList& list, const QStringList& layerNames,
                                     QWidget* parent)
    : CBaseDialog(669, parent), lna_(list), names_(layerNames), model_(list) {
  setWindowTitle(QStringLiteral("レイヤ名属性の設定"));
  // The model's question is forwarded to the dialog's own hook, which is looked up when the
  // question arises. A hook set after construction therefore still takes effect.
  model_.askReplace = [this] {
    if (askReplace) return askReplace();
    return QMessageBox::question(this, windowTitle(),
                                 QStringLiteral("既に同じレイヤ名があります。置換えますか？ ")) ==
           QMessageBox::Yes;
  };
  auto* top = new QVBoxLayout(this);
  auto* head = new QHBoxLayout;
  auto* listLabel = new QLabel(QStringLiteral("一覧(&L):"), this);
  head->addWidget(listLabel, 1);
  struct Btn {
    int id;
    const char* tip;
  };
  static const Btn kEdit[] = {
      {1348, "追加"}, {1249, "編集"}, {1250, "削除"}, {1349, "上に移動"}, {1350, "下に移動"}};
  static const Btn kFile[] = {{1248, "新規"}, {1285, "開く"}, {1286, "保存"}};
  auto makeButton = [this](const Btn& b) {
    auto* w = new QPushButton(QString::fromUtf8(b.tip), this);
    w->setObjectName(QString::number(b.id));
    w->setToolTip(QString::fromUtf8(b.tip));
    w->setAutoDefault(false);
    const int id = b.id;
    connect(w, &QPushButton::clicked, this, [this, id] { OnButton(id); });
    return w;
  };
  // The order of kEdit fixes the indexes used elsewhere: edit_[1] edits, edit_[2] deletes,
  // edit_[3] moves up and edit_[4] moves down.
  for (std::size_t i = 0; i < 5; ++i) head->addWidget(edit_[i] = makeButton(kEdit[i]));
  top->addLayout(head);
  list_ = new CListCtrlEx(this);
  list_->setObjectName(QStringLiteral("1243"));
  list_->setColumnCount(4);
  list_->setHeaderLabels({QStringLiteral("レイヤ名"), QStringLiteral("色"), QStringLiteral("線種"),
                          QStringLiteral("太さ")});
  list_->m_nColorColumn = 1;
  listLabel->setBuddy(list_);
  list_->setRootIsDecorated(false);
  list_->setMinimumSize(420, 240);
  // The name column gets what the others leave of the 420 pixel minimum: 420 - 26 - 86 - 44 - 20 =
  // 244, with 20 pixels kept free.
  list_->header()->resizeSection(0, 420 - 26 - 86 - 44 - 20);
  list_->header()->resizeSection(1, 26);
  list_->header()->resizeSection(2, 86);
  list_->header()->resizeSection(3, 44);
  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] {
    const int row = list_->currentIndex().row();
    // Without a current row the model keeps its last selection, so a row of -1 never reaches the
    // entry indexes.
    if (row >= 0) model_.selected = row;
    edit_[3]->setEnabled(model_.CanMoveUp());
    edit_[4]->setEnabled(model_.CanMoveDown());
  });
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { OnButton(1249); });
  top->addWidget(list_, 1);
  path_ = new QLabel(this);
  path_->setObjectName(QStringLiteral("1484"));
  top->addWidget(path_);
  auto* files = new QHBoxLayout;
  for (const Btn& b : kFile) {
    files->addWidget(makeButton(b));
    if (b.id == 1285) {
      // The drop-down of recent ".lna" files (menu 288).
      auto* arrow = new QToolButton(this);
      arrow->setObjectName(QStringLiteral("288"));
      arrow->setArrowType(Qt::DownArrow);
      arrow->setPopupMode(QToolButton::InstantPopup);
      arrow->setMenu(AttrRecentMenu(
          this, [this] { return recentFiles ? recentFiles() : QStringList(); },
          [this](const QString& file) { OpenRecent(file); }));
      files->addWidget(arrow);
    }
  }
  files->addStretch(1);
  auto* close = new QPushButton(QStringLiteral("閉じる"), this);
  close->setObjectName(QStringLiteral("1"));
  connect(close, &QPushButton::clicked, this, &CLayerNameAttrDlg::accept);
  files->addWidget(close);
  top->addLayout(files);
  // Start on the first row with a clean state, so that closing at once neither saves nor asks.
  model_.selected = 0;
  model_.modified = false;
  Fill();
}

void CLayerNameAttrDlg::Fill() {
  // Clearing and reselecting would otherwise fire the selection handler and alter model_.selected
  // in the middle of the rebuild. Because the handler is silenced, the move buttons are updated by
  // hand at the end.
  QSignalBlocker block(list_);
  list_->clear();
  for (const LayerNameAttr& a : lna_.entries) {
    auto* item = new QTreeWidgetItem(list_);
    item->setText(0, U(a.pattern));
    // The cell holds the table's colour value as a decimal number, not the index; the mask keeps
    // the lookup within 0 to 255. A negative colour leaves the cell empty, as a negative line type
    // or a width of 0 or less does in its column.
    item->setText(1, a.colour >= 0
                         ? QString::number(g_ColorTable[static_cast<std::size_t>(a.colour & 0xFF)])
                         : QString());
    item->setText(2, a.lineType >= 0 ? U(AttrLineTypeName(a.lineType)) : QString());
    item->setText(3, a.width > 0 ? U(WidthText(a.width)) : QString());
  }
  // Brings the selection back into range after the list shrinks. With three rows left and selected
  // at 3 it becomes 2; with none left it passes through -1 to 0, and no item is selected.
  const int n = lna_.Size();
  if (model_.selected >= n) model_.selected = n - 1;
  if (model_.selected < 0) model_.selected = 0;
  if (n > 0) list_->setCurrentItem(list_->topLevelItem(model_.selected));
  path_->setText(U(lna_.path));
  edit_[1]->setEnabled(n > 0);
  edit_[2]->setEnabled(n > 0);
  edit_[3]->setEnabled(model_.CanMoveUp());
  edit_[4]->setEnabled(model_.CanMoveDown());
}

bool CLayerNameAttrDlg::WriteTo(const QString& file) {
  std::string error;
  const std::string path = file.toStdString();
  // The path, the modified flag and the recent files change only after a successful write, so
  // after a failure the list still counts as modified.
  if (!lna_.Write(std::filesystem::path(path), &error)) {
    Message(showMessage, this, QString::fromStdString(error));
    return false;
  }
  lna_.path = C(file);
  model_.modified = false;
  if (addRecent) addRecent(file);
  Fill();
  return true;
}

bool CLayerNameAttrDlg::ReadFile(const QString& file) {
  std::string error;
  // A successful read makes the file the list's own and resets the selection and modified flag.
  // The view is not rebuilt here, so callers run Fill after true.
  if (!lna_.Read(std::filesystem::path(file.toStdString()), &error)) {
    Message(showMessage, this, QString::fromStdString(error));
    return false;
  }
  lna_.path = C(file);
  model_.selected = 0;
  model_.modified = false;
  if (addRecent) addRecent(file);
  return true;
}

void CLayerNameAttrDlg::OpenRecent(const QString& file) {
  // Unsaved edits are dealt with first because reading replaces the entries of the shared list.
  if (!SaveIfModified()) return;
  if (ReadFile(file)) Fill();
}

bool CLayerNameAttrDlg::SaveIfModified() {
  // An unmodified list passes at once, and one that has a path is written back to it without a
  // question. A list without a path asks: No passes and leaves the edits unsaved, Cancel or an
  // empty file name returns false. A failed write also returns false, so new, open and close stop
  // there.
  if (!model_.modified) return true;
  if (!lna_.path.empty()) return WriteTo(U(lna_.path));
  const int r = askSaveAs ? askSaveAs()
                          : QMessageBox::question(
                                this, windowTitle(), QStringLiteral("名前を付けて保存しますか？"),
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  if (r == QMessageBox::Cancel) return false;
  if (r == QMessageBox::No) return true;
  const QString file = saveFileName
                           ? saveFileName()
                           : QFileDialog::getSaveFileName(this, QString(), QString(), kLnaFilter);
  if (file.isEmpty()) return false;
  return WriteTo(file);
}

void CLayerNameAttrDlg::OnButton(int id) {
  // Runs the entry dialog on e and reports whether it was confirmed; e is replaced only on OK, so
  // a cancel leaves the list untouched.
  auto runEntry = [this](LayerNameAttrEdit& e) {
    if (runEntryDialog) return runEntryDialog(e);
    CAddLayerNameDlg dlg(e, names_, this);
    if (dlg.DoModal() != QDialog::Accepted) return false;
    e = dlg.Edit();
    return true;
  };
  // Cases that break reach the Fill at the end; those that return either changed nothing to show
  // or, like saving, have already rebuilt the view.
  switch (id) {
    case 1348: {
      LayerNameAttrEdit e;
      e.colour = 3;
      e.lineType = 0;
      e.widthPos = -1;
      if (runEntry(e)) model_.Add(e);
      break;
    }
    case 1249: {
      if (!model_.CanEdit()) return;
      const LayerNameAttr& a = lna_.entries[static_cast<std::size_t>(model_.selected)];
      // The entry is copied into a separate edit record, and the list changes only through
      // model_.Edit after OK.
      LayerNameAttrEdit e;
      e.name = a.pattern;
      e.colour = a.colour;
      // Stored attributes use negative values for no change, while the dialog uses list positions.
      // A line type of -1 becomes 15, and a negative width becomes ATTR_WIDTH_POS_NONE.
      e.lineType = a.lineType < 0 ? 15 : a.lineType;
      e.widthPos = a.width < 0 ? ATTR_WIDTH_POS_NONE : AttrWidthListPos(a.width);
      if (runEntry(e)) model_.Edit(e);
      break;
    }
    case 1250:
      model_.Delete();
      break;
    case 1349:
      model_.MoveUp();
      break;
    case 1350:
      model_.MoveDown();
      break;
    case 1248:
      // Saving must come before Clear, which empties the very list that would be written. The path
      // is cleared too, so the next save of edits asks for a name instead of overwriting the
      // former file.
      if (!SaveIfModified()) return;
      lna_.Clear();
      lna_.path.clear();
      model_.modified = false;
      model_.selected = 0;
      break;
    case 1285: {
      if (!SaveIfModified()) return;
      const QString file =
          openFileName ? openFileName()
                       : QFileDialog::getOpenFileName(this, QString(), U(lna_.path), kLnaFilter);
      if (file.isEmpty() || !ReadFile(file)) return;
      break;
    }
    case 1286: {
      const QString file =
          saveFileName ? saveFileName()
                       : QFileDialog::getSaveFileName(this, QString(), U(lna_.path), kLnaFilter);
      if (file.isEmpty()) return;
      WriteTo(file);
      return;
    }
    default:
      return;
  }
  Fill();
}

void CLayerNameAttrDlg::accept() {
  // If saving is cancelled or fails, the dialog stays open with the edits still in the list.
  if (!SaveIfModified()) return;
  model_.Close();
  CBaseDialog::accept();
}

void CLayerNameAttrDlg::reject() {
  // Unlike accept, this path does not call SaveIfModified, so it neither offers to save nor can be
  // held up by a failed write.
  model_.Cancel();
  CBaseDialog::reject();
}

// ---------------------------------------------------------------------------
// 638 "グループ名"

CGroupNameDlg::CGroupNameDlg(const QString& name, int groups, QWidget* parent)
    : CBaseDialog(638, parent) {
  setWindowTitle(QStringLiteral("グループ名"));
  auto* top = new QVBoxLayout(this);
  auto* count = new QLabel(QStringLiteral("%1 ｸﾞﾙｰﾌﾟ").arg(groups), this);
  count->setObjectName(QStringLiteral("1027"));
  top->addWidget(count);
  auto* row = new QHBoxLayout;
  edit_ = new QLineEdit(name, this);
  edit_->setObjectName(QStringLiteral("1393"));
  // The limit counts characters of the QString. A full-width character takes two bytes once C()
  // converts the name, so the CP932 text can be longer than 256 bytes.
  edit_->setMaxLength(256);
  auto* label = new QLabel(QStringLiteral("名称(&N):"), this);
  label->setBuddy(edit_);
  row->addWidget(label);
  row->addWidget(edit_, 1);
  top->addLayout(row);
  top->addWidget(OkCancel(this));
}

QString CGroupNameDlg::Name() const { return edit_->text(); }

// ---------------------------------------------------------------------------
// Installation

QStringList DocumentLayerNames(const CDrawDoc& doc) {
  QStringList out;
  // One set serves short and long names, so a long name equal to a short one already listed is not
  // repeated. Names are compared as CP932 bytes and converted just for the output.
  std::set<std::string> seen;
  for (int layer = DOC_LAYERS - 1; layer >= 0; --layer) {
    const CDraftLayer& l = doc.m_Layers[layer];
    // The length is bounded by LAYER_NAME_MAX, so a name that fills its field without a
    // terminating null is still read correctly.
    const std::string shortName(l.name, strnlen(l.name, LAYER_NAME_MAX));
    if (!shortName.empty() && seen.insert(shortName).second) out << U(shortName);
    if (l.longName && !l.longName.empty()) {
      const std::string longName(l.longName.view());
      if (seen.insert(longName).second) out << U(longName);
    }
  }
  return out;
}

namespace {

// A dialog's recent-file hooks over a keyed list of the program's recent
// lists (none without them).
template <class Dlg>
void AttrDlgConnectRecentList(Dlg& dlg, RecentLists* recent, int key) {
  // Without recent lists both hooks stay unset, and the drop-down then shows its disabled
  // placeholder. The hooks keep the bare pointer, so the lists must outlive the dialog.
  if (!recent) return;
  dlg.recentFiles = [recent, key] { return AttrRecentFiles(recent, key); };
  dlg.addRecent = [recent, key](const QString& file) { AttrAddRecentFile(recent, key, file); };
}

}  // namespace

void InstallAttributeDialogs(AttributeEngine& attrs, const AttrDialogHost& host, QWidget* parent) {
  // The callbacks copy host but keep its raw pointers and parent, so those objects must stay valid
  // for as long as the engine may call them.
  cw::Profile* profile = host.profile;
  attrs.loadColorWidthRows = [profile](std::array<ColorWidthRow, 16>& rows) {
    for (int i = 0; i < 16; ++i) {
      // Each row starts from its built-in default and the profile text is parsed over it, so
      // without a profile the defaults stand. Keys count in decimal, Color_Wide#0 to
      // Color_Wide#15, although the dialog labels its rows 0 to F.
      ColorWidthRow r = ColorWidthProfileDefault(i);
      if (profile) {
        const std::string key = "Color_Wide#" + std::to_string(i);
        ParseColorWidthProfileText(profile->GetString("Displays", key), r);
      }
      rows[static_cast<std::size_t>(i)] = r;
    }
  };
  attrs.saveColorWidthRows = [profile](const std::array<ColorWidthRow, 16>& rows) {
    if (!profile) return;
    for (int i = 0; i < 16; ++i)
      profile->WriteString("Displays", "Color_Wide#" + std::to_string(i),
                           ColorWidthProfileText(rows[static_cast<std::size_t>(i)]));
  };
  attrs.runColorWidthDialog = [host, parent](std::array<ColorWidthRow, 16>& rows) {
    // The engine's rows are converted to the dialog's list positions here and converted back after
    // OK. After a cancel rows is left as it was, and false tells the engine so.
    CColorDlg dlg(ColorWidthRowsForDialog(rows),
                  host.basicIndexes ? host.basicIndexes() : kStandardColorIndexes,
                  host.standardWidth ? host.standardWidth() : 1, parent);
    AttrDlgConnectRecentList(dlg, host.recent, 289);
    if (dlg.DoModal() != QDialog::Accepted) return false;
    rows = ColorWidthRowsFromDialog(dlg.Rows());
    return true;
  };
  attrs.runGroupNameDialog = [parent](std::string& name, int groups) {
    CGroupNameDlg dlg(U(name), groups, parent);
    if (dlg.DoModal() != QDialog::Accepted) return false;
    name = C(dlg.Name());
    return true;
  };
  attrs.runLayerAttrDialog = [host, parent](int colorMode) {
    // Each turn builds a new dialog, so the file name and the in-force state are read again after
    // a settings command has run.
    for (;;) {
      const LayerNameAttrList* lna = host.layerNameAttrs;
      CLayerAllDlg dlg(U(lna ? lna->path : std::string()), colorMode, lna && lna->countInForce > 0,
                       parent);
      if (host.runLayerAllDlg) host.runLayerAllDlg(dlg);
      else dlg.DoModal();
      const int r = dlg.Result();
      // Results 1 to 3 end the loop and go to the engine, and anything else but the two commands
      // gives 0. For example, 32796 runs the layer settings through sendCommand; if they change
      // the mode from 0 to 1, the dialog returns with its colour button enabled.
      if (r != 32796 && r != 33402) return r >= 1 && r <= 3 ? r : 0;
      // The layer or layer-name settings, then the dialog again with the
      // mode they may have changed.
      if (!host.sendCommand) {
        // With no way to run the command now, it is handed to openDialog and 0 is returned, so no
        // attributes are applied this time.
        if (host.openDialog) host.openDialog(r);
        return 0;
      }
      host.sendCommand(r);
      if (host.colorMode) colorMode = host.colorMode();
    }
  };
}

bool RunLayerNameAttrDialog(CDrawDoc& doc, LayerNameAttrList& list, RecentLists* recent,
                            QWidget* parent) {
  // The dialog edits list itself, so a false result does not mean the list is unchanged: a file
  // opened before Escape has already replaced the entries.
  CLayerNameAttrDlg dlg(list, DocumentLayerNames(doc), parent);
  AttrDlgConnectRecentList(dlg, recent, 288);
  return dlg.DoModal() == QDialog::Accepted;
}

}  // namespace tv
