/*
 * Shows measuring results as editable text on one to four tabs and reports through the caller's
 * InquiryData what to do with them: remember them, place the text or a value in the drawing, or
 * nothing more. One editor serves all tabs, so the text of the current tab lives in the editor and
 * the others in texts_; code that needs the whole text goes through TabTexts(). Texts are CP932
 * with CR LF in the data and Unicode with plain newlines in the editor. The end of the file runs
 * the digits dialog and connects the measuring commands' hooks to these dialogs.
 */
#include "cad/shell/dialogs/inquiry_dlg.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTextCursor>
#include <QVBoxLayout>

#include <ctime>

#include "cad/annotation/text_edit_commands.h"
#include "cad/commands/context_commands.h"
#include "cad/commands/measure_commands.h"
#include "cad/model/draw_doc.h"
#include "cad/engine/option_readback.h"
#include "cad/model/meas_format.h"
#include "cad/parts/figure_text.h"
#include "cad/session/draw_session.h"
#include "cad/shell/dialogs/position_dlgs.h"
#include "platform/cp932.h"
#include "platform/ini_file.h"

namespace tv {

namespace {

QString Q(const std::string& cp932) { return QString::fromStdString(cw::Cp932ToUtf8(cp932)); }
std::string C(const QString& s) { return cw::Utf8ToCp932(s.toStdString()); }
// Text edits hold '\n' lines; the texts keep CR LF.
QString ToEdit(const std::string& cp932) {
  QString s = Q(cp932);
  // CR LF has to go first. Replacing lone CRs first would turn "a\r\nb" into "a\n\nb" and add an
  // empty line.
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}
std::string FromEdit(const QString& text) {
  QString s = text;
  // Expects text without CR, as the editor delivers it; a CR LF passed in would come out with two
  // CRs.
  s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return C(s);
}

// The window's last place and its first size (kept for the program run).
QRect g_lastRect;
QSize g_minimumSize;

}  // namespace

CInqueryDlg::CInqueryDlg(InquiryData& d, QWidget* parent) : CBaseDialog(440, parent), d_(d) {
  setWindowTitle(d.caption.empty() ? QStringLiteral("測定") : Q(d.caption));
  setSizeGripEnabled(true);
  tabs_ = new QTabBar(this);
  edit_ = new QPlainTextEdit(this);
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  cancel_ = new QPushButton(QStringLiteral("キャンセル"), this);
  remember_ = new QPushButton(QStringLiteral("記憶(&M)"), this);
  text_ = new QPushButton(QStringLiteral("文字(&T)..."), this);
  value_ = new QPushButton(QStringLiteral(">"), this);
  save_ = new QPushButton(QStringLiteral("保存(&S)..."), this);
  digits_ = new QPushButton(QStringLiteral("有効桁(&K)..."), this);
  ok_->setDefault(true);

  auto* right = new QVBoxLayout;
  right->addWidget(ok_);
  right->addWidget(cancel_);
  right->addStretch(1);
  right->addWidget(remember_);
  auto* textRow = new QHBoxLayout;
  textRow->addWidget(text_, 1);
  textRow->addWidget(value_);
  right->addLayout(textRow);
  right->addWidget(save_);
  right->addWidget(digits_);
  auto* left = new QVBoxLayout;
  left->addWidget(tabs_);
  left->addWidget(edit_, 1);
  auto* all = new QHBoxLayout(this);
  all->addLayout(left, 1);
  all->addLayout(right);

  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(remember_, &QPushButton::clicked, this, [this] { OnRemember(); });
  connect(text_, &QPushButton::clicked, this, [this] { OnText(); });
  connect(value_, &QPushButton::clicked, this, [this] { OnValue(); });
  connect(save_, &QPushButton::clicked, this, [this] { OnSave(); });
  connect(digits_, &QPushButton::clicked, this, [this] { OnDigits(); });

  // Tally windows: the header, the column line and the sorted lines.
  if (d.tallyCommand != 0) {
    const std::time_t t = std::time(nullptr);
    std::tm now{};
    localtime_r(&t, &now);
    texts_ = {TallyText(d, now)};
  } else {
    texts_ = d.tabTexts;
  }
  // Guarantees at least one text, so texts_[0] below exists.
  if (texts_.empty()) texts_.push_back(std::string());
  // No captions still give one tab, with an empty caption, and six give four. The resize only ever
  // adds: two captions with one text get an empty second text, while texts beyond the tabs are
  // kept and still count in TabTexts().
  const std::size_t tabCount = std::max<std::size_t>(1, std::min<std::size_t>(4, d.tabCaptions.size()));
  texts_.resize(std::max(texts_.size(), tabCount));
  for (std::size_t i = 0; i < tabCount; ++i)
    tabs_->addTab(i < d.tabCaptions.size() ? Q(d.tabCaptions[i]) : QString());
  // Connected after the tabs are added, because the first addTab already emits currentChanged and
  // OnTabChanged would then store the still empty editor as a tab's text.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int i) { OnTabChanged(i); });
  edit_->setPlainText(ToEdit(texts_[0]));

  cancel_->setVisible(d.showCancel);
  remember_->setVisible(d.showRemember);
  value_->setVisible(!d.values.empty());
  value_->setText(d.values.size() >= 2 ? QStringLiteral(">>") : QStringLiteral(">"));
}

// The first dialog of the run sets the minimum size for all later ones. It must be taken before
// the last rectangle is restored, or a window the user had resized could become the minimum.
void CInqueryDlg::OnInitDialog() {
  if (g_minimumSize.isEmpty()) g_minimumSize = size();
  setMinimumSize(g_minimumSize);
  if (g_lastRect.isValid()) setGeometry(g_lastRect);
}

void CInqueryDlg::moveEvent(QMoveEvent* e) {
  CBaseDialog::moveEvent(e);
  // Moves and resizes before the window is shown come from layout and placement, and must not
  // overwrite the remembered place. geometry() leaves out the window frame, which matches the
  // setGeometry call that restores it.
  if (isVisible()) g_lastRect = geometry();
}

void CInqueryDlg::resizeEvent(QResizeEvent* e) {
  CBaseDialog::resizeEvent(e);
  if (isVisible()) g_lastRect = geometry();
}

// Stores the edits of the tab being left before loading the new one. current_ must change between
// the two steps, as it names the tab whose text the editor holds.
void CInqueryDlg::OnTabChanged(int index) {
  if (current_ >= 0 && current_ < static_cast<int>(texts_.size()))
    texts_[static_cast<std::size_t>(current_)] = FromEdit(edit_->toPlainText());
  current_ = index;
  if (index >= 0 && index < static_cast<int>(texts_.size()))
    edit_->setPlainText(ToEdit(texts_[static_cast<std::size_t>(index)]));
}

// texts_ is out of date for the current tab until the user switches, so the copy takes that one
// from the editor.
std::vector<std::string> CInqueryDlg::TabTexts() {
  std::vector<std::string> t = texts_;
  if (current_ >= 0 && current_ < static_cast<int>(t.size()))
    t[static_cast<std::size_t>(current_)] = FromEdit(edit_->toPlainText());
  return t;
}

// A selection wins over the whole text. Qt separates the lines of selectedText() with U+2029
// instead of a newline, so they are turned back first; otherwise FromEdit would find no line ends
// to convert.
std::string CInqueryDlg::TextToPlace() {
  const QString sel = edit_->textCursor().selectedText();
  if (!sel.isEmpty()) {
    QString s = sel;
    s.replace(QChar(0x2029), QLatin1Char('\n'));
    return FromEdit(s);
  }
  return JoinTabTexts(TabTexts());
}

// Closes as OK; the caller tells this from a plain OK by the remember flag.
void CInqueryDlg::OnRemember() {
  d_.remember = true;
  accept();
}

void CInqueryDlg::OnText() {
  const std::string t = TextToPlace();
  // With no text the dialog still closes as OK, but without a command, so nothing is placed.
  if (!t.empty()) {
    d_.textToPlace = t;
    d_.command = kCmdPlaceResultText;
  }
  accept();
}

void CInqueryDlg::ChooseValue(int i) {
  if (i < 0 || i >= static_cast<int>(d_.values.size())) return;
  d_.textToPlace = d_.values[static_cast<std::size_t>(i)];
  d_.command = kCmdPlaceResultValue;
  accept();
}

// One value is taken directly; several open a menu under the button. The entries are numbered from
// 1 but carry the index from 0, so "1" picks values[0]. Dismissing the menu leaves the dialog
// open.
void CInqueryDlg::OnValue() {
  if (d_.values.empty()) return;
  if (d_.values.size() == 1) {
    ChooseValue(0);
    return;
  }
  QMenu menu(this);
  for (std::size_t i = 0; i < d_.values.size(); ++i) {
    QAction* a = menu.addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(Q(d_.values[i])));
    a->setData(static_cast<int>(i));
  }
  if (QAction* a = menu.exec(value_->mapToGlobal(QPoint(0, value_->height()))))
    ChooseValue(a->data().toInt());
}

