/*
 * Draws a keypad calculator and turns button clicks and key presses into numeric command ids that
 * pass through one dispatcher, Command. Command changes the CalcEngine member, which holds the
 * calculation, and Redraw then copies the engine's texts to the display. OK first hands the result
 * out through CalcResultOut and then calls endOwner, the callback by which the page asks its host
 * to close. The dialog at the end hosts the small page and supplies that callback. The
 * calculator-only flag is kept outside the page, so a page built later starts with the same
 * setting.
 */
#include "cad/shell/dialogs/calculator_dlg.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "cad/engine/number_input.h"
#include "cad/shell/dialogs/calculator_display.h"
#include "platform/cp932.h"

namespace tv {

namespace {

// The engine's strings are CP932 bytes while QString::fromStdString reads UTF-8, so they are
// converted first.
QString FromCp932(const std::string& s) { return QString::fromStdString(cw::Cp932ToUtf8(s)); }

// Bold Arial grow pixels taller than the page's font.
QFont KeyFont(const QFont& base, int grow) {
  QFont f(QStringLiteral("Arial"));
  f.setBold(true);
  // QFont::pixelSize is -1 for a font set in points, so the metrics' height stands in for it. A 12
  // pixel base with grow 7 gives 19.
  const int h = base.pixelSize() > 0 ? base.pixelSize() : QFontMetrics(base).height();
  // Qt rejects a pixel size of zero or less; the floor of 6 keeps it valid whatever grow is.
  f.setPixelSize(std::max(6, h + grow));
  return f;
}

// The recall menu 236 "CAL".
struct RecallItem {
  int id;
  const char* text;
};
// The ids must stay consecutive from 1027, because Command hands the engine id - 1027: 1029
// becomes KeyRecall(2). QMenu draws the text after a tab in its shortcut column; the arrow keys
// themselves are handled in keyPressEvent.
constexpr RecallItem kRecallMenu[] = {
    {1027, "前回値(&B)\t←"},  {1028, ",前回値(&F)\t→"},     {1029, "距離測定値(&L)"},
    {1030, "角度測定値(&A)"}, {1031, "グリッド間隔値(&X)"}, {1032, "グリッド間隔値(&Y)"},
};

}  // namespace

CCalucBasePage::CCalucBasePage(bool small, QWidget* parent) : QWidget(parent), small_(small) {
  setObjectName(small ? QStringLiteral("617") : QStringLiteral("441"));
  setWindowTitle(QStringLiteral("電卓"));
  // The page takes the focus and its buttons refuse it, so key presses still arrive at
  // keyPressEvent after a button has been clicked.
  setFocusPolicy(Qt::StrongFocus);
  auto* outer = new QVBoxLayout(this);
  display_ = new CCalcDisplay(this);
  display_->setMinimumSize(small ? 200 : 260, small ? 36 : 44);
  outer->addWidget(display_);

  // Tool bar: the one button "電卓のみ".
  calcOnly_ = new QToolButton(this);
  calcOnly_->setObjectName(QStringLiteral("1265"));
  calcOnly_->setText(QStringLiteral("電卓のみ"));
  calcOnly_->setToolTip(QStringLiteral("電卓のみ"));
  calcOnly_->setCheckable(true);
  calcOnly_->setChecked(g_CalcOnly != 0);
  calcOnly_->setFocusPolicy(Qt::NoFocus);
  // Qt emits clicked for a user's click but not for setChecked, so setting the state above or in
  // ToggleCalcOnly does not start another toggle.
  connect(calcOnly_, &QToolButton::clicked, this, [this] { ToggleCalcOnly(); });
  outer->addWidget(calcOnly_, 0, Qt::AlignLeft);

  auto* grid = new QGridLayout;
  grid->setSpacing(3);
  outer->addLayout(grid);
  struct Key {
    int id;
    const char* text;
    int row, col;
  };
  const Key keys[] = {
      {1016, "CM", 0, 0},  {1015, "RM", 0, 1}, {1014, "M-", 0, 2},   {1013, "M+", 0, 3},
      {1017, "CE", 0, 4},  {1020, "C", 0, 5},  {1007, "7", 1, 0},    {1008, "8", 1, 1},
      {1009, "9", 1, 2},   {1011, "/", 1, 3},  {1018, "root", 1, 4}, {1024, "BS", 1, 5},
      {1004, "4", 2, 0},   {1005, "5", 2, 1},  {1006, "6", 2, 2},    {1010, "X", 2, 3},
      {1019, "+/-", 2, 4}, {1025, ",", 2, 5},  {1001, "1", 3, 0},    {1002, "2", 3, 1},
      {1003, "3", 3, 2},   {1023, "-", 3, 3},  {1657, ">", 3, 5},    {1000, "0", 4, 0},
      {1281, "00", 4, 1},  {1021, ".", 4, 2},  {1022, "+", 4, 3},    {1012, "=", 3, 4},
      {1026, "OK", 4, 4},
  };
  const QFont base = font();
  for (const Key& k : keys) {
    QString text = QString::fromUtf8(k.text);
    // The small page labels this key with the full-width comma; Command has to put back the same
    // text when pair mode ends.
    if (k.id == 1025 && small_) text = QStringLiteral("，");
    QPushButton* b = AddKey(k.id, text);
    // "=" takes one cell; OK covers columns 4 and 5 of the last row.
    if (k.id == 1012) grid->addWidget(b, k.row, k.col, 1, 1);
    else if (k.id == 1026) grid->addWidget(b, k.row, k.col, 1, 2);
    else grid->addWidget(b, k.row, k.col);
    // "00" and "." count as digits here and get the larger digit font. On the small page the other
    // keys keep the inherited font.
    const bool digit = (k.id >= 1000 && k.id <= 1009) || k.id == 1281 || k.id == 1021;
    if (digit) b->setFont(KeyFont(base, small_ ? 3 : 7));
    else if (!small_ && k.id != 1657 && k.id != 1020 && k.id != 1026) b->setFont(KeyFont(base, 2));
    if (k.id == 1025) pairKey_ = b;
  }
  // The hidden edit the "M+" key copies to the clipboard through.
  copyEdit_ = new QLineEdit(this);
  copyEdit_->setObjectName(QStringLiteral("1289"));
  copyEdit_->hide();
  Redraw();
}

QPushButton* CCalucBasePage::AddKey(int id, const QString& text) {
  auto* b = new QPushButton(text, this);
  // ShowRecallMenu finds the ">" key by this name, so it must stay the plain decimal id.
  b->setObjectName(QString::number(id));
  b->setFocusPolicy(Qt::NoFocus);
  b->setAutoDefault(false);
  b->setMinimumSize(small_ ? 34 : 44, small_ ? 26 : 32);
  // The id is captured by value because the connection outlives this call.
  connect(b, &QPushButton::clicked, this, [this, id] { Command(id); });
  return b;
}

// Cases that break fall through to the Redraw at the end; those that open a menu or end the window
// return before it. An unknown id returns false and changes nothing. Digits map by offset: 1007
// gives '7'.
bool CCalucBasePage::Command(int id) {
  if (id >= 1000 && id <= 1009) calc_.KeyDigit(static_cast<char>('0' + id - 1000));
  else if (id >= 1027 && id <= 1032) calc_.KeyRecall(id - 1027);
  else switch (id) {
      case 1021:
        calc_.KeyDigit('.');
        break;
      case 1281:
        calc_.KeyDoubleZero();
        break;
      case 1022:
        calc_.KeyOperator('+');
        break;
      case 1023:
        calc_.KeyOperator('-');
        break;
      case 1010:
        calc_.KeyOperator('*');
        break;
      case 1011:
        calc_.KeyOperator('/');
        break;
      case 1012:
        calc_.KeyOperator('=');
        break;
      case 1018:
        calc_.KeyRoot();
        break;
      case 1013:
        calc_.KeyMemory('+');
        // Read after KeyMemory, so the clipboard gets what the engine shows once the memory step
        // is done.
        copyEdit_->setText(FromCp932(calc_.DisplayText()));
        // QLineEdit::copy takes only the selected text, so all of it is selected first.
        copyEdit_->selectAll();
        copyEdit_->copy();
        break;
      case 1014:
        calc_.KeyMemory('-');
        break;
      case 1015:
        calc_.KeyMemoryRecall();
        break;
      case 1016:
        calc_.KeyMemoryClear();
        break;
      case 1017:
        calc_.KeyClearEntry();
        break;
      case 1020:
        calc_.KeyClear();
        break;
      case 1019:
        calc_.KeySign();
        break;
      case 1024:
        calc_.KeyBackspace();
        break;
      case 1025:
        calc_.KeyPair();
        // The caption follows the mode the engine reports after the key: "CC" in pair mode,
        // otherwise the page's own comma.
        if (pairKey_)
          pairKey_->setText(calc_.PairMode() ? QStringLiteral("CC")
                            : small_         ? QStringLiteral("，")
                                             : QStringLiteral(","));
        break;
      case 1657:
        // No redraw is needed here: a chosen entry comes back through Command, which redraws by
        // itself.
        ShowRecallMenu();
        return true;
      case 1265:
        ToggleCalcOnly();
        return true;
      case 1026:
        // The result must be out before endOwner lets the host close and its caller carry on.
        OnKillActive();
        if (endOwner) endOwner(1);
        return true;
      case 2:
        if (endOwner) endOwner(2);
        return true;
      default:
        return false;
    }
  Redraw();
  return true;
}

void CCalucBasePage::Redraw() {
  display_->Show(FromCp932(calc_.DisplayText()), calc_.PairMode(), FromCp932(calc_.PairPrefix()),
                 calc_.MemoryMark());
}

bool CCalucBasePage::OnKillActive() {
  CalcResultOut(calc_, g_LengthUnit);
  return true;
}

void CCalucBasePage::ShowRecallMenu() {
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("236"));
  for (const RecallItem& item : kRecallMenu) {
    QAction* a = menu.addAction(QString::fromUtf8(item.text));
    const int id = item.id;
    connect(a, &QAction::triggered, this, [this, id] { Command(id); });
  }
  // The menu opens at the top right corner of the ">" key, or at the mouse pointer if the key is
  // not found.
  QWidget* b = findChild<QWidget*>(QStringLiteral("1657"));
  menu.exec(b ? b->mapToGlobal(QPoint(b->width(), 0)) : QCursor::pos());
}

