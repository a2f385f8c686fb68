/*
 * Builds the three hatch dialogs over data objects owned by the caller and hooks them into the
 * session. Each constructor fills its widgets from the data; OK copies the field texts back and
 * lets the data's OnOK judge them, and a refusal beeps or reports a field, moves the focus and
 * keeps the window open. The pattern dialog also writes to its data while it is open, and its
 * preview boxes read that same object, so a change there needs only a repaint. The Run functions
 * turn the modal result into 1 or 2, and the install function at the end makes the commands reach
 * them.
 */
#include "cad/shell/dialogs/hatch_dlgs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

#include "cad/annotation/hatch_engine.h"
#include "cad/engine/axis_angle.h"
#include "cad/engine/number_input.h"
#include "cad/session/draw_session.h"
#include "cad/shell/widgets/dialog_base.h"
#include "platform/cp932.h"

namespace tv {

namespace {

// Pattern names and labels are held in CP932 and must pass through here before Qt shows them. Q
// below is for strings that are already UTF-8, such as the angle text, which accept() also writes
// back as UTF-8.
QString FromCp932(const std::string& s) { return QString::fromStdString(cw::Cp932ToUtf8(s)); }
QString Q(const std::string& s) { return QString::fromStdString(s); }

// One preview box: the pattern of its kind laid one pixel per drawing unit,
// with the selection frame.
class HatchPreviewBox : public QWidget {
 public:
  // The box keeps a reference to the dialog's data and no pattern state of its own, so the data,
  // including the hatch it points to, must outlive the box.
  HatchPreviewBox(int kind, CHattingDlgData& data, std::function<void(int, bool)> clicked,
                  QWidget* parent)
      : QWidget(parent), kind_(kind), data_(data), clicked_(std::move(clicked)) {
    setObjectName(QStringLiteral("preview%1").arg(kIdcHatPreview0 + kind));
    setMinimumSize(96, 64);
  }

 protected:
  // The pattern is computed again on each paint from the current data, so update() is enough after
  // a change of angle, pitch or selection. A kind that is not allowed, or a screen that is
  // switched off, shows just the background and the frame.
  void paintEvent(QPaintEvent*) override {
    QPainter g(this);
    const QColor back = palette().color(QPalette::Base);
    const QColor ink = palette().color(QPalette::Text);
    QRect r = rect().adjusted(2, 2, -2, -2);
    g.fillRect(r, back);
    const bool allowed = data_.KindAllowed(kind_);
    // At the minimum size of 96 by 64, r is 92 by 60 and area is 88 by 54, starting at (4, 4). The
    // size test below keeps a box squeezed to nothing from asking for a pattern.
    QRect area = r.adjusted(2, 2, -2, -4);
    if (allowed && area.width() > 0 && area.height() > 0) {
      const bool screen = kind_ == HATCH_KIND_SCREEN;
      if (!screen || data_.bShowScreen) {
        // The screen is drawn at angle 0 whatever the angle field says, which is why OnAngleText
        // leaves its box out when it repaints.
        const double angle = screen ? 0 : AngleToSurvey(data_.angle);
        const HatchPreview p =
            MakeHatchPreview(kind_, area.width(), area.height(), angle, *data_.hatch);
        g.save();
        g.setClipRect(area);
        if (p.solid) g.fillRect(area, ink);
        g.setPen(QPen(ink, 1));
        // Pattern coordinates start at the lower left with y upwards, while Qt's y runs down.
        // QRect::bottom() is the last row inside the area, so 1 is added to reach its lower edge:
        // with top 4 and height 54, bottom() is 57, y = 0 maps to 58 and y = 54 maps to 4.
        const auto map = [&area](const std::pair<double, double>& v) {
          return QPointF(area.left() + v.first, area.bottom() + 1 - v.second);
        };
        // Segments are stored as consecutive pairs of end points, hence the step of 2. Testing i +
        // 1 against the size skips an unpaired last point and is also right for an empty list,
        // where size() - 1 would wrap around.
        for (std::size_t i = 0; i + 1 < p.segments.size(); i += 2)
          g.drawLine(map(p.segments[i]), map(p.segments[i + 1]));
        for (const auto& d : p.dots) g.drawPoint(map(d));
        g.restore();
      }
    }
    // The selection frame: two nested one-pixel frames just inside.
    const QColor frame = data_.selected == kind_ ? QColor(0, 0, 255) : back;
    // An unselected box draws the same frames in the background colour. A one-pixel pen makes
    // drawRect cover one pixel more than the given width and height, so the right and bottom edges
    // are pulled in by one more; otherwise they would fall outside the widget. The two frames fill
    // the two-pixel margin left around r.
    g.setPen(frame);
    g.setBrush(Qt::NoBrush);
    g.drawRect(rect().adjusted(0, 0, -1, -1));
    g.drawRect(rect().adjusted(1, 1, -2, -2));
  }
  // Qt delivers the first press of a double click here, so the callback runs with false before
  // mouseDoubleClickEvent runs it with true.
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && clicked_) clicked_(kind_, false);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && clicked_) clicked_(kind_, true);
  }

 private:
  int kind_;
  CHattingDlgData& data_;
  std::function<void(int, bool)> clicked_;
};

