/*
 * Shows the text entry windows (one line, several lines, replacement text, search and replace)
 * over data objects that hold the text and decide what each command does. Widget events copy the
 * typed text into the data and call its handler, and the window is then refilled from the data; a
 * filling_ flag keeps that refill from being taken for typing. A window ends with an OK or cancel
 * id, and its caller reads the result from the data object. The one-line and multi-line windows
 * also remember their rectangles for the next opening. The rest finds and runs an outside text
 * editor, links the input method, and installs everything into the shared text entry environment.
 */
#include "cad/shell/dialogs/text_entry_dlgs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/cp932.h"

namespace tv {

namespace {

// Text in the data objects is CP932 and goes through Q and Sj. File paths are handled as UTF-8
// here and use the plain QString conversions instead, so the two must not be mixed.
QString Q(const std::string& cp932) { return QString::fromStdString(cw::Cp932ToUtf8(cp932)); }
std::string Sj(const QString& s) { return cw::Utf8ToCp932(s.toStdString()); }

// The remembered window rectangles (application memory).
QRect s_text1Rect;
QRect s_textnRect;

QPushButton* Button(const QString& text, int id, QWidget* parent) {
  auto* b = DlgControl(new QPushButton(text, parent), id);
  // Keeps Enter from pressing whichever button has the focus by default; a window that wants an
  // Enter button sets it as default itself.
  b->setAutoDefault(false);
  return b;
}

QAction* ToolAction(QToolBar* bar, const QString& text, int id) {
  QAction* a = bar->addAction(text);
  // The command id travels in the object name: the tool bar handlers read it back with toInt, and
  // Action() searches by it. Changing the name cuts the button off from its command.
  a->setObjectName(QString::number(id));
  a->setToolTip(text);
  return a;
}

QComboBox* HistoryCombo(const std::vector<std::string>& items, QWidget* parent, int id) {
  auto* c = DlgControl(new QComboBox(parent), id);
  c->setEditable(true);
  // The built-in completer would finish typed text from the history without being asked.
  c->setCompleter(nullptr);
  // Without this, Enter would add the typed text to the list.
  c->setInsertPolicy(QComboBox::NoInsert);
  c->setMinimumWidth(320);
  for (const std::string& s : items) c->addItem(Q(s));
  // The first item added to a combo box becomes the current one, so selection and edit text are
  // cleared. Callers put in their own text afterwards.
  c->setCurrentIndex(-1);
  c->setEditText(QString());
  return c;
}

void PlaceRemembered(QWidget* w, const QRect& r) {
  // A default QRect is invalid, so a window with nothing remembered yet keeps its normal place.
  if (r.isValid()) w->setGeometry(r);
}

// An entry window as it shows: active, with the keyboard in its text.  It
// asks for it itself, since it may open from a click in the view (the next
// text after one was placed), whose window still has the keyboard then;
// once it is on screen, since a window not yet shown cannot be activated.
//
// The window opens over the drawing, where the user goes on clicking: a
// click on its word list, check box or buttons does what it does there but
// leaves the keyboard in the text (Tab still reaches every control), so
// what is typed next is never lost to the list.
void TakeKeyboard(QWidget* window, QWidget* field) {
  // Takes away the click part of the focus policy but keeps Tab. StrongFocus is 11 and contains
  // the click bit 2, so such a widget becomes TabFocus, 1. The field, its inner widgets and
  // widgets that take no click focus are left alone.
  for (QWidget* w : window->findChildren<QWidget*>())
    if (w != field && !field->isAncestorOf(w) && (w->focusPolicy() & Qt::ClickFocus))
      w->setFocusPolicy(Qt::TabFocus);
  field->setFocus(Qt::ActiveWindowFocusReason);
  // Queued, so it runs when control is back in the event loop and the window is on screen. With
  // the window as context object, the call is dropped if the window is destroyed first.
  QMetaObject::invokeMethod(
      window,
      [window, field] {
        // The window may have been closed again before the queued call runs.
        if (!window->isVisible()) return;
        window->raise();
        window->activateWindow();
        field->setFocus(Qt::ActiveWindowFocusReason);
      },
      Qt::QueuedConnection);
}

}  // namespace

// ---- 439 ---------------------------------------------------------------------------------

CText1Window::CText1Window(CText1Dlg& data, QWidget* parent)
    : CBaseDialog(439, parent), data_(data) {
  setWindowTitle(QStringLiteral("文字"));
  auto* top = new QVBoxLayout(this);

  auto* row1 = new QHBoxLayout;
  auto* label = new QLabel(QStringLiteral("文字(&M):"), this);
  // The combo starts empty; FromData at the end of the constructor puts in the text.
  combo_ = HistoryCombo(data_.historyItems, this, 1000);
  label->setBuddy(combo_);
  row1->addWidget(label);
  row1->addWidget(combo_, 1);
  top->addLayout(row1);

  bar1_ = new QToolBar(this);
  bar1_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  ToolAction(bar1_, QStringLiteral("現在日時"), kIdcTextNow);
  ToolAction(bar1_, QStringLiteral("プロパティ"), kIdcTextProperty);
  ToolAction(bar1_, QStringLiteral("計算式(Ctrl+W)"), kIdcTextCalc);
  ToolAction(bar1_, QStringLiteral("リンク文字"), kIdcTextLink);
  ToolAction(bar1_, QStringLiteral("埋め込み文字"), kIdcTextEmbedded);
  ToolAction(bar1_, QStringLiteral("書体"), kIdcTextStyle);
  ToolAction(bar1_, QStringLiteral("特殊文字"), kIdcTextSpecial);
  ToolAction(bar1_, QStringLiteral("均等割付"), kIdcTextEqual);
  ToolAction(bar1_, QStringLiteral("均等縮小"), kIdcTextReduce);
  // All nine buttons stay in sight.
  bar1_->setMinimumWidth(bar1_->sizeHint().width());
  top->addWidget(bar1_);

  auto* row2 = new QHBoxLayout;
  wordCheck_ = DlgControl(new QCheckBox(QStringLiteral("単語一覧(&W)"), this), 1286);
  count_ = DlgControl(new QLabel(this), 1289);
  bar2_ = new QToolBar(this);
  bar2_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  QAction* openAction = ToolAction(bar2_, QStringLiteral("開く"), kIdcWordOpen);
  ToolAction(bar2_, QStringLiteral("単語登録"), kIdcWordAdd);
  ToolAction(bar2_, QStringLiteral("単語削除"), kIdcWordDelete);
  // The menu belongs on the tool button that the bar made for the action, which has to be asked
  // for.
  open_ = qobject_cast<QToolButton*>(bar2_->widgetForAction(openAction));
  if (open_) {
    auto* menu = new QMenu(open_);
    open_->setMenu(menu);
    // The button itself still triggers the open command, and its arrow shows the recent files.
    open_->setPopupMode(QToolButton::MenuButtonPopup);
    // The menu is rebuilt whenever it is about to show, so it follows changes to the recent files.
    // A missing hook counts as an empty list, shown as one disabled entry.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
      menu->clear();
      const std::vector<std::string> recent =
          TextEntry().recentWordFiles ? TextEntry().recentWordFiles() : std::vector<std::string>{};
      if (recent.empty()) menu->addAction(QStringLiteral("(なし)"))->setEnabled(false);
      for (const std::string& f : recent) {
        // The path is copied into the handler because the list it comes from ends with this
        // function.
        menu->addAction(QString::fromStdString(f), this, [this, f] {
          data_.OpenWordFile(f);
          FillWords();
          UpdateStates();
        });
      }
    });
  }
  row2->addWidget(wordCheck_);
  row2->addWidget(count_);
  row2->addStretch(1);
  row2->addWidget(bar2_);
  top->addLayout(row2);

  words_ = DlgControl(new QListWidget(this), 1284);
  words_->setMinimumHeight(160);
  // Mouse events of an item view arrive at its viewport, so the filter for right clicks has to sit
  // there.
  words_->viewport()->installEventFilter(this);
  top->addWidget(words_, 1);

  auto* buttons = new QHBoxLayout;
  auto* cont = Button(QStringLiteral("連続(&R)"), 1290, this);
  auto* multi = Button(QStringLiteral("複数行(&N)..."), 1291, this);
  auto* ok = Button(QStringLiteral("OK"), 1, this);
  // This is the button Enter presses, since the helper turned auto-default off for all of them.
  ok->setDefault(true);
  auto* cancel = Button(QStringLiteral("キャンセル"), 2, this);
  auto* finish = Button(QStringLiteral("終了(&X)"), 1292, this);
  cont->setVisible(data_.bShowOptionalButtons);
  multi->setVisible(data_.bShowOptionalButtons);
  buttons->addStretch(1);
  for (QPushButton* b : {cont, multi, ok, cancel, finish}) buttons->addWidget(b);
  top->addLayout(buttons);

  connect(ok, &QPushButton::clicked, this, [this] { EndWith(kTextIdOk); });
  connect(cancel, &QPushButton::clicked, this, [this] { EndWith(kTextIdCancel); });
  // The data's handler runs first and returns the result; EndWith then stores the text and closes.
  connect(cont, &QPushButton::clicked, this, [this] { EndWith(data_.OnContinuousButton()); });
  connect(multi, &QPushButton::clicked, this, [this] { EndWith(data_.OnMultiLineButton()); });
  connect(finish, &QPushButton::clicked, this, [this] { EndWith(data_.OnFinishButton()); });
  // Each edit reaches the data at once, so the commands below can work on data_.text without
  // reading the combo.
  connect(combo_, &QComboBox::editTextChanged, this, &CText1Window::OnComboEdited);

  connect(bar1_, &QToolBar::actionTriggered, this, [this](QAction* a) {
    const int id = a->objectName().toInt();
    if (id == kIdcTextNow) data_.OnNow();
    else if (id == kIdcTextCalc) data_.OnCalc();
    else if (data_.OnCodeButton(id)) {
      EndWith(kTextIdOk);
      return;
    }
    // The command may have changed data_.text, so the combo and the button states are renewed from
    // it.
    FromData();
  });
  connect(bar2_, &QToolBar::actionTriggered, this, [this](QAction* a) {
    const int id = a->objectName().toInt();
    if (id == kIdcWordOpen) {
      OnOpenWords();
    } else if (id == kIdcWordAdd) {
      data_.OnWordAdd();
      FillWords();
    } else if (id == kIdcWordDelete) {
      data_.OnWordDelete();
      FillWords();
    }
    UpdateStates();
  });
  connect(wordCheck_, &QCheckBox::toggled, this, [this](bool on) {
    // The constructor sets the box from the data, and that must not count as a click by the user.
    if (filling_) return;
    data_.OnWordListCheck(on);
    FillWords();
    UpdateStates();
  });
  connect(words_, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) {
    // The row serves as index into data_.words, which holds because FillWords adds the words in
    // the same order.
    data_.OnWordClick(words_->row(it));
    FromData();
  });
  connect(words_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* it) {
    data_.OnWordClick(words_->row(it));
    // Must come before EndWith, which takes the text from the combo and would otherwise lose the
    // word just added.
    FromData();
    EndWith(kTextIdOk);
  });
  // A separate action on the window makes Ctrl+W work wherever the focus is inside it.
  auto* calc = new QAction(this);
  calc->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
  calc->setShortcutContext(Qt::WindowShortcut);
  addAction(calc);
  connect(calc, &QAction::triggered, this, [this] {
    // This action is not disabled together with the tool bar button, so the condition is checked
    // here.
    if (!data_.IsCalcEnabled()) return;
    data_.OnCalc();
    FromData();
  });

  // Holds back the toggled handler while the box takes its first state.
  filling_ = true;
  wordCheck_->setChecked(data_.bWordListEnabled);
  filling_ = false;
  // The words come before FromData, because that call ends in UpdateStates, which scrolls to an
  // entry of the list.
  FillWords();
  FromData();
  PlaceRemembered(this, s_text1Rect);
}

