/*
 * Builds the settings dialogs for figure colours and layers, colours and line types, and line
 * widths, and wires them to the frame's menu commands. CAttrDlg, CWideDlg and CWideEditDlg work on
 * a copy of their values, which the caller reads back after OK and stores, while CPrimAttrDlg
 * writes to the document itself. Optional hooks such as pickColor, showMessage and editRow take
 * the place of a nested dialog or message box when they are set. The functions at the end load the
 * values from the drawing and the settings, run a dialog, and spread the result to the drawing,
 * the tool bar and the view.
 */
#include "cad/shell/dialogs/attr_settings_dlgs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <cstdio>
#include <string>

#include "cad/formats/template_file.h"
#include "cad/layers/attr_current.h"
#include "cad/model/attr_tables.h"
#include "cad/model/draw_doc.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"
#include "cad/session/draw_session.h"
#include "cad/shell/dialogs/number_keypad.h"
#include "cad/shell/dialogs/param_dlgs.h"
#include "cad/shell/dialogs/print_line_page.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/view/draw_view.h"
#include "cad/shell/widgets/combo_fill.h"
#include "cad/shell/dialogs/attr_color_button.h"
#include "cad/shell/widgets/owner_buttons.h"
#include "cad/shell/widgets/palette_colors.h"
#include "cad/shell/widgets/palette_dlgs.h"
#include "platform/cp932.h"

namespace tv {

namespace {

// Qt needs Unicode, so text held in code page 932, such as the line type names, goes through UTF-8
// first.
QString U(const std::string& cp932) { return QString::fromStdString(cw::Cp932ToUtf8(cp932)); }

// The object name carries the control id as decimal text, as it does for the other controls here.
// With auto-default off, a focused colour button does not take the Enter key away from the
// dialog's default button.
CColorBtn* RgbButton(QWidget* parent, int id, std::uint32_t rgb) {
  auto* b = new CColorBtn(parent);
  b->setObjectName(QString::number(id));
  b->SetColor(rgb);
  b->setMinimumSize(44, 20);
  b->setAutoDefault(false);
  return b;
}

// The index is both the starting selection and the result. It is overwritten before the sign test,
// so after a false return it may hold a negative value; the callers here pass a local copy and
// drop it on false.
bool Pick216(QWidget* parent, int& index) {
  CPallet216Dlg dlg(ProgramPalette(), parent);
  dlg.m_nCurrent = index;
  if (dlg.DoModal() != QDialog::Accepted) return false;
  index = dlg.m_nCurrent;
  return index >= 0;
}

// The basic-colour pop-up, then the 216 palette when more colours are
// asked for (only the pop-up in the colour correspondence mode).
bool PickBasicThen216(QWidget* parent, int& index, bool basicOnly) {
  PaletteColors pc = ProgramPalette();
  CColorBtnDlg pop(pc, parent);
  pop.m_pAnchorWnd = parent;
  pop.m_bShowOther = !basicOnly;
  if (pop.DoModal() == QDialog::Accepted && pop.m_nChosen >= 0) {
    index = pop.m_nChosen;
    return true;
  }
  // Closing the pop-up without a choice counts as a cancel unless the user asked for more colours.
  // In basic-only mode the 216 palette is never reached.
  if (basicOnly || !pop.m_bOtherRequested) return false;
  return Pick216(parent, index);
}

// A set hook receives the bare id and no message box appears, so a caller can handle the message
// without a blocking window. Otherwise the resource text is converted from UTF-8 with its explicit
// length, so it need not end in a null character.
void ShowMessageId(const std::function<void(int)>& hook, QWidget* parent, int id) {
  if (hook) {
    hook(id);
    return;
  }
  QMessageBox::warning(parent, QApplication::applicationName(),
                       QString::fromUtf8(res::String(static_cast<unsigned>(id)).data(),
                                         static_cast<qsizetype>(res::String(id).size())));
}

// The names "1" and "2" identify the two buttons whatever their caption is: CAttrDlg passes its
// own text for the first one, which still accepts the dialog.
QDialogButtonBox* OkCancel(QDialog* d, const QString& okText = QStringLiteral("OK")) {
  auto* buttons = new QDialogButtonBox(d);
  auto* ok = buttons->addButton(okText, QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  auto* cancel = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("2"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, d, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
  return buttons;
}

// The %g format gives at most six significant digits and drops trailing zeros, so 0.25 becomes
// "0.25" and 1.0 becomes "1".
QString Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return QString::fromLatin1(buf);
}

// The four choices of the width display combo (1581).
void FillWidthDisplay(QComboBox* c, int mode) {
  c->addItems({QStringLiteral("線太さを表示しない"), QStringLiteral("図面拡大のみで表示"),
               QStringLiteral("倍率100%以上で表示"), QStringLiteral("常に表示する")});
  c->setCurrentIndex(mode >= 0 && mode < 4 ? mode : 3);
}

// The position is the row number used for FigKindColorSlot, for the control ids and for the
// document's layer arrays, so reordering the labels would attach them to the wrong settings. The
// strings are read as UTF-8.
const char* const kFigKindLabels[kFigKindRows] = {
    "寸法図形", "文字", "点", "ﾊｯﾁﾝｸﾞ", "寸法線", "補助線", "寸法値", "寸法点", "寸法矢印"};

}  // namespace

// ---------------------------------------------------------------------------
// 431 "図形色とレイヤの設定"

CPrimAttrDlg::CPrimAttrDlg(CDrawDoc& doc, QWidget* parent) : CBaseDialog(431, parent), doc_(doc) {
  setWindowTitle(QStringLiteral("図形色とレイヤの設定"));
  const DocNativeState& st = doc.m_Native;
  // The mode is read once here. It decides whether the layer combos are enabled, whether the
  // picker offers more than the basic colours, and whether OK stores the layers.
  colorMode_ = st.colorMode != 0;
  std::copy(std::begin(st.itemColors), std::end(st.itemColors), colours_.begin());
  auto* top = new QVBoxLayout(this);
  auto addRows = [&](const QString& title, int first, int last) {
    auto* box = new QGroupBox(title, this);
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel(QStringLiteral("色"), box), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("ﾚｲﾔｸﾞﾙｰﾌﾟ"), box), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("ﾚｲﾔ"), box), 0, 3);
    for (int r = first; r <= last; ++r) {
      const auto i = static_cast<std::size_t>(r);
      const int line = r - first + 1;
      grid->addWidget(new QLabel(QString::fromUtf8(kFigKindLabels[r]), box), line, 0);
      const int slot = FigKindColorSlot(r);
      // A row with a negative slot has no colour of its own and gets only the two combos. Slots,
      // not rows, index colours_ and colourBtn_.
      if (slot >= 0) {
        auto* b = MakeAttrColorButton(box, 1544 + slot, -1);
        colourBtn_[static_cast<std::size_t>(slot)] = b;
        // lastInStrip is read at the moment of the click, not when the connection is made, because
        // it tells which part of the button was hit.
        connect(b, &QPushButton::clicked, this,
                [this, b, slot] { OnColorButton(slot, b->lastInStrip); });
        grid->addWidget(b, line, 1);
      }
      group_[i] = new QComboBox(box);
      group_[i]->setObjectName(QString::number(1090 + r));
      ComboAddLayerNumbers(17, group_[i]);
      layer_[i] = new QComboBox(box);
      layer_[i]->setObjectName(QString::number(1100 + r));
      ComboAddLayerNumbers(17, layer_[i]);
      // In colour mode the combos only show the layers; accept leaves the document's layer arrays
      // alone in that case.
      group_[i]->setEnabled(!colorMode_);
      layer_[i]->setEnabled(!colorMode_);
      grid->addWidget(group_[i], line, 2);
      grid->addWidget(layer_[i], line, 3);
    }
    top->addWidget(box);
  };
  addRows(QStringLiteral("図形"), 0, 3);
  addRows(QStringLiteral("寸法を図形化"), 4, 8);
  top->addWidget(new QLabel(
      QStringLiteral(
          "寸法図形は1つの図形ですので、寸法線や寸法値だけの属性を変えることはできません。"),
      this));
  auto* bottom = new QHBoxLayout;
  auto* open = new QPushButton(QStringLiteral("開く(&O)..."), this);
  open->setObjectName(QStringLiteral("1285"));
  open->setAutoDefault(false);
  connect(open, &QPushButton::clicked, this, &CPrimAttrDlg::OnOpen);
  bottom->addWidget(open);
  bottom->addStretch(1);
  bottom->addWidget(OkCancel(this));
  top->addLayout(bottom);
  Refresh();
}

