/*
 * Builds the pen width and colour page and moves its values between the widgets, the drawing's
 * print settings, the program's settings and ".pwc" files. PrintWidthColorForm is the common
 * currency: Form gathers the widgets into one, SetForm spreads one over them, and loading, saving,
 * standard values and defaults all go through that pair. The constructor builds the widgets first
 * and fills them from the drawing last, because SetForm and UpdateEnabling touch nearly all of
 * them. Store validates the width texts before it parses them into the drawing. The reference
 * colour is not part of the form and travels separately, through the program's settings.
 */
#include "cad/shell/dialogs/print_wide_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>

#include "cad/engine/number_parse.h"
#include "cad/model/draw_doc.h"
#include "cad/res/res.h"
#include "cad/shell/dialogs/number_keypad.h"
#include "cad/shell/settings/app_settings.h"
#include "cad/shell/settings/settings_table.h"
#include "cad/shell/widgets/owner_buttons.h"

namespace tv {

namespace {

// Key of the recent list that holds ".pwc" files; the menu, the open button, ReadFile and
// WriteFile must agree on it.
constexpr int kRecentPwc = 261;

// Formats with six significant digits and no trailing zeros, and always with a decimal point
// whatever the locale: 0.25 gives "0.25", 0.1300 gives "0.13". A width that passes through a box
// is therefore rounded to six digits.
QString G(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
  return QString::fromLatin1(buf, static_cast<qsizetype>(r.ptr - buf));
}

// The length is passed on explicitly because a string_view need not end in a null character.
QString Res(int id) {
  const std::string_view t = res::String(static_cast<unsigned>(id));
  return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

// The reference-colour button: the click's place decides (the rightmost
// 12 pixels clear the colour).
class ReferenceColorBtn : public CColorBtn {
 public:
  using CColorBtn::CColorBtn;
  // Gets the x position inside the button, which the plain clicked signal does not carry.
  std::function<void(int x)> onClick;

 protected:
  // The base class handles the release first, so the button has finished its own click handling
  // before the callback can open a colour window. A release outside the button does not call back,
  // so dragging off cancels the click.
  void mouseReleaseEvent(QMouseEvent* e) override {
    const int x = static_cast<int>(e->position().x());
    CColorBtn::mouseReleaseEvent(e);
    if (rect().contains(e->position().toPoint()) && onClick) onClick(x);
  }
  // Paints on top of the base button: the text for "no colour" when none is set, and the "×" that
  // marks the clearing zone at the right edge. The text's rectangle stops 14 pixels short of that
  // edge to leave room for the mark.
  void DrawItem(QPainter& g, const OwnerItemState& s) override {
    CColorBtn::DrawItem(g, s);
    if (m_Color == PRINT_NO_REFERENCE) {
      g.setPen(palette().color(QPalette::WindowText));
      g.drawText(rect().adjusted(4, 0, -14, 0), Qt::AlignVCenter | Qt::AlignLeft,
                 QStringLiteral("なし"));
    }
    g.setPen(palette().color(QPalette::WindowText));
    g.drawText(QRect(width() - 13, 0, 12, height()), Qt::AlignCenter, QStringLiteral("×"));
  }
};

// Makes a 12 by 12 square with a transparent border of 2 pixels. Colours hold red in the lowest
// byte, so 0x00FF8000 is drawn with red 0, green 128 and blue 255.
QWidget* Swatch(QWidget* parent, std::uint32_t rgb) {
  auto* l = new QLabel(parent);
  l->setFixedSize(16, 16);
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter g(&pm);
  g.fillRect(QRect(2, 2, 12, 12), QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF));
  g.end();
  l->setPixmap(pm);
  return l;
}

}  // namespace

CPrintWidePage::CPrintWidePage(PrintSheetEnv& env, QWidget* parent) : CPrintPage(530, env, parent) {
  setWindowTitle(QStringLiteral("太さと色"));
  const AppSettings& S = *env_.settings;
  // A copy taken once: the width-colour buttons are created according to these values, so later
  // tests of widths_ keep matching the buttons that exist.
  for (std::size_t i = 0; i < 17; ++i) widths_[i] = S.prints.Line_Wide[i];
  const CDrawDoc& doc = *env_.doc;

  auto* top = new QVBoxLayout(this);
  auto* modes = new QHBoxLayout;
  widthMode = new QComboBox(this);
  widthMode->setObjectName(QStringLiteral("1218"));
  widthMode->addItems({QStringLiteral("線太さ"), QStringLiteral("図形色")});
  colorMode = new QComboBox(this);
  colorMode->setObjectName(QStringLiteral("1225"));
  colorMode->addItems({QStringLiteral("線太さ"), QStringLiteral("図形色")});
  monochrome = new QCheckBox(QStringLiteral("単色(&B)"), this);
  monochrome->setObjectName(QStringLiteral("1638"));
  figureColors = new QCheckBox(QStringLiteral("完全図形色(&Z)"), this);
  figureColors->setObjectName(QStringLiteral("1436"));
  modes->addWidget(new QLabel(QStringLiteral("印刷太さ(&W):"), this));
  modes->addWidget(widthMode);
  modes->addWidget(new QLabel(QStringLiteral("印刷色(&C):"), this));
  modes->addWidget(colorMode);
  modes->addWidget(monochrome);
  modes->addWidget(figureColors);
  modes->addStretch();
  top->addLayout(modes);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("ペン"), this), 0, 0, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("印刷色"), this), 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("太さ(mm)"), this), 0, 3);
  grid->addWidget(new QLabel(QStringLiteral("線太さ"), this), 0, 5);
  grid->addWidget(new QLabel(QStringLiteral("印刷色"), this), 0, 6);
  const auto& std16 = S.displays.Color16;
  // Rows 0 to 15 are the pens, shown as 1 to 16, with a swatch and a colour button. Row 16 stands
  // for the other colours and has a width box but no button, hence 17 boxes and 16 pen buttons.
  for (int p = 0; p < 17; ++p) {
    const std::size_t up = static_cast<std::size_t>(p);
    const int row = p + 1;
    if (p < 16) {
      grid->addWidget(new QLabel(QString::number(p + 1), this), row, 0);
      grid->addWidget(Swatch(this, std16[up]), row, 1);
      auto* b = new CColorBtn(this);
      b->setObjectName(QString::number(1544 + p));
      b->setMinimumWidth(48);
      penButtons[up] = b;
      connect(b, &QPushButton::clicked, this, [this, b] {
        // The chooser edits a copy, so the button keeps its colour when the choice is cancelled.
        std::uint32_t c = b->m_Color;
        if (Print().hooks.chooseColor && Print().hooks.chooseColor(c, this)) b->SetColor(c);
      });
      grid->addWidget(b, row, 2);
    } else {
      grid->addWidget(new QLabel(QStringLiteral("他の色"), this), row, 0, 1, 3);
    }
    auto* box = new QComboBox(this);
    box->setEditable(true);
    // An editable combo box completes typed text from its items by default; typing "0.1" could
    // then turn into a listed "0.13".
    box->setCompleter(nullptr);
    box->setObjectName(QString::number(1090 + p));
    // Offers the drawing's own widths; a negative entry is left out of the list.
    for (int w = 1; w <= 16; ++w)
      if (doc.m_WidthMm[static_cast<std::size_t>(w)] >= 0)
        box->addItem(G(doc.m_WidthMm[static_cast<std::size_t>(w)]));
    // textEdited fires for typing but not for setEditText, so filling the boxes from code does not
    // change which box the keypad will edit.
    connect(box->lineEdit(), &QLineEdit::textEdited, this, [this, p] { lastFocused_ = p; });
    widthBoxes[up] = box;
    grid->addWidget(box, row, 3);
  }
  for (int i = 1; i <= 16; ++i) {
    const std::size_t ui = static_cast<std::size_t>(i);
    const int row = i;
    grid->addWidget(new QLabel(doc.m_WidthMm[ui] >= 0 ? G(doc.m_WidthMm[ui]) : QString(), this),
                    row, 5);
    // A width of 0 or less gets no button and its pointer stays null, which is why the loops over
    // widthColorButtons test each entry.
    if (!(widths_[ui] > 0)) continue;
    auto* b = new CColorBtn(this);
    b->setObjectName(QString::number(1696 + i - 1));
    b->setMinimumWidth(48);
    widthColorButtons[ui] = b;
    connect(b, &QPushButton::clicked, this, [this, b] {
      std::uint32_t c = b->m_Color;
      // White is refused here and the button keeps its old colour; the pen buttons above accept
      // it.
      if (Print().hooks.chooseColor && Print().hooks.chooseColor(c, this) && c != 0xFFFFFFu)
        b->SetColor(c);
    });
    grid->addWidget(b, row, 6);
  }
  grid->setColumnMinimumWidth(4, 16);
  top->addLayout(grid);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(new QLabel(QStringLiteral("参照色:"), this));
  auto* ref = new ReferenceColorBtn(this);
  ref->setObjectName(QStringLiteral("1278"));
  ref->setMinimumWidth(80);
  ref->onClick = [this](int x) { OnReferenceClicked(x); };
  referenceButton = ref;
  bottom->addWidget(ref);
  keypad = new QPushButton(QStringLiteral("数値ｷｰ(&K)..."), this);
  keypad->setObjectName(QStringLiteral("1265"));
  connect(keypad, &QPushButton::clicked, this, [this] {
    // Starts at box 0 until the user has typed in another one.
    QComboBox* box = widthBoxes[static_cast<std::size_t>(lastFocused_)];
    if (box && box->lineEdit()) OpenKeypadForEdit(box->lineEdit(), nullptr);
  });
  bottom->addWidget(keypad);
  auto* all = new QPushButton(QStringLiteral("すべて標準(&A)"), this);
  all->setObjectName(QStringLiteral("1209"));
  connect(all, &QPushButton::clicked, this, [this] { OnAllStandard(); });
  bottom->addWidget(all);
  auto* def = new QPushButton(QStringLiteral("既定値に設定(&D)"), this);
  def->setObjectName(QStringLiteral("1332"));
  connect(def, &QPushButton::clicked, this, [this] { OnSetDefaults(); });
  bottom->addWidget(def);
  bottom->addStretch();
  auto* recent = new QToolButton(this);
  recent->setObjectName(QStringLiteral("1657"));
  recent->setArrowType(Qt::DownArrow);
  recent->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(recent);
  // The menu is rebuilt each time it opens, so files added since then appear. clear() also drops
  // the old actions with their connections. The path is the last arg(), so a "%1" inside a file
  // name is not replaced.
  connect(menu, &QMenu::aboutToShow, this, [this, menu] {
    menu->clear();
    const QStringList files = Print().hooks.recentFiles ? Print().hooks.recentFiles(kRecentPwc) : QStringList();
    for (int i = 0; i < files.size(); ++i) {
      const QString f = files[i];
      connect(menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(f)), &QAction::triggered, this,
              [this, f] { ReadFile(f); });
    }
    if (files.isEmpty()) menu->addAction(QStringLiteral("(なし)"))->setEnabled(false);
  });
  recent->setMenu(menu);
  bottom->addWidget(recent);
  auto* open = new QPushButton(QStringLiteral("開く(&O)..."), this);
  open->setObjectName(QStringLiteral("1285"));
  connect(open, &QPushButton::clicked, this, [this] {
    QString start;
    const QStringList r = Print().hooks.recentFiles ? Print().hooks.recentFiles(kRecentPwc) : QStringList();
    // The open window starts in the folder of the newest recent file, or with an empty start path
    // when the list is empty.
    if (!r.isEmpty()) start = QFileInfo(r.front()).absolutePath();
    const QString f = Print().hooks.openFile(this, Res(724), start);
    if (!f.isEmpty()) ReadFile(f);
  });
  bottom->addWidget(open);
  auto* save = new QPushButton(QStringLiteral("保存(&S)..."), this);
  save->setObjectName(QStringLiteral("1286"));
  connect(save, &QPushButton::clicked, this, [this] {
    QString f = Print().hooks.saveFile(this, Res(724), QString());
    if (f.isEmpty()) return;
    // The extension is added only when the name has none: "pens" becomes "pens.pwc", while
    // "pens.txt" stays as it is.
    if (QFileInfo(f).suffix().isEmpty()) f += QStringLiteral(".pwc");
    WriteFile(f);
  });
  bottom->addWidget(save);
  top->addLayout(bottom);

  connect(widthMode, &QComboBox::currentIndexChanged, this, [this] { UpdateEnabling(); });
  connect(colorMode, &QComboBox::currentIndexChanged, this, [this] { UpdateEnabling(); });
  connect(monochrome, &QCheckBox::toggled, this, [this](bool on) { OnMonochrome(on); });
  connect(figureColors, &QCheckBox::toggled, this, [this](bool on) { OnFigureColors(on); });

  // The values are there from the start, so the sheet can leave the page
  // before it was shown.
  const tagPRINTSET& s = doc.m_Native.printSettings;
  PrintWidthColorForm f;
  f.widthMode = s.widthMode;
  f.colorMode = s.colorMode;
  f.monochrome = s.monochrome;
  f.figureColors = s.figureColors;
  f.widthColors = s.widthColors;
  f.penColors = s.penColors;
  // Widths enter the form as text because the boxes are free text; they become numbers again in
  // Store and OnSetDefaults.
  for (std::size_t i = 0; i < 17; ++i) f.widthTexts[i] = G(s.penWidths[i]).toStdString();
  referenceColor = S.prints.View_Color;
  referenceButton->SetColor(referenceColor);
  SetForm(f);
  initDone = true;
}