QAction* CText1Window::Action(int idc) const {
  // Searches both bars by the id in the object name. An unknown id gives null, which the callers
  // have to check.
  for (QToolBar* b : {bar1_, bar2_})
    for (QAction* a : b->actions())
      if (a->objectName().toInt() == idc) return a;
  return nullptr;
}

void CText1Window::FromData() {
  // Without the flag, setEditText would come back through OnComboEdited as if the user had typed
  // the text.
  filling_ = true;
  combo_->setEditText(Q(data_.text));
  // With the whole text selected, the next key typed replaces it.
  if (combo_->lineEdit()) combo_->lineEdit()->selectAll();
  combo_->setFocus();
  filling_ = false;
  UpdateStates();
}

void CText1Window::FillWords() {
  words_->clear();
  for (const std::string& w : data_.words) words_->addItem(Q(w));
  // The words stay visible while the list is switched off, but cannot be clicked.
  words_->setEnabled(data_.bWordListEnabled);
  // A negative selection means none, and the list is then left without a current row.
  if (data_.wordSel >= 0) words_->setCurrentRow(data_.wordSel);
  count_->setText(Q(data_.WordCountLabel()));
}

void CText1Window::UpdateStates() {
  if (QAction* a = Action(kIdcTextCalc)) a->setEnabled(data_.IsCalcEnabled());
  if (QAction* a = Action(kIdcWordAdd)) a->setEnabled(data_.IsWordAddEnabled());
  if (QAction* a = Action(kIdcWordDelete)) a->setEnabled(data_.IsWordDeleteEnabled());
  count_->setText(Q(data_.WordCountLabel()));
  if (data_.bWordListEnabled) {
    // Brings the word that the data finds nearest into view without selecting it. The item is
    // checked as well, since the list widget may hold fewer rows than the data has words.
    const int n = data_.NearestWord();
    if (n >= 0 && words_->item(n)) words_->scrollToItem(words_->item(n));
  }
}