// Colours come from the dialog's own copy, but layers come straight from the document, so a call
// discards layer choices not yet stored. It is therefore called only after building the dialog and
// after loading a template. Each entry of colours_ needs a button in colourBtn_, since the
// pointers are used without a test.
void CPrimAttrDlg::Refresh() {
  const DocNativeState& st = doc_.m_Native;
  for (std::size_t s = 0; s < colours_.size(); ++s) colourBtn_[s]->SetColorIndex(colours_[s]);
  // Combo entries 0 to 15 are the layer numbers themselves. Any other stored value, such as -1,
  // selects entry 16, which accept turns back into -1.
  auto show = [](QComboBox* c, int v) { c->setCurrentIndex(v >= 0 && v < 16 ? v : 16); };
  for (std::size_t r = 0; r < group_.size(); ++r) {
    show(group_[r], st.itemLayerGroups[r]);
    show(layer_[r], st.itemLayers[r]);
  }
}

// The no-colour part of the button stores -1 without opening a picker. Otherwise the picker works
// on a local index, so a cancel leaves the slot as it was.
void CPrimAttrDlg::OnColorButton(int slot, bool noColour) {
  std::int32_t& c = colours_[static_cast<std::size_t>(slot)];
  if (noColour) {
    c = -1;
  } else {
    int index = c;
    if (!(pickColor ? pickColor(index) : PickBasicThen216(this, index, colorMode_))) return;
    c = index;
  }
  colourBtn_[static_cast<std::size_t>(slot)]->SetColorIndex(c);
}

// The template's section is read into the document, and then the dialog's colours and combos are
// reloaded from there. Colours picked earlier in this session of the dialog are replaced. An empty
// file name means the file dialog was cancelled.
void CPrimAttrDlg::OnOpen() {
  const QString file =
      openFileName
          ? openFileName()
          : QFileDialog::getOpenFileName(
                this, QString(), QString(),
                QStringLiteral("Tevaraテンプレート ファイル (*.tvt);;すべてのファイル (*)"));
  if (file.isEmpty()) return;
  TemplateProgram program;
  if (!ReadTemplate(doc_, std::filesystem::path(file.toStdString()), "[color&layer]", program))
    return;
  const DocNativeState& st = doc_.m_Native;
  std::copy(std::begin(st.itemColors), std::end(st.itemColors), colours_.begin());
  Refresh();
}

void CPrimAttrDlg::accept() {
  DocNativeState& st = doc_.m_Native;
  std::copy(colours_.begin(), colours_.end(), std::begin(st.itemColors));
  // Colours are stored in both modes, layers only outside colour mode. The last entry, 16, becomes
  // -1, while entry 5 is stored as 5.
  if (!colorMode_) {
    auto value = [](QComboBox* c) { return c->currentIndex() >= 16 ? -1 : c->currentIndex(); };
    for (std::size_t r = 0; r < group_.size(); ++r) {
      st.itemLayerGroups[r] = value(group_[r]);
      st.itemLayers[r] = value(layer_[r]);
    }
  }
  doc_.SetModifiedFlag(true);
  CBaseDialog::accept();
}