void CCalucBasePage::ToggleCalcOnly() {
  // Switching on also sets g_CalcPageLast to 1; switching off leaves that value alone. Either way
  // the host is asked to end with 2, and this method hands out no result.
  g_CalcOnly = g_CalcOnly ? 0 : 1;
  if (g_CalcOnly) g_CalcPageLast = 1;
  calcOnly_->setChecked(g_CalcOnly != 0);
  if (endOwner) endOwner(2);
}

void CCalucBasePage::keyPressEvent(QKeyEvent* e) {
  const Qt::KeyboardModifiers m = e->modifiers();
  const bool alt = m & Qt::AltModifier;
  const bool ctrl = m & Qt::ControlModifier;
  // 0 stands for "not a calculator key", which works because no id assigned below is 0.
  int id = 0;
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Plain Enter is "=" and is consumed here, so it does not reach a dialog's default button;
      // Ctrl+Enter is OK.
      id = ctrl ? 1026 : 1012;
      break;
    case Qt::Key_Equal:
      id = 1012;
      break;
    case Qt::Key_Plus:
      id = alt ? 1013 : 1022;
      break;
    case Qt::Key_Minus:
      id = alt ? 1014 : 1023;
      break;
    case Qt::Key_Asterisk:
      id = 1010;
      break;
    case Qt::Key_Slash:
      id = 1011;
      break;
    case Qt::Key_Period:
      id = 1021;
      break;
    case Qt::Key_T:
      id = 1018;
      break;
    case Qt::Key_R:
      id = 1015;
      break;
    case Qt::Key_M:
      id = 1016;
      break;
    case Qt::Key_E:
      id = 1017;
      break;
    case Qt::Key_C:
    case Qt::Key_Delete:
      id = 1020;
      break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      id = 1019;
      break;
    case Qt::Key_Backspace:
      id = 1024;
      break;
    case Qt::Key_Comma:
    case Qt::Key_Insert:
      id = 1025;
      break;
    case Qt::Key_Left:
      id = 1027;
      break;
    case Qt::Key_Right:
      id = 1028;
      break;
    case Qt::Key_L:
      id = 1029;
      break;
    case Qt::Key_A:
      id = 1030;
      break;
    case Qt::Key_X:
      id = 1031;
      break;
    case Qt::Key_Y:
      id = 1032;
      break;
    default:
      // Qt's digit key codes are consecutive, so Key_7 gives 1007.
      if (e->key() >= Qt::Key_0 && e->key() <= Qt::Key_9) id = 1000 + (e->key() - Qt::Key_0);
      break;
  }
  if (id == 0) {
    // Unhandled keys go on to the parent; that is how Escape reaches QDialog and cancels.
    QWidget::keyPressEvent(e);
    return;
  }
  e->accept();
  Command(id);
}