void CText1Window::OnComboEdited(const QString& t) {
  if (filling_) return;
  // The data must have the new text before OnTextChanged, and the states are renewed after it, as
  // they depend on both.
  data_.text = Sj(t);
  data_.OnTextChanged();
  UpdateStates();
}

void CText1Window::OnOpenWords() {
  QString path;
  // A set chooseWordFile replaces the file dialog; from either one, an empty path means cancelled.
  // The button states are renewed by the tool bar handler that calls this method.
  if (chooseWordFile) {
    path = chooseWordFile();
  } else {
    path = QFileDialog::getOpenFileName(
        this, QString(), QString::fromStdString(data_.Settings().wordFile),
        QStringLiteral("テキスト ファイル (*.txt);;すべてのファイル (*)"));
  }
  if (path.isEmpty()) return;
  data_.OpenWordFile(path.toStdString());
  FillWords();
}

void CText1Window::EndWith(int result) {
  // Stored for cancel as well as for OK, so the caller has to go by the result and not by a
  // changed text.
  data_.text = Sj(combo_->currentText());
  // A result other than OK, whatever a button handler returns, is reduced to cancel.
  done(result == kTextIdOk ? kTextIdOk : kTextIdCancel);
}

void CText1Window::closeEvent(QCloseEvent* e) {
  // The data learns of the close box before the base class handles the event, so it can tell this
  // ending from the cancel button.
  data_.OnCloseBox();
  CBaseDialog::closeEvent(e);
}