// ---------------------------------------------------------------------------
// 478 "色と線種の設定"

CAttrDlg::CAttrDlg(const AttrDlgValues& v, QWidget* parent) : CBaseDialog(478, parent), v_(v) {
  setWindowTitle(QStringLiteral("色と線種の設定"));
  auto* top = new QHBoxLayout(this);
  auto* left = new QGridLayout;
  static const char* const kLabels[] = {"図形の色",      "背景の色",     "選択図形の色",
                                        "ｸﾞﾘｯﾄﾞの色",    "縮尺領域の色", "表示ﾚｲﾔの色",
                                        "ﾘﾝｸなし図形色", "参照図形の色"};
  figure_ = MakeAttrColorButton(this, 1544, v.colorIndex);
  connect(figure_, &QPushButton::clicked, this, [this] { OnColorButton(1544); });
  left->addWidget(new QLabel(QString::fromUtf8(kLabels[0]), this), 0, 0);
  left->addWidget(figure_, 0, 1);
  // The button ids run on from 1545 in the order of v_.display, and OnColorButton subtracts 1545
  // to find the entry again. Label 0 belongs to the figure colour above, hence the offset of one
  // in the labels and grid rows.
  for (int i = 0; i < kDispColorCount; ++i) {
    const int id = 1545 + i;
    auto* b = RgbButton(this, id, v.display[static_cast<std::size_t>(i)]);
    display_[static_cast<std::size_t>(i)] = b;
    connect(b, &QPushButton::clicked, this, [this, id] { OnColorButton(id); });
    auto* label = new QLabel(QString::fromUtf8(kLabels[i + 1]), this);
    if (id == 1551) label->setObjectName(QStringLiteral("1263"));
    left->addWidget(label, i + 1, 0);
    left->addWidget(b, i + 1, 1);
  }
  reverse_ = new QCheckBox(QStringLiteral("背景色と同じ場合は反転する(&R)"), this);
  reverse_->setObjectName(QStringLiteral("1436"));
  reverse_->setChecked(v.reverse);
  left->addWidget(reverse_, 8, 0, 1, 2);
  auto* presets = new QHBoxLayout;
  auto button = [this](int id, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::number(id));
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, id] { OnButton(id); });
    return b;
  };
  presets->addWidget(button(1804, QStringLiteral("背景黒(&K)")));
  presets->addWidget(button(1805, QStringLiteral("背景白(&T)")));
  left->addLayout(presets, 9, 0, 1, 2);
  top->addLayout(left);

  auto* right = new QVBoxLayout;
  auto* lines = new QGridLayout;
  lineType_ = new QComboBox(this);
  lineType_->setObjectName(QStringLiteral("1229"));
  // The text shows the number counted from one, but the item index is the stored value counted
  // from zero: line type 0 appears as "1:" and its name. Take relies on this equality.
  for (int t = 0; t < ATTR_LINE_TYPES; ++t)
    lineType_->addItem(QStringLiteral("%1:%2").arg(t + 1).arg(U(AttrLineTypeName(t))));
  lineType_->setCurrentIndex(v.lineType >= 0 && v.lineType < ATTR_LINE_TYPES ? v.lineType : 0);
  lines->addWidget(new QLabel(QStringLiteral("線種"), this), 0, 0);
  lines->addWidget(lineType_, 0, 1);
  auto* pitch = button(1221, QStringLiteral("線ﾋﾟｯﾁ(&N)..."));
  pitch->setEnabled(false);
  lines->addWidget(pitch, 0, 2);
  width_ = new QComboBox(this);
  width_->setObjectName(QStringLiteral("1218"));
  lines->addWidget(new QLabel(QStringLiteral("線太さ"), this), 1, 0);
  lines->addWidget(width_, 1, 1);
  auto* widths = button(1222, QStringLiteral("線太さ(&T)..."));
  widths->setEnabled(false);
  lines->addWidget(widths, 1, 2);
  widthDisplay_ = new QComboBox(this);
  widthDisplay_->setObjectName(QStringLiteral("1581"));
  FillWidthDisplay(widthDisplay_, v.widthDisplay);
  auto* dispLabel = new QLabel(QStringLiteral("表示(&V):"), this);
  dispLabel->setBuddy(widthDisplay_);
  lines->addWidget(dispLabel, 2, 0);
  lines->addWidget(widthDisplay_, 2, 1, 1, 2);
  right->addLayout(lines);

  auto* basicBox = new QGroupBox(QStringLiteral("基本16色"), this);
  auto* basicGrid = new QGridLayout(basicBox);
  // Two rows of eight: button 10 has the id 1037 and sits in row 1, column 2. The ids map back to
  // v_.basic by subtracting 1027.
  for (int i = 0; i < 16; ++i) {
    const int id = 1027 + i;
    auto* b = RgbButton(basicBox, id, v.basic[static_cast<std::size_t>(i)]);
    b->setMinimumSize(24, 20);
    basic_[static_cast<std::size_t>(i)] = b;
    connect(b, &QPushButton::clicked, this, [this, id] { OnColorButton(id); });
    basicGrid->addWidget(b, i / 8, i % 8);
  }
  auto* basicButtons = new QHBoxLayout;
  basicButtons->addWidget(button(1332, QStringLiteral("標準(&D)")));
  basicButtons->addWidget(button(1334, QStringLiteral("&SXF")));
  basicGrid->addLayout(basicButtons, 2, 0, 1, 8);
  right->addWidget(basicBox);
  right->addStretch(1);
  right->addWidget(OkCancel(this, QStringLiteral("閉じる")));
  top->addLayout(right);
  FillWidths();
  // The two sub-dialogs are offered once their hooks are set (after the
  // constructor); the buttons follow on the first show.
  QMetaObject::invokeMethod(
      this,
      [this, pitch, widths] {
        pitch->setEnabled(static_cast<bool>(editLinePitch));
        widths->setEnabled(static_cast<bool>(editWidths));
      },
      Qt::QueuedConnection);
}