bool CInqueryDlg::SaveText(const std::filesystem::path& file) {
  const QString sel = edit_->textCursor().selectedText();
  std::string text;
  if (!sel.isEmpty()) {
    QString s = sel;
    s.replace(QChar(0x2029), QLatin1Char('\n'));
    text = FromEdit(s);
  } else {
    text = JoinTabTexts(TabTexts());
  }
  std::string bytes;
  // Each line gets its own CR LF, so the last line of the file is ended too. The bytes written
  // stay CP932.
  for (const std::string& line : SplitCrLfLines(text)) bytes += line + "\r\n";
  return cw::WriteFileAtomically(file, bytes);
}

// chooseSaveFile, when set, replaces the file dialog. An empty path means the user cancelled. The
// window stays open after saving, whether or not it worked.
void CInqueryDlg::OnSave() {
  std::filesystem::path file;
  if (chooseSaveFile) {
    file = chooseSaveFile();
  } else {
    const QString name = QFileDialog::getSaveFileName(
        this, QString(), QString(),
        QStringLiteral("テキスト ファイル (*.txt);;CSVファイル (*.csv);;すべてのファイル (*)"));
    if (!name.isEmpty()) file = std::filesystem::path(name.toStdString());
  }
  if (file.empty()) return;
  if (!SaveText(file))
    QMessageBox::warning(this, QApplication::applicationName(),
                         QString::fromStdString(file.string()) +
                             QStringLiteral("\nファイルに書き込めませんでした。"));
}