void CText1Window::showEvent(QShowEvent* e) {
  CBaseDialog::showEvent(e);
  // Runs after the base class has handled the event, when the child widgets exist and their focus
  // policies can be changed.
  TakeKeyboard(this, combo_);
}

void CText1Window::moveEvent(QMoveEvent* e) {
  CBaseDialog::moveEvent(e);
  // Moves before the window is visible come from its construction and would overwrite the
  // remembered place.
  if (!isVisible()) return;
  // geometry() leaves out the window frame, just as setGeometry() does, so the window does not
  // drift by the frame's width from one opening to the next.
  s_text1Rect = geometry();
  data_.OnMove();
}

bool CText1Window::eventFilter(QObject* o, QEvent* e) {
  // A right click on an entry selects it and appends it to the text.
  if (o == words_->viewport() && e->type() == QEvent::MouseButtonPress) {
    // The position is already in viewport coordinates, as itemAt expects. A right press is
    // consumed even on empty space, so the list never handles it, while other buttons pass
    // through.
    auto* me = static_cast<QMouseEvent*>(e);
    if (me->button() == Qt::RightButton) {
      if (QListWidgetItem* it = words_->itemAt(me->pos())) {
        words_->setCurrentItem(it);
        data_.OnWordRightClick(words_->row(it));
        FromData();
      }
      return true;
    }
  }
  return CBaseDialog::eventFilter(o, e);
}