// Widths below zero are undefined and get no item, so a combo position is not a width index;
// widthOfItem_ keeps the translation. If only widths 1, 2 and 5 are defined, positions 0, 1 and 2
// map to 1, 2 and 5, and position 3 is the "×" entry with -1. With all sixteen defined, 17 slots
// are in use.
void CAttrDlg::FillWidths() {
  QSignalBlocker block(width_);
  width_->clear();
  int select = -1;
  int n = 0;
  for (int w = 1; w < 17; ++w) {
    const double mm = v_.widths[static_cast<std::size_t>(w)];
    if (mm < 0) continue;
    width_->addItem(Num(mm));
    widthOfItem_[static_cast<std::size_t>(n)] = w;
    if (w == v_.width) select = n;
    ++n;
  }
  width_->addItem(QStringLiteral("×"));
  widthOfItem_[static_cast<std::size_t>(n)] = -1;
  // If the current width is -1 or has no defined value, the "×" entry at position n is selected.
  width_->setCurrentIndex(select >= 0 ? select : n);
}

// Updates the colour buttons only. The line type, width and display combos keep what the user
// chose, because those choices reach v_ only through Take.
void CAttrDlg::Refresh() {
  figure_->SetColorIndex(v_.colorIndex);
  for (std::size_t i = 0; i < display_.size(); ++i) display_[i]->SetColor(v_.display[i]);
  for (std::size_t i = 0; i < basic_.size(); ++i) basic_[i]->SetColor(v_.basic[i]);
}

// Colour picks are written to v_ as they happen, so only the check box and the combos remain to be
// collected. This must run before v_ is handed out or the width combo is refilled.
void CAttrDlg::Take() {
  v_.reverse = reverse_->isChecked();
  v_.lineType = lineType_->currentIndex();
  const int pos = width_->currentIndex();
  if (pos >= 0 && pos < static_cast<int>(widthOfItem_.size()))
    v_.width = widthOfItem_[static_cast<std::size_t>(pos)];
  v_.widthDisplay = widthDisplay_->currentIndex();
}

// The ids fall into three ranges: the figure colour, the seven display colours and the sixteen
// basic colours. The figure colour is kept as a palette index, the others as RGB. For those, the
// RGB is turned into an index for the picker and the chosen index is turned back through
// g_ColorTable; id 1547, for example, changes display[2].
void CAttrDlg::OnColorButton(int id) {
  auto pick = [this](int& index) { return pickColor ? pickColor(index) : Pick216(this, index); };
  if (id == 1544) {
    int index = v_.colorIndex;
    if (!pick(index) || index < 0) return;
    v_.colorIndex = index;
  } else if (id >= 1545 && id <= 1551) {
    std::uint32_t& rgb = v_.display[static_cast<std::size_t>(id - 1545)];
    int index = AttrColorIndexOf(rgb);
    // The index is checked against 0 to 255 before it is used on the colour table, because a hook
    // may return any value.
    if (!pick(index) || index < 0 || index > 255) return;
    rgb = g_ColorTable[static_cast<std::size_t>(index)];
  } else if (id >= 1027 && id <= 1042) {
    std::uint32_t& rgb = v_.basic[static_cast<std::size_t>(id - 1027)];
    int index = AttrColorIndexOf(rgb);
    if (!pick(index) || index < 0 || index > 255) return;
    rgb = g_ColorTable[static_cast<std::size_t>(index)];
  }
  Refresh();
}

void CAttrDlg::OnButton(int id) {
  switch (id) {
    case 1332:
    case 1334: {
      // Both presets are lists of sixteen palette indexes. They are resolved through g_ColorTable,
      // since v_.basic holds RGB values.
      const std::array<int, 16>& list = id == 1332 ? kStandardColorIndexes : kSxfColorIndexes;
      for (std::size_t i = 0; i < 16; ++i)
        v_.basic[i] = g_ColorTable[static_cast<std::size_t>(list[i])];
      break;
    }
    case 1804:
    case 1805: {
      const AttrDisplayColors& p =
          id == 1804 ? AttrBlackBackgroundColors() : AttrWhiteBackgroundColors();
      v_.display = p;
      break;
    }
    // The sub-dialog cases return instead of breaking, because they change no colour and the
    // buttons need no refresh.
    case 1221:
      if (editLinePitch && editLinePitch()) pitchesChanged = true;
      return;
    case 1222: {
      if (!editWidths) return;
      // The current width choice must be in v_ before the refill, since FillWidths rebuilds the
      // combo and finds the selection by v_.width. Without this step a choice made since the
      // dialog opened would be lost.
      Take();
      const int display = v_.widthDisplay;
      if (editWidths(v_.widths)) FillWidths();
      widthDisplay_->setCurrentIndex(display);
      return;
    }
    default:
      return;
  }
  Refresh();
}

void CAttrDlg::accept() {
  Take();
  // A non-zero result is the id of the message to show. The dialog then stays open, so the user
  // can change the colours.
  if (const int msg = AttrCheckDisplayColors(v_.display, v_.basic)) {
    ShowMessageId(showMessage, this, msg);
    return;
  }
  CBaseDialog::accept();
}