// The constructor has already filled the page, so only the enabled states are refreshed.
void CPrintWidePage::OnInitPage() { UpdateEnabling(); }

// The width that replaces an unusable entry. A base index outside 0 to 16 falls back to index 0
// instead of reading past the array.
double CPrintWidePage::BaseWidth() const {
  const int b = env_.settings->displays.Wide_Base;
  return widths_[static_cast<std::size_t>(b >= 0 && b < 17 ? b : 0)];
}

// Tells the file functions which width indexes are in use. Index 0 stays false, and the test is
// the same "above 0" that decides whether a button exists.
WidthUsable CPrintWidePage::Usable() const {
  WidthUsable u{};
  for (std::size_t i = 1; i < 17; ++i) u[i] = widths_[i] > 0;
  return u;
}

// Starts from the remembered widthColors_ and overwrites the entries that have a button, so
// colours of widths without one survive a round trip through SetForm and Form. The width texts are
// taken as typed, so callers that need numbers run ValidateWidths first.
PrintWidthColorForm CPrintWidePage::Form() const {
  PrintWidthColorForm f;
  f.widthMode = widthMode->currentIndex() == 1 ? 1 : 0;
  f.colorMode = colorMode->currentIndex() == 1 ? 1 : 0;
  f.monochrome = monochrome->isChecked() ? 1 : 0;
  f.figureColors = figureColors->isChecked() ? 1 : 0;
  f.widthColors = widthColors_;
  for (std::size_t i = 1; i < 17; ++i)
    if (widthColorButtons[i]) f.widthColors[i] = widthColorButtons[i]->m_Color;
  for (std::size_t p = 0; p < 16; ++p) f.penColors[p] = penButtons[p]->m_Color;
  for (std::size_t p = 0; p < 17; ++p) f.widthTexts[p] = widthBoxes[p]->currentText().toStdString();
  return f;
}