// ---- 421 ---------------------------------------------------------------------------------

CTextnWindow::CTextnWindow(CTextnDlg& data, QWidget* parent)
    : CBaseDialog(421, parent), data_(data) {
  setWindowTitle(Q(data_.title));
  setSizeGripEnabled(true);
  auto* top = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  bar_ = new QToolBar(this);
  bar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  ToolAction(bar_, QStringLiteral("開く(Ctrl+O)"), kIdcTextnOpen);
  ToolAction(bar_, QStringLiteral("保存(Ctrl+S)"), kIdcTextnSave);
  ToolAction(bar_, QStringLiteral("エディタ(Ctrl+T)"), kIdcTextnEditor);
  left->addWidget(bar_);
  edit_ = DlgControl(new QPlainTextEdit(this), 1000);
  // Long lines scroll instead of wrapping, so a line on the screen is a line of the text.
  edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
  if (!data_.Settings().editorFontFace.empty()) {
    // Starts from the dialog's own font, so only the face changes and the size stays. An empty
    // setting keeps the editor's default font.
    QFont f = font();
    f.setFamily(QString::fromStdString(data_.Settings().editorFontFace));
    edit_->setFont(f);
  }
  // Key presses go to the edit itself and not to its viewport, so the filter is set here, where it
  // sees Ctrl keys before the editor acts on them.
  edit_->installEventFilter(this);
  left->addWidget(edit_, 1);
  top->addLayout(left, 1);
  auto* right = new QVBoxLayout;
  auto* ok = Button(QStringLiteral("OK"), 1, this);
  auto* cancel = Button(QStringLiteral("キャンセル"), 2, this);
  auto* finish = Button(QStringLiteral("終了(&X)"), 1292, this);
  right->addWidget(ok);
  right->addWidget(cancel);
  right->addWidget(finish);
  right->addStretch(1);
  top->addLayout(right);

  connect(ok, &QPushButton::clicked, this, [this] {
    // The editor separates lines by a line feed alone, the data by carriage return and line feed:
    // "a\nb" is stored as "a\r\nb". ToEdit does the reverse.
    data_.text = Sj(edit_->toPlainText().replace('\n', QStringLiteral("\r\n")));
    done(kTextIdOk);
  });
  // Copies nothing, but data_.text has followed every edit by then, so the caller must look at the
  // result before using the text.
  connect(cancel, &QPushButton::clicked, this, [this] { done(kTextIdCancel); });
  connect(finish, &QPushButton::clicked, this, [this] { done(data_.OnFinishButton()); });
  connect(bar_, &QToolBar::actionTriggered, this, [this](QAction* a) {
    const int id = a->objectName().toInt();
    if (id == kIdcTextnOpen) OnOpen();
    else if (id == kIdcTextnSave) OnSave();
    else if (id == kIdcTextnEditor) OnEditor();
  });
  // Keeps the data in step with the typing, so that whether saving is allowed is judged on the
  // current text.
  connect(edit_, &QPlainTextEdit::textChanged, this, [this] {
    if (filling_) return;
    data_.text = Sj(edit_->toPlainText().replace('\n', QStringLiteral("\r\n")));
    data_.OnTextChanged();
    if (QAction* s = Action(kIdcTextnSave)) s->setEnabled(data_.IsSaveEnabled());
  });
  ToEdit();
  resize(520, 300);
  // The minimum is the larger of the layout's wish and 520 by 300, taken separately for width and
  // height.
  setMinimumSize(sizeHint().expandedTo(QSize(520, 300)));
  // Comes last so that a remembered rectangle replaces the starting size set above.
  PlaceRemembered(this, s_textnRect);
}