// ---------------------------------------------------------------------------
// 608 "線太さの編集"

CWideEditDlg::CWideEditDlg(const WideDlgValues& v, int row, QWidget* parent)
    : CBaseDialog(608, parent), v_(v), row_(row) {
  setWindowTitle(QStringLiteral("線太さの編集"));
  const auto r = static_cast<std::size_t>(row);
  // The row is used as an index unchecked, so the caller must pass a valid one. Rows below 10 are
  // the basic widths: their millimetre value is read-only and only the display can be edited.
  mm_ = v.mm[r];
  px_ = v.px[r];
  const bool basic = row < 10;
  auto* top = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  width_ = new QLineEdit(Num(mm_), this);
  width_->setObjectName(QStringLiteral("1639"));
  width_->setReadOnly(basic);
  auto* wl = new QLabel(QStringLiteral("線太さ(&W):"), this);
  wl->setBuddy(width_);
  grid->addWidget(wl, 0, 0);
  grid->addWidget(width_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("mm"), this), 0, 2);
  pixels_ = new QSpinBox(this);
  pixels_->setObjectName(QStringLiteral("1233"));
  pixels_->setRange(1, 10);
  // A pixel value of 0 means "display at the line width" and is shown by the check box. The spin
  // box cannot hold it and starts at 1 instead, as it does for any value outside 1 to 10.
  pixels_->setValue(px_ >= 1 && px_ <= 10 ? px_ : 1);
  auto* pl = new QLabel(QStringLiteral("表示(&D):"), this);
  pl->setBuddy(pixels_);
  grid->addWidget(pl, 1, 0);
  grid->addWidget(pixels_, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("ﾄﾞｯﾄ"), this), 1, 2);
  top->addLayout(grid);
  atWidth_ = new QCheckBox(QStringLiteral("線太さで表示する(&V)"), this);
  atWidth_->setObjectName(QStringLiteral("1629"));
  atWidth_->setChecked(px_ == 0);
  connect(atWidth_, &QCheckBox::toggled, this, [this] { Sync(); });
  top->addWidget(atWidth_);
  auto* bottom = new QHBoxLayout;
  keypad_ = new QPushButton(QStringLiteral("数値ｷｰ(&K)..."), this);
  keypad_->setObjectName(QStringLiteral("1265"));
  keypad_->setAutoDefault(false);
  connect(keypad_, &QPushButton::clicked, this, [this] {
    QLineEdit* edit = width_;
    // The spin box offers no public access to its inner line edit, so it is looked up as a child
    // widget. A read-only width must not receive keypad input, which is why the pixel field is
    // used there.
    if (pixels_->hasFocus() || width_->isReadOnly())
      if (auto* e = pixels_->findChild<QLineEdit*>()) edit = e;
    OpenKeypadForEdit(edit, this);
  });
  bottom->addWidget(keypad_);
  bottom->addStretch(1);
  bottom->addWidget(OkCancel(this));
  top->addLayout(bottom);
  Sync();
}

// For a basic row displayed at its line width, neither field can be edited, so the keypad has no
// target and is disabled. An extended row still has its editable width.
void CWideEditDlg::Sync() {
  const bool atWidth = atWidth_->isChecked();
  pixels_->setEnabled(!atWidth);
  keypad_->setEnabled(!(row_ < 10 && atWidth));
}

void CWideEditDlg::accept() {
  if (row_ > 10) {
    const std::string text = width_->text().trimmed().toStdString();
    double mm = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), mm);
    // The whole text must be one number: from_chars stops at the first character it cannot use, so
    // "0.5mm" leaves end before the end of the text and is refused. Empty and negative input is
    // refused too, and the dialog stays open with the text selected.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || mm < 0) {
      RefuseBeep();
      width_->setFocus();
      width_->selectAll();
      return;
    }
    // A clash with the other widths ends the dialog as a cancel after the message, so the caller
    // keeps the old values of the row. mm_ is assigned only once this test has passed.
    if (AttrExtendedWidthClashes(v_.mm, row_, mm)) {
      ShowMessageId(showMessage, this, 800);
      CBaseDialog::reject();
      return;
    }
    mm_ = mm;
  }
  // The pixel value is taken for basic and extended rows alike, with 0 for display at the line
  // width.
  px_ = atWidth_->isChecked() ? 0 : pixels_->value();
  CBaseDialog::accept();
}

// ---------------------------------------------------------------------------
// 607 "線太さの設定"

namespace {

// The first column is hidden by giving it no width; Fill stores the row number in it. The minimum
// section size has to be zero first, or the header would not shrink that far.
QTreeWidget* WidthList(QWidget* parent, int id) {
  auto* l = new QTreeWidget(parent);
  l->setObjectName(QString::number(id));
  l->setColumnCount(3);
  l->setHeaderLabels({QString(), QStringLiteral("太さ"), QStringLiteral("表示")});
  l->setRootIsDecorated(false);
  l->setMinimumSize(220, 120);
  // A first column of no width, then two halves.
  l->header()->setMinimumSectionSize(0);
  l->header()->resizeSection(0, 0);
  l->header()->resizeSection(1, 108);
  l->header()->resizeSection(2, 108);
  return l;
}

}  // namespace