// Box clicks, the check boxes and the angle text go to the data at once, not on OK, and this class
// does not put old values back when it is rejected. A caller that wants to drop the changes on
// result 2 needs its own copy.
class CHattingDlg : public CBaseDialog {
 public:
  CHattingDlg(CHattingDlgData& data, QWidget* parent) : CBaseDialog(kDlgHatting, parent), d_(data) {
    setWindowTitle(QStringLiteral("パターン"));
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    for (int k = 0; k < kHatchSettingCount; ++k) {
      auto* cell = new QVBoxLayout;
      auto* name =
          new QLabel(FromCp932(d_.hatch->patterns[static_cast<std::size_t>(k)].name), this);
      // The screen's name label is kept because RefreshLabels rewrites it; the other name labels
      // are set once, here.
      if (k == HATCH_KIND_SCREEN) {
        name->setObjectName(QString::number(kIdcHatScreenName));
        screenName_ = name;
      }
      // The double-click flag is dropped, so a double click does no more than select the box.
      boxes_[static_cast<std::size_t>(k)] = new HatchPreviewBox(
          k, d_, [this](int kind, bool) { OnBox(kind); }, this);
      labels_[static_cast<std::size_t>(k)] = new QLabel(this);
      labels_[static_cast<std::size_t>(k)]->setObjectName(QString::number(kIdcHatLabel0 + k));
      cell->addWidget(name);
      cell->addWidget(boxes_[static_cast<std::size_t>(k)], 1);
      cell->addWidget(labels_[static_cast<std::size_t>(k)]);
      // Three boxes to a row: k = 5 lands in row 1, column 2.
      grid->addLayout(cell, k / 3, k % 3);
    }
    top->addLayout(grid, 1);

    auto* row = new QHBoxLayout;
    auto* angleLabel = new QLabel(QStringLiteral("角度(&A):"), this);
    angle_ = new QComboBox(this);
    angle_->setObjectName(QString::number(kIdcHatAngle));
    angle_->setEditable(true);
    angle_->setCompleter(nullptr);
    angle_->setInsertPolicy(QComboBox::NoInsert);
    angle_->setToolTip(QStringLiteral("-360 < A < 360 の角度を入力"));
    FillAngleCombo([this](const std::string& t) { angle_->addItem(FromCp932(t)); });
    // Must follow the filling: the first item added to an empty combo box becomes current and puts
    // its own text in the edit line, which would replace the data's angle.
    angle_->setEditText(Q(d_.angleText));
    angleLabel->setBuddy(angle_);
    auto* keypad = new QPushButton(QStringLiteral("数値ｷｰ(&K)..."), this);
    keypad->setAutoDefault(false);
    // The keypad is a process-wide hook that may be unset. The button's state is fixed when the
    // dialog is made, so the click handler tests the hook again.
    keypad->setEnabled(static_cast<bool>(g_OpenKeypadForItem));
    connect(keypad, &QPushButton::clicked, this, [this] {
      if (g_OpenKeypadForItem && angle_->lineEdit()) {
        g_OpenKeypadForItem(angle_->lineEdit(), this, nullptr);
        OnAngleText(angle_->currentText());
      }
    });
    row->addWidget(angleLabel);
    row->addWidget(angle_, 1);
    row->addWidget(keypad);
    top->addLayout(row);

    auto* checks = new QHBoxLayout;
    screen_ = new QCheckBox(Q(d_.ScreenCheckText()), this);
    screen_->setObjectName(QString::number(kIdcHatShowScreen));
    // Set before the signal is connected, so showing the stored state does not write it back to
    // the data. The real-size box below follows the same order.
    screen_->setChecked(d_.bShowScreen != 0);
    screen_->setVisible(d_.ScreenCheckShown());
    connect(screen_, &QCheckBox::toggled, this, [this](bool on) {
      d_.bShowScreen = on ? 1 : 0;
      boxes_[HATCH_KIND_SCREEN]->update();
    });
    realSize_ = new QCheckBox(QStringLiteral("実寸値(S)"), this);
    realSize_->setObjectName(QString::number(kIdcHatRealSize));
    realSize_->setChecked(d_.RealSize());
    // The data must switch first, because RefreshLabels asks it for the new label texts.
    connect(realSize_, &QCheckBox::toggled, this, [this](bool on) {
      d_.SetRealSize(on);
      RefreshLabels();
    });
    checks->addWidget(screen_);
    checks->addWidget(realSize_);
    checks->addStretch(1);
    top->addLayout(checks);

    auto* buttons = new QHBoxLayout;
    auto* edit = new QPushButton(QStringLiteral("編集(&E)..."), this);
    edit->setObjectName(QString::number(kIdcHatEdit));
    edit->setAutoDefault(false);
    connect(edit, &QPushButton::clicked, this, [this] {
      if (d_.EditSelected()) RefreshLabels();
    });
    auto* defaults = new QPushButton(QStringLiteral("既定値に設定(&D)"), this);
    defaults->setObjectName(QString::number(kIdcHatDefaults));
    defaults->setAutoDefault(false);
    connect(defaults, &QPushButton::clicked, this, [this] {
      if (d_.storeDefaults) d_.storeDefaults();
    });
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    buttons->addWidget(edit);
    buttons->addWidget(defaults);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    top->addLayout(buttons);

    // Connected only after the combo box is filled and its text set; earlier, those steps would
    // run OnAngleText while the dialog is still being built.
    connect(angle_, &QComboBox::editTextChanged, this,
            [this](const QString& t) { OnAngleText(t); });
    RefreshLabels();
  }