// The two check boxes are blocked because their handlers repaint colour buttons, while here the
// colours come from the form. The mode boxes are not blocked: their handler only calls
// UpdateEnabling, which runs once more at the end when all values are in place.
void CPrintWidePage::SetForm(const PrintWidthColorForm& f) {
  const QSignalBlocker b1(monochrome), b2(figureColors);
  widthMode->setCurrentIndex(f.widthMode == 1 ? 1 : 0);
  colorMode->setCurrentIndex(f.colorMode == 1 ? 1 : 0);
  monochrome->setChecked(f.monochrome != 0);
  figureColors->setChecked(f.figureColors != 0);
  widthColors_ = f.widthColors;
  for (std::size_t i = 1; i < 17; ++i)
    if (widthColorButtons[i]) widthColorButtons[i]->SetColor(f.widthColors[i]);
  for (std::size_t p = 0; p < 16; ++p) penButtons[p]->SetColor(f.penColors[p]);
  for (std::size_t p = 0; p < 17; ++p)
    widthBoxes[p]->setEditText(QString::fromStdString(f.widthTexts[p]));
  UpdateEnabling();
}

// Width boxes and keypad need width by pen. Width colours need colour by width without monochrome.
// Pen colours need colour by pen with both check boxes off, since either of those dictates the
// colours.
void CPrintWidePage::UpdateEnabling() {
  const bool byPen = widthMode->currentIndex() == 1;
  const bool colorByPen = colorMode->currentIndex() == 1;
  const bool mono = monochrome->isChecked();
  const bool fig = figureColors->isChecked();
  for (QComboBox* b : widthBoxes) b->setEnabled(byPen);
  keypad->setEnabled(byPen);
  for (std::size_t i = 1; i < 17; ++i)
    if (widthColorButtons[i]) widthColorButtons[i]->setEnabled(!mono && !colorByPen);
  for (CColorBtn* b : penButtons) b->setEnabled(colorByPen && !mono && !fig);
  figureColors->setEnabled(colorByPen);
}