// The list signals are connected before Fill runs, so the rule of one selection across both lists
// already holds for the first row it selects.
CWideDlg::CWideDlg(const WideDlgValues& v, QWidget* parent) : CBaseDialog(607, parent), v_(v) {
  setWindowTitle(QStringLiteral("線太さの設定"));
  auto* top = new QVBoxLayout(this);
  auto* lists = new QHBoxLayout;
  auto addList = [&](QTreeWidget*& list, int id, const QString& label) {
    auto* col = new QVBoxLayout;
    list = WidthList(this, id);
    auto* l = new QLabel(label, this);
    l->setBuddy(list);
    col->addWidget(l);
    col->addWidget(list);
    lists->addLayout(col);
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this] { OnEdit(); });
  };
  addList(basic_, 1603, QStringLiteral("基本(&B):"));
  addList(extended_, 1245, QStringLiteral("拡張(&X):"));
  // One selection between the two lists.
  connect(basic_, &QTreeWidget::itemSelectionChanged, this, [this] {
    // The test for an empty selection stops the two handlers from undoing each other: clearing one
    // list fires its own signal, which then does nothing.
    if (!basic_->selectedItems().isEmpty()) extended_->clearSelection();
  });
  connect(extended_, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (!extended_->selectedItems().isEmpty()) basic_->clearSelection();
  });
  top->addLayout(lists);
  auto* grid = new QGridLayout;
  standard_ = new QComboBox(this);
  standard_->setObjectName(QStringLiteral("1218"));
  for (int w = 1; w <= 9; ++w) standard_->addItem(Num(v.mm[static_cast<std::size_t>(w)]));
  standard_->addItem(QStringLiteral("×"));
  // Widths 1 to 9 sit at positions 0 to 8, so standard width 4 selects position 3. Any other value
  // selects "×" at position 9.
  standard_->setCurrentIndex(v.standard >= 1 && v.standard <= 9 ? v.standard - 1 : 9);
  auto* sl = new QLabel(QStringLiteral("標準太さ(&W):"), this);
  sl->setBuddy(standard_);
  grid->addWidget(sl, 0, 0);
  grid->addWidget(standard_, 0, 1);
  display_ = new QComboBox(this);
  display_->setObjectName(QStringLiteral("1581"));
  FillWidthDisplay(display_, v.display);
  auto* dl = new QLabel(QStringLiteral("表示(&V):"), this);
  dl->setBuddy(display_);
  grid->addWidget(dl, 1, 0);
  grid->addWidget(display_, 1, 1);
  top->addLayout(grid);
  auto* bottom = new QHBoxLayout;
  auto* edit = new QPushButton(QStringLiteral("編集(&E)..."), this);
  edit->setObjectName(QStringLiteral("1249"));
  edit->setAutoDefault(false);
  connect(edit, &QPushButton::clicked, this, &CWideDlg::OnEdit);
  auto* defaults = new QPushButton(QStringLiteral("既定値に設定(&D)"), this);
  defaults->setObjectName(QStringLiteral("1332"));
  defaults->setAutoDefault(false);
  connect(defaults, &QPushButton::clicked, this, &CWideDlg::OnDefaults);
  bottom->addWidget(edit);
  bottom->addWidget(defaults);
  bottom->addStretch(1);
  bottom->addWidget(OkCancel(this));
  top->addLayout(bottom);
  Fill(1);
}

// Rebuilds both lists from v_. Rows 1 to 9 go to the basic list and 11 to 16 to the extended one;
// row 10 belongs to neither. Signals are blocked while clearing so that the selection handlers do
// not run on half-emptied lists.
void CWideDlg::Fill(int selectRow) {
  for (QTreeWidget* l : {basic_, extended_}) {
    QSignalBlocker block(l);
    l->clear();
  }
  for (int w = 1; w < 17; ++w) {
    if (w == 10) continue;
    const auto i = static_cast<std::size_t>(w);
    QTreeWidget* l = w < 10 ? basic_ : extended_;
    auto* item = new QTreeWidgetItem(l);
    // The lists start at different rows, so each item carries its real index. OnEdit reads it back
    // instead of working it out from the position.
    item->setData(0, Qt::UserRole, w);
    const QString mm = v_.mm[i] < 0 ? QString() : QStringLiteral("%1 mm").arg(Num(v_.mm[i]));
    item->setText(1, mm);
    // A pixel value of 0 repeats the millimetre text in the display column, so 0.25 mm with 0
    // shows "0.25 mm" twice, and with 3 it shows the dot count 3. An undefined width leaves the
    // first text empty.
    item->setText(2, v_.px[i] == 0 ? mm : QStringLiteral("%1 ﾄﾞｯﾄ").arg(v_.px[i]));
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    if (w == selectRow) l->setCurrentItem(item);
  }
}

// Serves both the edit button and a double click. The basic list is asked first, and with no
// selection nothing happens. Values go through local copies, so a cancelled edit leaves v_
// unchanged.
void CWideDlg::OnEdit() {
  QTreeWidgetItem* item = nullptr;
  if (!basic_->selectedItems().isEmpty()) item = basic_->selectedItems().front();
  else if (!extended_->selectedItems().isEmpty()) item = extended_->selectedItems().front();
  if (!item) return;
  const int row = item->data(0, Qt::UserRole).toInt();
  const auto r = static_cast<std::size_t>(row);
  double mm = v_.mm[r];
  int px = v_.px[r];
  bool ok;
  if (editRow) {
    ok = editRow(v_, row, mm, px);
  } else {
    CWideEditDlg dlg(v_, row, this);
    ok = dlg.DoModal() == QDialog::Accepted;
    mm = dlg.Width();
    px = dlg.Pixels();
  }
  if (!ok) return;
  // The width itself is taken over only for extended rows; basic rows change just their pixel
  // value. The lists are then rebuilt with the edited row selected again.
  if (row > 10) v_.mm[r] = mm;
  v_.px[r] = px;
  Fill(row);
}

void CWideDlg::Take() {
  v_.standard = AttrWidthIndexFromCombo(standard_->currentIndex());
  v_.display = display_->currentIndex();
}