  // The raw text goes into the data before the check, so after a refusal the data holds the
  // refused text until the next try.
  void accept() override {
    d_.angleText = angle_->currentText().trimmed().toStdString();
    if (!d_.OnOK()) {
      QApplication::beep();
      angle_->setFocus();
      return;
    }
    QDialog::accept();
  }

 private:
  void OnBox(int kind) {
    // When the data refuses the choice nothing is repainted. Otherwise all boxes are, since the
    // old frame has to go as well as the new one appear.
    if (!d_.Select(kind)) return;
    for (auto* b : boxes_) b->update();
  }
  // Runs on each edit of the angle field. Refused text leaves the previews as they are and beeps,
  // except when it is empty or a lone "-", so that typing "-45" does not beep at its first
  // character.
  void OnAngleText(const QString& t) {
    if (!d_.TakeAngleText(t.trimmed().toStdString())) {
      // An empty or partly typed text waits for more.
      if (!t.trimmed().isEmpty() && t.trimmed() != QStringLiteral("-")) QApplication::beep();
      return;
    }
    for (int k = 0; k < HATCH_KIND_SCREEN; ++k) boxes_[static_cast<std::size_t>(k)]->update();
  }
  // Brings everything that depends on the pitches, the real-size mode or the screen's settings up
  // to date. The constructor calls it last because it needs the labels, the boxes and the screen
  // check box to exist.
  void RefreshLabels() {
    for (int k = 0; k < kHatchSettingCount; ++k)
      labels_[static_cast<std::size_t>(k)]->setText(FromCp932(d_.Label(k)));
    if (screenName_) screenName_->setText(FromCp932(d_.ScreenName()));
    screen_->setText(Q(d_.ScreenCheckText()));
    for (auto* b : boxes_) b->update();
  }

  CHattingDlgData& d_;
  std::array<HatchPreviewBox*, kHatchSettingCount> boxes_{};
  std::array<QLabel*, kHatchSettingCount> labels_{};
  QLabel* screenName_ = nullptr;
  QComboBox* angle_ = nullptr;
  QCheckBox* screen_ = nullptr;
  QCheckBox* realSize_ = nullptr;
};