void CPrintWidePage::ValidateWidths() {
  for (QComboBox* box : widthBoxes) {
    const std::string t = box->currentText().toStdString();
    double v = 0;
    // Zero is accepted, 50 is not: with a base width of 0.13, "abc", "-1" and "50" all become
    // "0.13". Good entries are rewritten too, so "0.250" becomes "0.25".
    if (!NumParseSigned(t.c_str(), &v) || v < 0 || v >= 50) v = BaseWidth();
    box->setEditText(G(v));
  }
}

// Validation must come before Form, so that the texts parsed below are numbers in range.
void CPrintWidePage::Store() {
  ValidateWidths();
  const PrintWidthColorForm f = Form();
  tagPRINTSET& s = env_.doc->m_Native.printSettings;
  s.widthMode = f.widthMode;
  s.colorMode = f.colorMode;
  s.monochrome = f.monochrome;
  s.figureColors = f.figureColors;
  // Colours of unused widths keep what the drawing already holds.
  for (std::size_t i = 1; i < 17; ++i)
    if (widths_[i] > 0) s.widthColors[i] = f.widthColors[i];
  s.penColors = f.penColors;
  for (std::size_t p = 0; p < 17; ++p) {
    double v = 0;
    NumParseSigned(f.widthTexts[p].c_str(), &v);
    s.penWidths[p] = v;
  }
  // The reference colour belongs to the program's settings, unlike the rest, which goes to the
  // drawing.
  env_.settings->prints.View_Color = referenceColor;
}