QAction* CTextnWindow::Action(int idc) const {
  for (QAction* a : bar_->actions())
    if (a->objectName().toInt() == idc) return a;
  return nullptr;
}

void CTextnWindow::ToEdit() {
  // setPlainText sends textChanged, which would otherwise store the text again and report an edit
  // that the user did not make.
  filling_ = true;
  QString t = Q(data_.text);
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  edit_->setPlainText(t);
  filling_ = false;
  // The textChanged handler returned early while filling, so the save button has to be renewed
  // here.
  if (QAction* s = Action(kIdcTextnSave)) s->setEnabled(data_.IsSaveEnabled());
}

void CTextnWindow::OnOpen() {
  const QString path =
      chooseOpenFile
          ? chooseOpenFile()
          : QFileDialog::getOpenFileName(
                this, QString(), QString(),
                QStringLiteral(
                    "テキスト ファイル (*.txt);;CSVファイル (*.csv);;すべてのファイル (*)"));
  if (path.isEmpty()) return;
  // When the file cannot be opened, the editor keeps what it shows.
  if (data_.OpenFile(path.toStdString())) ToEdit();
}

void CTextnWindow::OnSave() {
  // Ctrl+S comes here through the event filter even while the save button is disabled.
  if (!data_.IsSaveEnabled()) return;
  const QString path = chooseSaveFile
                           ? chooseSaveFile()
                           : QFileDialog::getSaveFileName(
                                 this, QString(), QString(),
                                 QStringLiteral("テキスト ファイル (*.txt);;すべてのファイル (*)"));
  if (path.isEmpty()) return;
  // The error is shown only if a message hook is installed. The hook takes CP932, so the whole
  // message, path included, is converted.
  if (!data_.SaveFile(path.toStdString()) && TextEntry().message)
    TextEntry().message(cw::Utf8ToCp932("ファイルを保存できませんでした: " + path.toStdString()));
}

void CTextnWindow::OnEditor() {
  // Reloads only on a true result, because setPlainText also clears the undo history and moves the
  // cursor to the start.
  if (data_.OnEditor()) ToEdit();
}

bool CTextnWindow::eventFilter(QObject* o, QEvent* e) {
  if (o == edit_ && e->type() == QEvent::KeyPress) {
    auto* ke = static_cast<QKeyEvent*>(e);
    // Tests the Ctrl bit alone, so Ctrl together with Shift comes through here as well.
    if (ke->modifiers() & Qt::ControlModifier) {
      // Keys other than Enter and the letters are passed on as 0, and the data still decides what
      // becomes of them.
      char key = 0;
      if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) key = '\r';
      else if (ke->key() >= Qt::Key_A && ke->key() <= Qt::Key_Z)
        key = static_cast<char>('A' + (ke->key() - Qt::Key_A));
      switch (data_.OnCtrlKey(key)) {
        // Leaves the switch and goes on to the base class, so the editor handles the key itself.
        // The other cases return true, which keeps the key from the editor.
        case TextnKey::Pass:
          break;
        case TextnKey::Swallow:
          return true;
        case TextnKey::Ok:
          // The same steps as the OK button, line ends included.
          data_.text = Sj(edit_->toPlainText().replace('\n', QStringLiteral("\r\n")));
          done(kTextIdOk);
          return true;
        case TextnKey::Open:
          OnOpen();
          return true;
        case TextnKey::Save:
          OnSave();
          return true;
        case TextnKey::Editor:
          OnEditor();
          return true;
      }
    }
  }
  return CBaseDialog::eventFilter(o, e);
}

void CTextnWindow::moveEvent(QMoveEvent* e) {
  CBaseDialog::moveEvent(e);
  // As in the one-line window, moves made while the window is being built are not remembered.
  if (!isVisible()) return;
  s_textnRect = geometry();
  data_.OnMove();
}

void CTextnWindow::resizeEvent(QResizeEvent* e) {
  CBaseDialog::resizeEvent(e);
  // Sizes are remembered as well as moves, since the user can drag this window larger.
  if (isVisible()) s_textnRect = geometry();
}