class CChangeHatDlg : public CBaseDialog {
 public:
  CChangeHatDlg(CChangeHatDlgData& data, QWidget* parent)
      : CBaseDialog(kDlgChangeHatch, parent), d_(data) {
    setWindowTitle(QStringLiteral("パターンの編集"));
    auto* top = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("間隔"), this);
    auto* form = new QGridLayout(group);
    // Makes an editable distance field. As with the angle field, the data's text is set after the
    // list is filled so that the first item does not replace it.
    const auto combo = [this](int id, const std::string& text) {
      auto* c = new QComboBox(this);
      c->setObjectName(QString::number(id));
      c->setEditable(true);
      c->setCompleter(nullptr);
      c->setInsertPolicy(QComboBox::NoInsert);
      FillDistanceCombo([c](const std::string& t) { c->addItem(FromCp932(t)); });
      c->setEditText(Q(text));
      return c;
    };
    v1_ = combo(kIdcChangeHatPitch1, d_.text1);
    v2_ = combo(kIdcChangeHatPitch2, d_.text2);
    auto* l1 = new QLabel(QStringLiteral("(&1):"), this);
    auto* l2 = new QLabel(QStringLiteral("(&2):"), this);
    l1->setBuddy(v1_);
    l2->setBuddy(v2_);
    form->addWidget(l1, 0, 0);
    form->addWidget(v1_, 0, 1);
    form->addWidget(l2, 1, 0);
    form->addWidget(v2_, 1, 1);
    // A pattern with a single line family has no second pitch, so that field is shown but
    // disabled.
    const bool two = d_.families > 1;
    v2_->setEnabled(two);
    l2->setEnabled(two);
    top->addWidget(group);
    // The edit line of an editable combo box hands its focus to the box, so filtering the box
    // itself is enough to see the field being entered.
    v1_->installEventFilter(this);
    v2_->installEventFilter(this);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel->setObjectName(QStringLiteral("2"));
    auto* keypad = new QPushButton(QStringLiteral("数値ｷｰ(&K)..."), this);
    keypad->setAutoDefault(false);
    keypad->setEnabled(static_cast<bool>(g_OpenKeypadForItem));
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(keypad, &QPushButton::clicked, this, [this] {
      // A click can move the focus to the button, so the target is the field last entered, as
      // noted by eventFilter. The first field is the fallback, also when the second is disabled.
      QComboBox* c = d_.lastFocus == kIdcChangeHatPitch2 && v2_->isEnabled() ? v2_ : v1_;
      if (g_OpenKeypadForItem && c->lineEdit()) g_OpenKeypadForItem(c->lineEdit(), this, nullptr);
    });
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(keypad);
    top->addLayout(buttons);
  }

  // OnOK gets the beep as a callback and reports the refused field through focus. Any id but the
  // second pitch's, including the initial 0, sends the focus to the first field.
  void accept() override {
    d_.text1 = v1_->currentText().trimmed().toStdString();
    d_.text2 = v2_->currentText().trimmed().toStdString();
    int focus = 0;
    if (!d_.OnOK([] { QApplication::beep(); }, &focus)) {
      (focus == kIdcChangeHatPitch2 ? v2_ : v1_)->setFocus();
      return;
    }
    QDialog::accept();
  }

 protected:
  // Only takes note of the focus and passes the event on; swallowing it here would stop the field
  // from handling its own focus.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::FocusIn)
      d_.lastFocus = o == v2_ ? kIdcChangeHatPitch2 : kIdcChangeHatPitch1;
    return CBaseDialog::eventFilter(o, e);
  }

 private:
  CChangeHatDlgData& d_;
  QComboBox* v1_ = nullptr;
  QComboBox* v2_ = nullptr;
};

class CHatPersDlg : public CMoveDialog {
 public:
  CHatPersDlg(CHatPersDlgData& data, QWidget* parent) : CMoveDialog(kDlgHatPers, parent), d_(data) {
    setWindowTitle(QStringLiteral("分割数"));
    auto* top = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    const auto spin = [this](int editId, int spinId, int value, bool on) {
      auto* s = new QSpinBox(this);
      s->setObjectName(QString::number(editId));
      s->setProperty("spin", spinId);
      // The range check is the dialog's own (OK refuses 0 and 101).
      s->setRange(0, 999);
      // QSpinBox clamps to the range set above, so a stored count of 1200 would show as 999. The
      // range therefore has to be set before the value.
      s->setValue(value);
      s->setEnabled(on);
      s->installEventFilter(this);
      return s;
    };
    x_ = spin(kIdcHatPersX, kIdcHatPersXSpin, d_.xCount, d_.bXEnabled != 0);
    y_ = spin(kIdcHatPersY, kIdcHatPersYSpin, d_.yCount, d_.bYEnabled != 0);
    auto* lx = new QLabel(QStringLiteral("&X分割数:"), this);
    auto* ly = new QLabel(QStringLiteral("&Y分割数:"), this);
    lx->setBuddy(x_);
    ly->setBuddy(y_);
    form->addWidget(lx, 0, 0);
    form->addWidget(x_, 0, 1);
    form->addWidget(ly, 1, 0);
    form->addWidget(y_, 1, 1);
    top->addLayout(form);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel->setObjectName(QStringLiteral("2"));
    auto* keypad = new QPushButton(QStringLiteral("数値ｷｰ(&K)..."), this);
    keypad->setAutoDefault(false);
    keypad->setEnabled(static_cast<bool>(g_OpenKeypadForItem));
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(keypad, &QPushButton::clicked, this, [this] {
      QSpinBox* s = d_.lastFocus == kIdcHatPersY ? y_ : x_;
      if (g_OpenKeypadForItem) {
        // QSpinBox::lineEdit() is protected, so the edit line is looked up as a child widget.
        auto* e = s->findChild<QLineEdit*>();
        if (e) g_OpenKeypadForItem(e, this, nullptr);
      }
    });
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(keypad);
    top->addLayout(buttons);
  }