// Hands the current values to the hook and leaves the dialog open, so storing defaults is separate
// from accepting the values for the drawing.
void CWideDlg::OnDefaults() {
  Take();
  if (saveDefaults) saveDefaults(v_);
}

void CWideDlg::accept() {
  Take();
  CBaseDialog::accept();
}

// ---------------------------------------------------------------------------
// The frame's commands

namespace {

// The menu commands of the settings dialogs (they have no symbol).
constexpr unsigned kColorAndLineTypeSettings = 32880;  // "色と線種の設定"
constexpr unsigned kFigureColorAndLayerSettings = 33351;  // "図形色とレイヤの設定"
constexpr unsigned kLineWidthSettings = 33294;  // "線太さの設定"
constexpr unsigned kLineTypePitchSettings = 33293;  // "線種ピッチの設定"

// Gives null when the frame's view is not a CDrawView or there is none, so the callers test the
// result before using it.
CDrawView* FrameView(CMainFrame& frame) { return dynamic_cast<CDrawView*>(frame.DrawView()); }

// The widths dialog on the drawing (33294 and "線太さ(&T)..."): OK stores the
// widths and pixel widths that are not negative, the standard width and
// the display mode.  true on OK.
bool EditLineWidths(CDrawDoc& doc, DrawAppSettings& settings, QWidget* parent) {
  auto& D = settings.values.displays;
  WideDlgValues v;
  v.mm = doc.m_WidthMm;
  std::copy(doc.m_WidthPx.begin(), doc.m_WidthPx.end(), v.px.begin());
  v.standard = D.Wide_Base;
  v.display = D.View_Wide;
  CWideDlg dlg(v, parent);
  // Runs while the dialog is still open and writes to the application settings, not to the
  // drawing. Negative widths are skipped, which keeps the earlier default for that entry.
  dlg.saveDefaults = [&settings](const WideDlgValues& w) {
    auto& values = settings.values;
    for (std::size_t i = 0; i < w.mm.size(); ++i) {
      if (w.mm[i] < 0) continue;
      values.prints.Line_Wide[i] = w.mm[i];
      values.displays.View_Wides[i] = w.px[i];
    }
    values.displays.Wide_Base = w.standard;
    values.displays.View_Wide = w.display;
    settings.LoadSaveSettings(18);
  };
  if (dlg.DoModal() != QDialog::Accepted) return false;
  const WideDlgValues out = dlg.Values();
  for (std::size_t i = 0; i < out.mm.size(); ++i) {
    if (out.mm[i] < 0) continue;
    doc.m_WidthMm[i] = out.mm[i];
    doc.m_WidthPx[i] = out.px[i];
  }
  D.Wide_Base = out.standard;
  D.View_Wide = out.display;
  doc.SetModifiedFlag(true);
  return true;
}

// The sheet "線種ピッチの設定" with the line pitch page on the drawing's dash
// patterns (33293 and "線ﾋﾟｯﾁ(&N)..."); the page edits the drawing at once.
// true when a pattern changed.
bool EditLinePitches(CDrawDoc& doc, DrawAppSettings& settings, PrintProgram& print,
                     QWidget* parent) {
  // A full copy, needed because the page changes the drawing's table directly. The dialog result
  // says nothing about changes already made, so it is ignored and the comparison below decides.
  const auto before = doc.m_LineTypes;
  PrintSheetEnv env;
  env.doc = &doc;
  env.print = &print;
  env.settings = &settings.values;
  env.program = &settings.program.print;
  env.saveGroup = [&settings](int group) { settings.LoadSaveSettings(group); };
  CBasePropertySheet sheet(QStringLiteral("線種ピッチの設定"), parent);
  sheet.AddPage(new CPrintLinePage(env));
  sheet.DoModal();
  // Two patterns are equal when both the count and the whole lengths array match, including
  // entries beyond the count.
  const auto same = [](const tagLINETYPE& a, const tagLINETYPE& b) {
    return a.count == b.count && std::equal(std::begin(a.lengths), std::end(a.lengths),
                                            std::begin(b.lengths));
  };
  if (std::equal(before.begin(), before.end(), doc.m_LineTypes.begin(), same)) return false;
  doc.SetModifiedFlag(true);
  return true;
}

// After the widths changed: the current width from the tool bar, the width
// button refilled from the drawing's table and showing it.
void TakeToolBarWidth(CDrawDoc& doc, AppAttributes app) {
  const int w = app.ToolBarGetWidthIndex();
  // Index 10 is not a selectable width, and a value out of range means the tool bar has no usable
  // one. In these cases the drawing keeps its current width, which is then shown on the button.
  if (w >= 0 && w < DOC_WIDTHS && w != 10) doc.m_nCurWidth = w;
  app.FillWidthButton(doc.m_WidthMm);
  app.SelectWidthButton(doc.m_nCurWidth);
}

void RunAttrDialog(CMainFrame& frame, DrawAppSettings& settings, PrintProgram& print) {
  CDrawView* view = FrameView(frame);
  if (!view) return;
  CDrawDoc& doc = view->Doc();
  DrawSession& ds = view->Session();
  auto& D = settings.values.displays;
  AppAttributes app = ds.CurrentAttrs();
  AttrDlgValues v;
  v.colorIndex = app.settings.colorIndex;
  // The order must match the seven colour rows of CAttrDlg and the kDisp indexes used after OK,
  // starting with the background and ending with the reference colour.
  v.display = {D.Back_Color, D.Hit_Color,    D.Grid_Color, D.Scale_Color,
               D.View_Color, D.Normal_Color, D.Refer_Color};
  v.reverse = D.Reverse_Color != 0;
  v.lineType = doc.m_nCurLineType;
  v.width = doc.m_nCurWidth;
  v.widths = doc.m_WidthMm;
  v.widthDisplay = D.View_Wide;
  v.basic = D.Color16;
  CAttrDlg dlg(v, &frame);
  // The sub-dialogs store their results in the drawing when they finish, independently of this
  // dialog's OK. The lambdas refer to dlg itself so that it becomes the parent window of the
  // nested dialog.
  dlg.editLinePitch = [&doc, &settings, &print, &dlg] {
    return EditLinePitches(doc, settings, print, &dlg);
  };
  dlg.editWidths = [&doc, &settings, &dlg](std::array<double, 17>& widths) {
    if (!EditLineWidths(doc, settings, &dlg)) return false;
    // The table is copied back from the drawing, since negative entries were not stored there and
    // the combo should list what the drawing really holds.
    widths = doc.m_WidthMm;
    return true;
  };
  if (dlg.DoModal() != QDialog::Accepted) return;
  const AttrDlgValues out = dlg.Values();
  // The dialog's values, then the display settings saved.
  app.settings.colorIndex = out.colorIndex;
  // The mask keeps the table index within 0 to 255; an index of -1, for example, would read entry
  // 255.
  app.settings.colorRgb = g_ColorTable[static_cast<std::size_t>(out.colorIndex & 0xFF)];
  D.Back_Color = out.display[kDispBackground];
  D.Hit_Color = out.display[kDispSelected];
  D.Grid_Color = out.display[kDispGrid];
  D.Scale_Color = out.display[kDispScaleArea];
  D.View_Color = out.display[kDispOtherLayers];
  D.Normal_Color = out.display[kDispUnlinked];
  D.Refer_Color = out.display[kDispReference];
  D.Reverse_Color = out.reverse ? 1 : 0;
  D.View_Wide = out.widthDisplay;
  D.Color16 = out.basic;
  // The palette indexes are derived from the RGB values here, so both forms of the sixteen basic
  // colours stay in step.
  for (std::size_t i = 0; i < 16; ++i) settings.color16Index[i] = AttrColorIndexOf(out.basic[i]);
  app.SetBasicColors(out.basic);
  // Printing and the exports go by the new standard colours.
  ds.settings.print.standardIndexes = app.settings.basicIndexes;
  settings.LoadSaveSettings(3);
  // The drawing takes the line type, the width and the colour.
  doc.m_nCurLineType = out.lineType;
  app.SelectLineTypeButton(out.lineType);
  // The "×" entry arrives as -1 and leaves the tool bar's width alone. The chosen width reaches
  // the drawing by way of the tool bar, because TakeToolBarWidth reads it from there, so the
  // button must be set first.
  if (out.width >= 0) app.SelectWidthButton(out.width);
  TakeToolBarWidth(doc, app);
  SetCurrentAttributes(doc, app, AttrColorIndexOf(app.settings.colorRgb), -1, -1, true);
  // The view's colours and the drawing's copy of the colour table.
  DisplayState& disp = ds.settings.display;
  // The view keeps its own copies of the colours, so they are set here as well; the erase colour
  // follows the background.
  disp.crErase = disp.crBackground = D.Back_Color;
  disp.crSelected = D.Hit_Color;
  disp.crGrid = D.Grid_Color;
  disp.crScaleArea = D.Scale_Color;
  disp.crDisplayLayer = D.View_Color;
  disp.crNoLink = D.Normal_Color;
  disp.crReference = D.Refer_Color;
  ds.docSettings.backgroundColor = D.Back_Color;
  // Only the lower 24 bits are compared, so a value with a set top byte, such as 0xFF000000, still
  // counts as black.
  ds.docSettings.blackBackground = (D.Back_Color & 0xFFFFFF) == 0;
  ds.docSettings.reverseColors = out.reverse;
  CopyColorTable(doc, true, out.reverse, D.Back_Color);
  view->SetLineWidthDisplay(D.View_Wide);
  view->RefreshView();
}

}  // namespace