void CTextnWindow::showEvent(QShowEvent* e) {
  CBaseDialog::showEvent(e);
  TakeKeyboard(this, edit_);
}

// ---- 461 ---------------------------------------------------------------------------------

CTextrWindow::CTextrWindow(CTextrDlg& data, QWidget* parent)
    : CBaseDialog(461, parent), data_(data) {
  setWindowTitle(QStringLiteral("置換え文字"));
  auto* top = new QVBoxLayout(this);
  top->addWidget(DlgControl(new QLabel(Q(data_.name), this), 1293));
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(QStringLiteral("文字(&M):"), this);
  combo_ = HistoryCombo(data_.historyItems, this, 1000);
  // Set after HistoryCombo, which leaves the edit line empty.
  combo_->setEditText(Q(data_.result));
  label->setBuddy(combo_);
  row->addWidget(label);
  row->addWidget(combo_, 1);
  top->addLayout(row);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
  // accept is virtual, so this reaches CTextrWindow::accept, which stores the text.
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  top->addWidget(box);
}

void CTextrWindow::accept() {
  data_.result = Sj(combo_->currentText());
  // Ends with kTextIdOk because the run hook compares the modal result with that id.
  done(kTextIdOk);
}

// ---- 462 ---------------------------------------------------------------------------------

CTextRepWindow::CTextRepWindow(CTextRepDlg& data, QWidget* parent)
    : CBaseDialog(462, parent), data_(data) {
  setWindowTitle(QStringLiteral("文字列の置換え"));
  auto* top = new QVBoxLayout(this);
  // Puts the label above its combo and makes it the buddy, so the Alt key in the caption leads to
  // the right field.
  auto addRow = [&](const QString& text, QComboBox* c) {
    auto* l = new QLabel(text, this);
    l->setBuddy(c);
    top->addWidget(l);
    top->addWidget(c);
  };
  search_ = HistoryCombo(data_.historyItems, this, 1001);
  // Makes the first history entry the current one in the drop-down list; the edit line is then
  // overwritten with data_.search, even if that is empty.
  if (!data_.historyItems.empty()) search_->setCurrentIndex(0);
  search_->setEditText(Q(data_.search));
  replace_ = HistoryCombo(data_.historyItems, this, 1002);
  replace_->setEditText(Q(data_.replace));
  addRow(QStringLiteral("検索する文字列(&N):"), search_);
  addRow(QStringLiteral("置換後の文字列(&P):"), replace_);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  top->addWidget(box);
}

void CTextRepWindow::accept() {
  // Both strings are stored as typed; no check for an empty search is made at this point.
  data_.search = Sj(search_->currentText());
  data_.replace = Sj(replace_->currentText());
  done(kTextIdOk);
}

// ---- the outside editor --------------------------------------------------------------------

namespace {

// The Exec line of a desktop entry, without its field codes.
QStringList DesktopExec(const QString& desktopId) {
  // Looks through the user's application directory before the system ones and takes the first
  // match.
  const QString file = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopId);
  if (file.isEmpty()) return {};
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  bool inEntry = false;
  while (!f.atEnd()) {
    const QString line = QString::fromUtf8(f.readLine()).trimmed();
    if (line.startsWith('[')) {
      // Other groups of a desktop file, such as its extra actions, can have Exec lines too, so
      // only lines under this heading count.
      inEntry = line == QStringLiteral("[Desktop Entry]");
      continue;
    }
    if (!inEntry || !line.startsWith(QStringLiteral("Exec="))) continue;
    // Skips the five characters of "Exec=" and splits the rest with double quotes respected.
    QStringList words = QProcess::splitCommand(line.mid(5));
    QStringList out;
    for (const QString& w : words) {
      // A code is dropped when it is a word of its own: "edit --new %U" gives "edit" and "--new".
      // RunTextEditor appends the file name itself.
      if (w.size() == 2 && w[0] == '%') continue;  // %f %F %u %U %i %c %k
      out << w;
    }
    // The first Exec line of the group decides, and the rest of the file is not read.
    return out;
  }
  return {};
}

}  // namespace