  // Passes the texts rather than the spin boxes' values, leaving both parsing and the range check
  // to the data. On a refusal the whole entry is selected, so the next typing replaces it.
  void accept() override {
    d_.xText = x_->text().trimmed().toStdString();
    d_.yText = y_->text().trimmed().toStdString();
    int focus = 0;
    if (!d_.OnOK([] { QApplication::beep(); }, &focus)) {
      QSpinBox* s = focus == kIdcHatPersY ? y_ : x_;
      s->setFocus();
      s->selectAll();
      return;
    }
    QDialog::accept();
  }

 protected:
  // The focus starts in X, or in Y when X is disabled, since a disabled field cannot take it.
  void OnInitDialog() override {
    CMoveDialog::OnInitDialog();
    (d_.bXEnabled ? x_ : y_)->setFocus();
    (d_.bXEnabled ? x_ : y_)->selectAll();
  }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::FocusIn) d_.lastFocus = o == y_ ? kIdcHatPersY : kIdcHatPersX;
    return CMoveDialog::eventFilter(o, e);
  }

 private:
  CHatPersDlgData& d_;
  QSpinBox* x_ = nullptr;
  QSpinBox* y_ = nullptr;
};

}  // namespace

// Any end other than OK, such as closing the window, gives 2.
int RunHattingDialog(CHattingDlgData& data, QWidget* parent) {
  CHattingDlg dlg(data, parent);
  return dlg.DoModal() == QDialog::Accepted ? 1 : 2;
}

int RunChangeHatDialog(CChangeHatDlgData& data, QWidget* parent) {
  CChangeHatDlg dlg(data, parent);
  return dlg.DoModal() == QDialog::Accepted ? 1 : 2;
}

// The anchor is kept in the parent's coordinates, so it needs both near and parent; if either is
// null it is left unset. With the parent's client origin at screen (100, 50), a near of (340, 210)
// becomes (240, 160).
int RunHatPersDialog(CHatPersDlgData& data, QWidget* parent, const QPoint* near) {
  CHatPersDlg dlg(data, parent);
  if (near && parent) {
    dlg.m_pAnchorWnd = parent;
    dlg.m_ptAnchor = parent->mapFromGlobal(*near);
  }
  return dlg.DoModal() == QDialog::Accepted ? 1 : 2;
}

// The hooks keep the bare parent pointer, so parent must outlive them. ChangeHatchDialog() is
// shared by the whole process: installing for a second session replaces its handler and parent.
void InstallHatchDialogs(DrawSession& session, QWidget* parent, std::function<void()> storeDefaults,
                         std::function<void()> refreshOptionBar) {
  HatchSettingsHooks& h = session.hatchSettings->Hooks();
  h.runDialog = [parent](CHattingDlgData& d) { return RunHattingDialog(d, parent); };
  h.storeDefaults = std::move(storeDefaults);
  h.refreshOptionBar = std::move(refreshOptionBar);
  ChangeHatchDialog() = [parent](CChangeHatDlgData& d) { return RunChangeHatDialog(d, parent); };
  session.perspectiveHatch->Hooks().runDialog = [parent](CHatPersDlgData& d, const tagBPOINT&) {
    // The point handed in by the command is ignored; the dialog is placed by the mouse position at
    // the moment it opens. Passing the address of a local is fine because the call returns only
    // after the dialog has closed.
    const QPoint near = QCursor::pos();
    return RunHatPersDialog(d, parent, &near);
  };
}

}  // namespace tv