// Returns true only on OK. The dialog stores its values in the document itself, so nothing is
// copied back here.
bool RunFigureColorAndLayerDialog(CDrawDoc& doc, QWidget* parent) {
  CPrimAttrDlg dlg(doc, parent);
  return dlg.DoModal() == QDialog::Accepted;
}

// The handlers hold references to the frame, the settings and the print program, so these must
// outlive the command map. The view is looked up at each call, because the active one can change
// between commands; without a drawing view a command does nothing.
void RegisterAttributeSettingsCommands(CommandMap& map, CMainFrame& frame,
                                       DrawAppSettings& settings, PrintProgram& print) {
  map.On(kColorAndLineTypeSettings, [&frame, &settings, &print] {
    RunAttrDialog(frame, settings, print);
  });
  map.On(kFigureColorAndLayerSettings, [&frame] {
    CDrawView* view = FrameView(frame);
    if (view) RunFigureColorAndLayerDialog(view->Doc(), &frame);
  });
  map.On(kLineTypePitchSettings, [&frame, &settings, &print] {
    CDrawView* view = FrameView(frame);
    if (!view) return;
    // The view takes the drawing's patterns when it draws again.
    if (EditLinePitches(view->Doc(), settings, print, &frame)) view->RefreshView();
  });
  map.On(kLineWidthSettings, [&frame, &settings] {
    CDrawView* view = FrameView(frame);
    if (!view) return;
    // After a cancel, the tool bar and the view are left untouched. After OK, the tool bar is
    // refilled from the new widths and the view gets the display mode before it is redrawn.
    if (!EditLineWidths(view->Doc(), settings, &frame)) return;
    TakeToolBarWidth(view->Doc(), view->Session().CurrentAttrs());
    view->SetLineWidthDisplay(settings.values.displays.View_Wide);
    view->RefreshView();
  });
}

}  // namespace tv
