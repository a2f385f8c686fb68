/*
 * Lets the user compose a coded drawing file name from its parts, with the drawing kind also
 * selectable from a list grouped by stage. The name is kept in one edit state: widget changes go
 * into it and the read-only box is refreshed from it, so OK just hands over that state. A flag
 * holds back the text fields' signals until the dialog is filled. The entry function takes the
 * bare name out of a typed path, runs the dialog and rebuilds the path around the result. Names
 * and kind codes are CP932 bytes, while the widgets hold Unicode.
 */
#include "cad/shell/dialogs/cad_name_dlgs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "cad/res/res.h"
#include "cad/shell/dialogs/file_dialogs.h"
#include "platform/cp932.h"

namespace tv {

namespace {

// The detour through UTF-8 turns CP932 bytes into widget text; B is the way back, needed wherever
// byte positions or kind codes are compared.
QString U(std::string_view cp932) { return QString::fromStdString(cw::Cp932ToUtf8(std::string(cp932))); }
std::string B(const QString& s) { return cw::Utf8ToCp932(s.toStdString()); }
QString S(unsigned id) { return U(res::StringCp932(id)); }

// Returns the widget with its own type, so creation, naming and assignment to a member fit in one
// expression.
template <class W>
W* Named(W* w, int id) {
  w->setObjectName(QString::number(id));
  return w;
}

QDialogButtonBox* OkCancel(QDialog* dlg) {
  auto* buttons = new QDialogButtonBox(dlg);
  buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName("1");
  buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole)->setObjectName("2");
  // accept is virtual, so OK reaches the dialog's own override, which stores the result before
  // closing.
  QObject::connect(buttons, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
  return buttons;
}

void FillNameChars(QComboBox* c) {
  for (char ch = '0'; ch <= '9'; ++ch) c->addItem(QString(QChar(ch)));
  for (char ch = 'A'; ch <= 'Z'; ++ch) c->addItem(QString(QChar(ch)));
}

}  // namespace

// ---- 666 "図面一覧" ------------------------------------------------------------------

CCadListDlg::CCadListDlg(std::vector<CadKindSection> list, QWidget* parent)
    : CBaseDialog(666, parent), list_(std::move(list)) {
  setWindowTitle(QStringLiteral("図面一覧"));
  auto* top = new QVBoxLayout(this);
  stages_ = Named(new QComboBox(this), 1770);
  auto* l1 = new QLabel(QStringLiteral("設計(&D):"), this);
  l1->setBuddy(stages_);
  top->addWidget(l1);
  top->addWidget(stages_);
  lines_ = Named(new QListWidget(this), 1243);
  auto* l2 = new QLabel(QStringLiteral("図面一覧(&F):"), this);
  l2->setBuddy(lines_);
  top->addWidget(l2);
  top->addWidget(lines_, 1);
  top->addWidget(OkCancel(this));
  // Connected before the box is filled, so OnStage already runs when the first stage is added.
  connect(stages_, qOverload<int>(&QComboBox::currentIndexChanged), this, &CCadListDlg::OnStage);
  connect(lines_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
  resize(340, 360);
}

void CCadListDlg::OnInitDialog() {
  for (const CadKindSection& s : list_) stages_->addItem(U(s.name));
  if (!list_.empty()) stages_->setCurrentIndex(0);
  // Needed for an empty list: no index change is signalled then, and OnStage gets -1 and just
  // clears the lines.
  OnStage(stages_->currentIndex());
}

void CCadListDlg::OnStage(int index) {
  lines_->clear();
  if (index < 0 || index >= static_cast<int>(list_.size())) return;
  for (const CadKindLine& l : list_[static_cast<std::size_t>(index)].lines) lines_->addItem(U(l.Text()));
  // Preselects the first line, so OK gives a code even when the user only changes the stage.
  if (lines_->count() > 0) lines_->setCurrentRow(0);
}

void CCadListDlg::accept() {
  const int stage = stages_->currentIndex();
  const int row = lines_->currentRow();
  // With no stage or no line selected m_strCode keeps its value, empty by default, which
  // OnDrawingList treats as no choice.
  if (stage >= 0 && stage < static_cast<int>(list_.size()) && row >= 0 &&
      row < static_cast<int>(list_[static_cast<std::size_t>(stage)].lines.size()))
    m_strCode = list_[static_cast<std::size_t>(stage)].lines[static_cast<std::size_t>(row)].code;
  CBaseDialog::accept();
}

// ---- 665 "ファイル名" ----------------------------------------------------------------

CCadFileNameDlg::CCadFileNameDlg(std::vector<CadKindSection> list, QWidget* parent)
    : CBaseDialog(665, parent), list_(std::move(list)) {
  setWindowTitle(QStringLiteral("ファイル名"));
  auto* top = new QVBoxLayout(this);
  auto* g = new QGridLayout;
  int row = 0;
  // Adds one grid row and moves row on, so the order of the calls is the order on screen. The
  // buddy lets the label's & key reach the field.
  auto label = [&](const QString& text, QWidget* w, const QString& note = {}) {
    auto* l = new QLabel(text, this);
    l->setBuddy(w);
    g->addWidget(l, row, 0);
    g->addWidget(w, row, 1);
    if (!note.isEmpty()) g->addWidget(new QLabel(note, this), row, 2);
    ++row;
  };
  current_ = Named(new QLineEdit(this), 1052);
  current_->setReadOnly(true);
  label(QStringLiteral("現在のﾌｧｲﾙ名:"), current_);
  newName_ = Named(new QLineEdit(this), 1393);
  newName_->setReadOnly(true);
  label(QStringLiteral("新しいﾌｧｲﾙ名:"), newName_);
  life_ = Named(new QComboBox(this), 1090);
  label(QStringLiteral("&1 ﾗｲﾌｻｲｸﾙ:"), life_);
  serial_ = Named(new QComboBox(this), 1091);
  serial_->setEditable(true);
  // Without this the editable box's default completer would extend typed text to a list entry, and
  // the completed text would go into the name.
  serial_->setCompleter(nullptr);
  label(QStringLiteral("&2 整理番号:"), serial_, QStringLiteral("(0-9, A-Z)"));
  kind_ = Named(new QComboBox(this), 1092);
  label(QStringLiteral("&3 図面種類:"), kind_);
  auto* numberRow = new QWidget(this);
  auto* nh = new QHBoxLayout(numberRow);
  nh->setContentsMargins(0, 0, 0, 0);
  number_ = Named(new QLineEdit(numberRow), 1233);
  number_->setMaxLength(4);
  spin_ = Named(new QSpinBox(numberRow), 1372);
  spin_->setRange(1, 999);
  spin_->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  // Only wide enough for the arrows: the number is read and typed in number_, and the spin box
  // just steps it.
  spin_->setFixedWidth(18);
  nh->addWidget(number_, 1);
  nh->addWidget(spin_);
  label(QStringLiteral("&4 図面番号:"), numberRow, QStringLiteral("(1-999)"));
  revision_ = Named(new QComboBox(this), 1093);
  revision_->setEditable(true);
  revision_->setCompleter(nullptr);
  label(QStringLiteral("&5 改定履歴:"), revision_, QStringLiteral("(0-9, A-Z)"));
  top->addLayout(g);
  // Never shown; it keeps the lines of every stage as the source from which OnKind picks those of
  // one kind.
  allLines_ = Named(new QListWidget(this), 1603);
  allLines_->hide();
  names_ = Named(new QListWidget(this), 1243);
  names_->setMaximumHeight(110);
  top->addWidget(names_);
  auto* listButton = Named(new QPushButton(QStringLiteral("図面一覧(&L)..."), this), 1642);
  connect(listButton, &QPushButton::clicked, this, &CCadFileNameDlg::OnDrawingList);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(listButton);
  bottom->addStretch(1);
  bottom->addWidget(OkCancel(this));
  top->addLayout(bottom);

  // activated comes from user choices only, so setCurrentIndex in OnInitDialog does not come
  // through here. The cycle is found by the item's first letter in kCadLifeCycles; an unknown
  // letter leaves the name unchanged.
  connect(life_, qOverload<int>(&QComboBox::activated), this, [this](int i) {
    const QString t = life_->itemText(i);
    if (!t.isEmpty()) {
      const auto pos = kCadLifeCycles.find(static_cast<char>(t[0].toLatin1()));
      if (pos != std::string_view::npos) edit_.SetLifeCycle(static_cast<int>(pos));
    }
    Show();
  });
  // Filling the box selects its first item and signals a text change; initDone_ keeps that from
  // overwriting the serial of the name being opened.
  connect(serial_, &QComboBox::currentTextChanged, this, [this](const QString& t) {
    if (initDone_ && edit_.SetSerial(t.toStdString())) Show();
  });
  connect(revision_, &QComboBox::currentTextChanged, this, [this](const QString& t) {
    if (initDone_ && edit_.SetRevision(t.toStdString())) Show();
  });
  connect(kind_, qOverload<int>(&QComboBox::activated), this, &CCadFileNameDlg::OnKind);
  connect(number_, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (!initDone_ || !edit_.SetNumber(t.toStdString())) return;
    Show();
    // Blocks the way back from the spin box to number_. Without it, typing "007" would set the
    // spin box to 7, which would rewrite the field as "7" while the user is typing.
    const QSignalBlocker block(spin_);
    spin_->setValue(t.toInt());
  });
  connect(spin_, qOverload<int>(&QSpinBox::valueChanged), this,
          [this](int v) { number_->setText(QString::number(v)); });
}

void CCadFileNameDlg::OnInitDialog() {
  for (unsigned id = 877; id <= 880; ++id) life_->addItem(S(id));
  FillNameChars(serial_);
  FillNameChars(revision_);
  std::vector<std::string> codes, lines;
  CollectCadKinds(list_, codes, lines);
  for (const std::string& c : codes) kind_->addItem(U(c));
  for (const std::string& l : lines) allLines_->addItem(U(l));

  edit_ = StartCadName(m_strCurrent, codes);
  current_->setText(U(m_strCurrent));
  // Starting values for the parse, whose result is not checked. number must begin with digits, as
  // std::stoi throws otherwise.
  int life = 1;
  std::string serial = "0", kind = "LC", number = "001", revision = "0";
  CadParseFileName(edit_.name, life, serial, kind, number, revision);
  serial_->setCurrentText(U(serial));
  revision_->setCurrentText(U(revision));
  // Drops leading zeros for display: "001" is shown as "1".
  number_->setText(QString::number(std::stoi(number)));
  {
    const QSignalBlocker block(spin_);
    spin_->setValue(std::stoi(number));
  }
  // Uses the parsed value as an index, so the strings 877 to 880 must stay in the order of the
  // life cycles.
  life_->setCurrentIndex(life);
  kind_->setCurrentIndex(kind_->findText(U(kind), Qt::MatchExactly));
  Show();
  // From here on typed text changes the name. It must come after the fields are filled.
  initDone_ = true;
  // setCurrentIndex does not emit activated, so the names of the starting kind are filled in by
  // this call. A kind not in the list gives -1 and leaves the name list empty.
  OnKind(kind_->currentIndex());
}

void CCadFileNameDlg::Show() { newName_->setText(U(edit_.name)); }

void CCadFileNameDlg::OnKind(int index) {
  names_->clear();
  if (index < 0) return;
  const std::string code = B(kind_->itemText(index));
  edit_.SetKind(code);
  for (int i = 0; i < allLines_->count(); ++i) {
    const std::string line = B(allLines_->item(i)->text());
    // Counts in CP932 bytes: two for the code, one separator, then the name. With code "LC" the
    // line "LC ABC" adds "ABC"; a line of three bytes or fewer adds an empty entry.
    if (line.size() >= 2 && line.compare(0, 2, code) == 0)
      names_->addItem(U(line.size() > 3 ? line.substr(3) : std::string()));
  }
  Show();
}

void CCadFileNameDlg::OnDrawingList() {
  std::string code;
  bool ok;
  // A caller's function replaces the real dialog here, so the choice can be made without showing
  // one.
  if (chooseFromList) {
    ok = chooseFromList(list_, code);
  } else {
    CCadListDlg dlg(list_, this);
    ok = dlg.DoModal() == QDialog::Accepted;
    code = dlg.m_strCode;
  }
  if (!ok || code.empty()) return;
  const int i = kind_->findText(U(code), Qt::MatchExactly);
  // A code the kind box does not hold is ignored, and the current kind stays.
  if (i < 0) return;
  kind_->setCurrentIndex(i);
  // Called directly because changing the index from code does not emit activated.
  OnKind(i);
}

void CCadFileNameDlg::accept() {
  m_strNew = edit_.name;
  CBaseDialog::accept();
}

bool RunCadFileNameDlg(const std::filesystem::path& kindFile, std::string& text, QWidget* parent) {
  const std::filesystem::path typed(text);
  // Only the last extension is split off: "dir/a.b.ext" gives the stem "a.b", and "dir" and ".ext"
  // are put back below. On cancel text stays untouched.
  const std::string stem = typed.stem().string();
  CCadFileNameDlg dlg(ReadCadKindList(kindFile), parent);
  dlg.m_strCurrent = cw::Utf8ToCp932(stem);
  if (dlg.DoModal() != QDialog::Accepted) return false;
  std::filesystem::path out = typed.parent_path() / (cw::Cp932ToUtf8(dlg.m_strNew) + typed.extension().string());
  text = out.string();
  return true;
}

void InstallCadFileNameHook(const std::filesystem::path& installFolder) {
  const std::filesystem::path file = installFolder / "Standard" / "CadKind.std";
  // The path is captured by value, as the hook outlives this call. The kind list is read anew each
  // time the dialog is opened.
  FileDialogHooks().runCadFileNameDlg = [file](std::string& name) { return RunCadFileNameDlg(file, name); };
}

}  // namespace tv