void CInqueryDlg::OnDigits() {
  // The hook comes first, then the settings given by RunInquiryDialog; with neither, the button
  // does nothing.
  if (runDigitsDialog) runDigitsDialog();
  else if (measSettings) RunMeasureDigitsDialog(this, *measSettings, barValues);
}

// Edits a copy, so cancelling leaves both the settings and the bars untouched. bars may be null;
// OK then changes the settings alone and still returns true.
bool RunMeasureDigitsDialog(QWidget* parent, MeasSettings& m, OptionValues* bars) {
  MeasureDigits digits;
  digits.coord = m.lengthDecimals;
  digits.angle = m.angleDecimals;
  digits.area = m.areaDecimals;
  digits.bTsubo = m.tsubo ? 1 : 0;
  digits.bTruncate = m.areaTruncate ? 1 : 0;
  CInqunderDlg dlg(digits, parent);
  if (dlg.DoModal() != QDialog::Accepted) return false;
  m.lengthDecimals = dlg.m_Digits.coord;
  m.angleDecimals = dlg.m_Digits.angle;
  m.areaDecimals = dlg.m_Digits.area;
  m.tsubo = dlg.m_Digits.bTsubo != 0;
  m.areaTruncate = dlg.m_Digits.bTruncate != 0;
  // The bars show the same digits.
  if (!bars) return true;
  OptionValues& v = *bars;
  v.nDistanceDigits = m.lengthDecimals;
  v.nAreaDigits = m.areaDecimals;
  v.bTsubo = m.tsubo ? 1 : 0;
  v.bAreaTruncate = m.areaTruncate ? 1 : 0;
  return true;
}

void InstallMeasureDialogs(DrawSession& session, std::function<void(const std::string&)> addTyped,
                           QWidget* parent) {
  MeasureCommands& m = *session.measureCommands;
  MeasureHooks& h = m.Hooks();
  // The hooks hold pointers into the session, so the session must outlive them.
  h.inquire = [parent, bars = &session.settings.options, meas = &session.settings.meas](
                  InquiryData& d) { return RunInquiryDialog(d, parent, bars, meas); };
  h.addTypedString = std::move(addTyped);
  h.findText = [](std::string* text, bool* exact) {
    CTextFindDlgData data;
    data.text = *text;
    // The find dialog is itself a hook that may be unset; that counts as a cancel. On false, text
    // and exact keep their old values.
    if (!TextFindRunDialog() || TextFindRunDialog()(data) != 1) return false;
    *text = data.text;
    *exact = data.exact;
    return true;
  };
  h.partComment = [](const std::string& path) {
    // The part is read into a scratch document, header only, so the open drawing is not touched. A
    // file that cannot be opened gives an empty comment.
    CDrawDoc scratch;
    FigureReadOptions o;
    o.mode = FIGTEXT_READ_HEADER;
    o.openPart = true;
    const FigureReadResult r =
        ReadFigureText(std::filesystem::path(cw::Cp932ToUtf8(path)), scratch, o);
    return r.opened ? r.comment : std::string();
  };
  CDrawDoc* doc = &session.doc;
  h.documentName = [doc] {
    // A drawing without a path yet goes by its title.
    return doc->GetPathName().empty() ? doc->GetTitle() : doc->GetPathName();
  };
  session.contextCommands->Hooks().showInformation = [&m](int kind, int index) {
    m.ShowEntityInfo(kind, index);
    return true;
  };
}

int RunInquiryDialog(InquiryData& d, QWidget* parent, OptionValues* bars, MeasSettings* meas) {
  CInqueryDlg dlg(d, parent);
  // Both pointers must be set before DoModal, since the digits button reads them while the dialog
  // runs.
  dlg.barValues = bars;
  dlg.measSettings = meas;
  return dlg.DoModal() == QDialog::Accepted ? kInquiryOk : kInquiryCancel;
}

}  // namespace tv