CCalucDlg::CCalucDlg(QWidget* parent) : CBaseDialog(618, parent) {
  setWindowTitle(QStringLiteral("数値キー"));
  auto* v = new QVBoxLayout(this);
  page_ = new CCalucMiniPage(this);
  v->addWidget(page_);
  auto* note = new QLabel(this);
  note->setObjectName(QStringLiteral("1263"));
  v->addWidget(note);
  auto* box = new QDialogButtonBox(this);
  QPushButton* ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("1"));
  QPushButton* cancel = box->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("2"));
  ok->setAutoDefault(false);
  cancel->setAutoDefault(false);
  ok->setFocusPolicy(Qt::NoFocus);
  cancel->setFocusPolicy(Qt::NoFocus);
  connect(box, &QDialogButtonBox::accepted, this, &CCalucDlg::accept);
  connect(box, &QDialogButtonBox::rejected, this, &CCalucDlg::reject);
  v->addWidget(box);
  page_->endOwner = [this](int r) {
    // The page has already run OnKillActive before asking for 1. Calling this class's accept
    // instead would hand the result out a second time.
    if (r == 1) QDialog::accept();
    else reject();
  };
  page_->setFocus();
}

// Serves the dialog's own OK button, which does not pass through the page's Command, so the result
// is handed out here.
void CCalucDlg::accept() {
  page_->OnKillActive();
  QDialog::accept();
}

int RunCalculatorDialog(QWidget* parent) {
  CCalucDlg dlg(parent);
  return dlg.DoModal() == QDialog::Accepted ? 1 : 2;
}

}  // namespace tv