// Tries VISUAL, then EDITOR, then the desktop's default program for plain text. The first word of
// the result is the program and the others its arguments; an empty list means that none was found.
QStringList TextEditorCommand() {
  const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"VISUAL", "EDITOR"}) {
    // Trimmed, so a variable holding only blanks is passed over like one that is not set.
    const QString v = env.value(QString::fromLatin1(name)).trimmed();
    if (!v.isEmpty()) {
      const QStringList words = QProcess::splitCommand(v);
      if (!words.isEmpty()) return words;
    }
  }
  QProcess query;
  query.start(QStringLiteral("xdg-mime"),
              {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/plain")});
  // False also when xdg-mime could not be started. If it hangs, it is killed after 5 seconds and
  // given one more to end, so the QProcess is not destroyed with a running child. The calling
  // thread waits all that time.
  if (!query.waitForFinished(5000)) {
    query.kill();
    query.waitForFinished(1000);
    return {};
  }
  const QString id = QString::fromUtf8(query.readAllStandardOutput()).trimmed();
  if (id.isEmpty()) return {};
  // Only the first line of the answer is used as the desktop file's name.
  return DesktopExec(id.split('\n').first().trimmed());
}

bool RunTextEditor(const std::filesystem::path& file) {
  QStringList words = TextEditorCommand();
  if (words.isEmpty()) return false;
  const QString program = words.takeFirst();
  // The path goes last as one argument of its own, so blanks in it need no quoting.
  words << QString::fromStdString(file.string());
  QProcess p;
  // The editor's output goes straight to this program's own output channels and does not pile up
  // in the QProcess.
  p.setProcessChannelMode(QProcess::ForwardedChannels);
  p.start(program, words);
  // False tells the caller that no editor ran, which differs from an editor closed without
  // changes.
  if (!p.waitForStarted(10000)) return false;
  // The user edits for as long as it takes.
  p.waitForFinished(-1);
  // Says that the editor was started and has ended. The exit code is not looked at, so the file
  // may be unchanged.
  return true;
}

// ---- the input method ------------------------------------------------------------------------

bool QtTextIme::IsOpen() const {
  QInputMethod* im = QGuiApplication::inputMethod();
  // Open means that Qt reports its input panel as visible; without an input method the answer is
  // false.
  return im && im->isVisible();
}

void QtTextIme::SetOpen(bool open) {
  QInputMethod* im = QGuiApplication::inputMethod();
  if (!im) return;
  im->setVisible(open);
}

// ---- installing -----------------------------------------------------------------------------

void InstallTextEntryDialogs(QWidget* parent) {
  TextEntryEnv& env = TextEntry();
  // Static because the environment keeps its address after this function returns.
  static QtTextIme ime;
  env.mainIme = &ime;
  env.beep = [] { QApplication::beep(); };
  // This hook and the window hooks below keep the parent pointer, so the parent must outlive their
  // use.
  env.message = [parent](const std::string& textCp932) {
    QMessageBox::warning(parent, QApplication::applicationName(), Q(textCp932));
  };
  env.runEditor = [](const std::filesystem::path& f) { return RunTextEditor(f); };
  // The window lives only for this call and works on the caller's object by reference, so the text
  // comes back in d and the return value tells only OK from cancel. The three hooks below follow
  // the same pattern.
  env.runText1 = [parent](CText1Dlg& d) {
    CText1Window w(d, parent);
    return w.DoModal() == kTextIdOk ? kTextIdOk : kTextIdCancel;
  };
  env.runTextn = [parent](CTextnDlg& d) {
    CTextnWindow w(d, parent);
    return w.DoModal() == kTextIdOk ? kTextIdOk : kTextIdCancel;
  };
  env.runTextr = [parent](CTextrDlg& d) {
    CTextrWindow w(d, parent);
    return w.DoModal() == kTextIdOk ? kTextIdOk : kTextIdCancel;
  };
  env.runTextRep = [parent](CTextRepDlg& d) {
    CTextRepWindow w(d, parent);
    return w.DoModal() == kTextIdOk ? kTextIdOk : kTextIdCancel;
  };
}

}  // namespace tv