// Never refuses to be left, since ValidateWidths corrects bad widths instead of reporting them.
// Clearing the flag records that the page left last was not the continuous one.
bool CPrintWidePage::OnKillActive() {
  Store();
  Print().sheet.batchPageActive = false;
  return true;
}

void CPrintWidePage::OnCancelPage() { Store(); }

// Loads into a copy of the current form, so a file that fails to load changes neither the page nor
// the recent list.
void CPrintWidePage::ReadFile(const QString& path) {
  PrintWidthColorForm f = Form();
  if (!LoadPwcFile(path.toStdString(), f, Usable())) return;
  SetForm(f);
  if (Print().hooks.addRecent) Print().hooks.addRecent(kRecentPwc, path);
}

void CPrintWidePage::WriteFile(const QString& path) {
  if (!SavePwcFile(path.toStdString(), Form(), Usable())) return;
  if (Print().hooks.addRecent) Print().hooks.addRecent(kRecentPwc, path);
}

// Sets width by line width, colour by pen and figure colours on, with the pens in the standard 16
// colours, used width colours black and the pen widths at the base width. This changes the page
// only; the drawing follows in Store.
void CPrintWidePage::OnAllStandard() {
  PrintWidthColorForm f = Form();
  f.widthMode = 0;
  f.colorMode = 1;
  f.monochrome = 0;
  f.figureColors = 1;
  const auto& std16 = env_.settings->displays.Color16;
  for (std::size_t p = 0; p < 16; ++p) f.penColors[p] = std16[p];
  for (std::size_t i = 1; i < 17; ++i)
    if (widths_[i] > 0) f.widthColors[i] = 0;
  for (auto& t : f.widthTexts) t = G(BaseWidth()).toStdString();
  SetForm(f);
}

// Writes the page into the program's settings, not into the drawing. The default record is derived
// from those settings, so it is renewed after they are filled, and the group is saved last.
void CPrintWidePage::OnSetDefaults() {
  ValidateWidths();
  const PrintWidthColorForm f = Form();
  auto& P = env_.settings->prints;
  for (std::size_t p = 0; p < 17; ++p) {
    double v = 0;
    NumParseSigned(f.widthTexts[p].c_str(), &v);
    P.Wide_Color[p] = v;
  }
  P.Wide_Mode = f.widthMode;
  P.Color_Mode = f.colorMode;
  P.Color_Black = f.monochrome;
  P.Color_256 = f.figureColors;
  // The settings array starts at 0 while width indexes start at 1: width 1 goes to element 0 and
  // width 16 to element 15.
  for (std::size_t i = 1; i < 17; ++i)
    if (widths_[i] > 0) P.Color_Wide[i - 1] = static_cast<std::int32_t>(f.widthColors[i]);
  for (std::size_t p = 0; p < 16; ++p) P.Color[p] = f.penColors[p];
  P.View_Color = referenceColor;
  if (env_.program) env_.program->defaults = PrintDefaultsOf(*env_.settings);
  if (env_.saveGroup) env_.saveGroup(kGroupPrintColors);
}

// Blackens the colours that the current colour mode uses. Unchecking brings back no earlier
// colours; it only enables the buttons again.
void CPrintWidePage::OnMonochrome(bool checked) {
  if (checked) {
    if (colorMode->currentIndex() == 1) {
      for (CColorBtn* b : penButtons) b->SetColor(0);
    } else {
      for (std::size_t i = 1; i < 17; ++i)
        if (widthColorButtons[i]) widthColorButtons[i]->SetColor(0);
    }
    // The two check boxes exclude each other. The block spares a second UpdateEnabling, which
    // follows below anyway.
    const QSignalBlocker block(figureColors);
    figureColors->setChecked(false);
  }
  UpdateEnabling();
}

void CPrintWidePage::OnFigureColors(bool checked) {
  if (checked) {
    const auto& std16 = env_.settings->displays.Color16;
    for (std::size_t p = 0; p < 16; ++p) penButtons[p]->SetColor(std16[p]);
    const QSignalBlocker block(monochrome);
    monochrome->setChecked(false);
  }
  UpdateEnabling();
}

// On a button 80 pixels wide, x from 68 on clears the colour and a smaller x opens the chooser.
// With no colour set the chooser starts from black, and a cancelled choice leaves all as it was.
void CPrintWidePage::OnReferenceClicked(int x) {
  if (x >= referenceButton->width() - 12) {
    referenceColor = PRINT_NO_REFERENCE;
  } else {
    std::uint32_t c = referenceColor == PRINT_NO_REFERENCE ? 0 : referenceColor;
    if (!Print().hooks.chooseColor || !Print().hooks.chooseColor(c, this)) return;
    // Keeps the three colour bytes and drops whatever the chooser left in the top byte.
    referenceColor = c & 0x00FFFFFFu;
  }
  referenceButton->SetColor(referenceColor);
}

}  // namespace tv
