/*
 * Runs two modal dialogs that edit the attributes of a dimension figure or of a leader or balloon,
 * and installs them as hooks of the attribute commands. Each dialog works on a copy of the
 * caller's data: on OK the boxes are read into a further copy, an accept function checks that
 * copy, and the caller's data is replaced after the dialog closes with Accepted. A refused value
 * beeps, gets the focus and leaves the dialog open. In the dimension dialog the second end can
 * follow the first, so slots copy values across and block signals to keep the copies from setting
 * off further changes. A watcher object follows the focus for the keypad and the input method.
 */
#include "cad/shell/dialogs/dim_edit_dlgs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

#include "cad/annotation/text_entry.h"
#include "cad/engine/number_parse.h"
#include "cad/shell/dialogs/dim_settings_sheet.h"
#include "cad/shell/widgets/dialog_base.h"
#include "platform/cp932.h"

namespace tv {

namespace {

// Text in the edit data and the history is CP932; B is the way back.
QString Q(const std::string& cp932) { return QString::fromStdString(cw::Cp932ToUtf8(cp932)); }
std::string B(const QString& s) { return cw::Utf8ToCp932(s.toStdString()); }
// Ten significant digits hide binary noise: 0.1 + 0.2 shows as 0.3. A value read back from its box
// is therefore rounded to ten digits.
QString Num(double v) { return QString::number(v, 'g', 10); }

// A number box; Read writes the value, false when the text is no number.
struct NumBox {
  QLineEdit* edit = nullptr;
  // Surrounding blanks are ignored, and a parser result other than 1 counts as no number. The box
  // must exist, so callers test edit first where a page may be absent.
  bool Read(double* v) const { return NumParseSigned(B(edit->text().trimmed()).c_str(), v) == 1; }
};

// With empty set, the box starts blank whatever v is; ShowFactor fills such boxes afterwards.
NumBox MakeNum(QWidget* parent, const char* name, double v, bool enabled, bool empty = false) {
  NumBox b{new QLineEdit(parent)};
  b.edit->setObjectName(QString::fromLatin1(name));
  if (!empty) b.edit->setText(Num(v));
  b.edit->setEnabled(enabled);
  return b;
}

QComboBox* Combo(QWidget* parent, const QStringList& items, int current) {
  auto* c = new QComboBox(parent);
  c->addItems(items);
  c->setCurrentIndex(current);
  return c;
}

// A terminator combo: the arrowhead pictures of kinds 1-11 (after the empty
// terminator when withEmpty), pointing inward when inward.
void FillArrowCombo(QComboBox* c, bool withEmpty, bool inward) {
  // The pictures change but the choice must not, so the index is kept and put back. That includes
  // -1, which adding the first item would otherwise turn into 0. Signals are blocked so that the
  // refill does not look like a choice by the user.
  const int keep = c->currentIndex();
  const QSignalBlocker block(c);
  c->clear();
  c->setIconSize(QSize(32, 16));
  // With the empty terminator the index equals the kind; without it the index is the kind minus 1,
  // so kind 1 is at index 0.
  for (int k = withEmpty ? 0 : 1; k < kArrowKinds; ++k) c->addItem(DimArrowIcon(k, inward), QString());
  c->setCurrentIndex(keep);
}

QComboBox* ArrowCombo(QWidget* parent, const char* name, bool withEmpty, int index, bool inward) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  FillArrowCombo(c, withEmpty, inward);
  c->setCurrentIndex(index);
  return c;
}

// An editable combo over a history.
QComboBox* TextCombo(QWidget* parent, const char* name, const std::vector<std::string>& items,
                     const std::string& text) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setEditable(true);
  c->setCompleter(nullptr);
  // Pressing Enter must not add the typed text to the list of items.
  c->setInsertPolicy(QComboBox::NoInsert);
  for (const std::string& h : items) c->addItem(Q(h));
  // Must follow the items, because the first one added becomes current and puts its own text in
  // the box.
  c->setEditText(Q(text));
  return c;
}

// Returns nothing, so a slot can write "return Refuse(...)" to stop before accepting. A null
// widget gives just the beep.
void Refuse(QWidget* w) {
  QApplication::beep();
  if (w) w->setFocus();
}

// The dialog's number boxes and text boxes: the number box that had the
// focus last is the keypad's target; a text box opens the main window's
// input method as the text entry left it when it gets the focus, and
// remembers and closes it when the focus leaves.
class BoxWatcher : public QObject {
 public:
  // The dialog owns the watcher, so the application-wide focus connection ends with the dialog.
  BoxWatcher(QDialog* dlg, const TextEntrySettings* textEntry) : QObject(dlg) {
    connect(qApp, &QApplication::focusChanged, this, [this, textEntry](QWidget* old, QWidget* now) {
      // Compares the registered boxes and not the raw widgets, so focus moving between parts of
      // one combo neither closes nor reopens the input method.
      QWidget* was = Owner(texts_, old);
      QWidget* is = Owner(texts_, now);
      // The old box's state is saved before the new box restores it, so going from one text box to
      // another carries the state over.
      if (was && was != is) ImeSaveAndClose();
      if (is && is != was) ImeRestoreForTextEntry(textEntry);
      // The cast holds because Number() takes nothing but line edits. Focus on another widget,
      // such as the keypad button, leaves last_ unchanged.
      if (QWidget* n = Owner(numbers_, now)) last_ = static_cast<QLineEdit*>(n);
    });
  }
  void Number(QLineEdit* e) {
    if (!e) return;
    numbers_.push_back(e);
    // The first box registered is the target until a number box gets the focus, so the order of
    // the Number() calls matters.
    if (!last_) last_ = e;
  }
  void Text(QWidget* w) {
    if (w) texts_.push_back(w);
  }
  // The keypad's target: the number box last focused while it is enabled,
  // else the first enabled one.
  QLineEdit* Target() const {
    // A box on a tab page that is not showing is not visible, so the keypad does not write into a
    // field the user cannot see. The search below then takes the first usable box in order of
    // registration.
    if (last_ && last_->isEnabled() && last_->isVisible()) return last_;
    for (const QPointer<QWidget>& w : numbers_)
      if (w && w->isEnabled() && w->isVisible()) return static_cast<QLineEdit*>(w.data());
    return nullptr;
  }

 private:
  // Finds the registered box that is w or contains it, since the focus may be on a child of a
  // combo. Boxes already destroyed read as null and are skipped.
  static QWidget* Owner(const std::vector<QPointer<QWidget>>& list, QWidget* w) {
    if (!w) return nullptr;
    for (const QPointer<QWidget>& b : list)
      if (b && (b == w || b->isAncestorOf(w))) return b;
    return nullptr;
  }
  std::vector<QPointer<QWidget>> numbers_;
  std::vector<QPointer<QWidget>> texts_;
  QPointer<QLineEdit> last_;
};

// OK, キャンセル and "数値ｷｰ(&K)..." (the keypad on the watcher's target).
QDialogButtonBox* Buttons(QDialog* dlg, BoxWatcher* watch) {
  // Connects Cancel but not OK: the caller must connect accepted to its own checks, or OK does
  // nothing.
  auto* buttons = new QDialogButtonBox(dlg);
  auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setDefault(true);
  buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
  auto* keypad = buttons->addButton(QStringLiteral("数値ｷｰ(&K)..."), QDialogButtonBox::ActionRole);
  keypad->setObjectName(QStringLiteral("keypad"));
  // Enter in a field should press OK and not open the keypad.
  keypad->setAutoDefault(false);
  keypad->setEnabled(static_cast<bool>(g_OpenKeypadForItem));
  QObject::connect(keypad, &QPushButton::clicked, dlg, [dlg, watch] {
    // The enabled state was taken when the button was made, so the hook is tested again here.
    // Without a usable box the click does nothing.
    if (QLineEdit* t = watch->Target(); t && g_OpenKeypadForItem)
      g_OpenKeypadForItem(t, dlg, nullptr);
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
  return buttons;
}

// Shows a factor in its box: filled and enabled, or empty and disabled.
void ShowFactor(QLineEdit* e, int kind, double factor, const DimSettings& dims) {
  // An empty, disabled box stands for a factor that is not given; the OK handlers turn it into -1.
  const bool shown = DimEditFactorShown(kind, factor, dims);
  e->setText(shown ? Num(factor) : QString());
  e->setEnabled(shown);
}

}  // namespace

bool RunDimEditDialog(DimEditData& data, std::vector<std::string>& history, QWidget* parent,
                      const DimSettings& dims, const TextEntrySettings* textEntry) {
  // Capturing the reference by value would copy the whole settings object into each slot; a copied
  // pointer still refers to the caller's settings.
  const DimSettings* ds = &dims;  // for the copying slots below
  QDialog dlg(parent);
  dlg.setWindowTitle(QStringLiteral("寸法図形の属性"));
  auto* top = new QVBoxLayout(&dlg);
  auto* tabs = new QTabWidget(&dlg);
  top->addWidget(tabs);
  auto* watch = new BoxWatcher(&dlg, textEntry);
  // The slots read w as it was when the dialog opened. It changes once, on an accepted OK.
  DimEditData w = data;

  // Run-on boxes (below the pages; end 1 follows end 0 while the ends share
  // one setting).
  NumBox runOn[2];
  // Created before the pages because their slots copy the NumBox values when they are defined; an
  // unfilled one would be copied as null.
  runOn[0] = MakeNum(&dlg, "runOn0", w.runOn[0], w.runOnEnabled[0]);
  runOn[1] = MakeNum(&dlg, "runOn1", w.runOn[1], w.runOnEnabled[1]);

  // 端部
  QComboBox* dir[2]{};
  QComboBox* kind[2]{};
  NumBox factor[2];
  // Kinds count from 1 here, and a stored 0 is raised to 1 so that kind minus 1 is a valid combo
  // index. The slots capture this array by reference.
  int kindOf[2] = {std::max(1, w.kind[0]), std::max(1, w.kind[1])};  // while emptied
  QCheckBox* endsSame = nullptr;
  // The slots take a copy of this function when they are connected, so the real body must be
  // assigned before that.
  std::function<void()> syncEnds = [] {};
  if (w.hasEndsPage) {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("始点"), page), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("終点"), page), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("端部の向き:"), page), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("種類:"), page), 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("倍率:"), page), 3, 0);
    for (int i = 0; i < 2; ++i) {
      dir[i] =
          Combo(page, {QStringLiteral("なし"), QStringLiteral("外向き"), QStringLiteral("内向き")},
                std::clamp(w.dir[i], 0, 2));
      dir[i]->setObjectName(i == 0 ? QStringLiteral("dir0") : QStringLiteral("dir1"));
      // The combo has no empty entry, so kind 3 is selected as index 2. The arrowheads are drawn
      // to suit the end's direction.
      kind[i] = ArrowCombo(page, i == 0 ? "kind0" : "kind1", false, kindOf[i] - 1,
                           w.dir[i] == kDimEditDirIn);
      factor[i] = MakeNum(page, i == 0 ? "factor0" : "factor1", 0, false, true);
      // Decides whether the box shows w's factor or stays blank and disabled.
      ShowFactor(factor[i].edit, kindOf[i], w.factor[i], *ds);
      watch->Number(factor[i].edit);
      grid->addWidget(dir[i], 1, 1 + i);
      grid->addWidget(kind[i], 2, 1 + i);
      grid->addWidget(factor[i].edit, 3, 1 + i);
    }
    endsSame = new QCheckBox(QStringLiteral("始点と終点を同じ設定にする(&S)"), page);
    endsSame->setObjectName(QStringLiteral("endsSame"));
    endsSame->setChecked(w.endsSame);
    grid->addWidget(endsSame, 4, 0, 1, 3);
    grid->setRowStretch(5, 1);
    tabs->addTab(page, QStringLiteral("端部"));

    // The enabled states of both ends from the directions and the box.
    syncEnds = [=, &w] {
      // The box counts only while it is enabled, which needs both ends to be editable.
      const bool same = endsSame->isChecked() && endsSame->isEnabled();
      for (int i = 0; i < 2; ++i) {
        // End 1 is locked while it follows end 0.
        const bool end = w.endEnabled[i] && !(same && i == 1);
        const bool on = dir[i]->currentIndex() != kDimEditDirNone;
        dir[i]->setEnabled(end);
        kind[i]->setEnabled(end && on);
        // This only disables. Whether a kind has a factor to edit is known to ShowFactor, so that
        // must run before syncEnds.
        if (!end || !on) factor[i].edit->setEnabled(false);
      }
      runOn[1].edit->setEnabled(w.runOnEnabled[1] && !same);
    };
    // A change of end 0 is copied to end 1 while they share one setting.
    auto copyEnd0 = [=] {
      if (!endsSame->isChecked() || !w.endEnabled[1]) return;
      // End 1's own slots would put the kind's default factor over the one copied from end 0, so
      // they are silenced.
      const QSignalBlocker b1(dir[1]), b2(kind[1]);
      dir[1]->setCurrentIndex(dir[0]->currentIndex());
      // The pictures are rebuilt for the new direction before the index is set, because
      // FillArrowCombo puts back end 1's old index. An index of -1 is copied too.
      FillArrowCombo(kind[1], false, dir[1]->currentIndex() == kDimEditDirIn);
      kind[1]->setCurrentIndex(kind[0]->currentIndex());
      factor[1].edit->setText(factor[0].edit->text());
      runOn[1].edit->setText(runOn[0].edit->text());
    };
    for (int i = 0; i < 2; ++i) {
      QObject::connect(dir[i], &QComboBox::currentIndexChanged, &dlg, [=, &kindOf](int d) {
        if (d == kDimEditDirNone) {
          // Remembers the kind before the combo is emptied. With kind 4 shown, index 3 is stored
          // as 4, and a later change back to a direction selects index 3 again. The test keeps an
          // already empty combo from storing 0.
          if (kind[i]->currentIndex() >= 0) kindOf[i] = kind[i]->currentIndex() + 1;
          const QSignalBlocker b(kind[i]);
          kind[i]->setCurrentIndex(-1);
          factor[i].edit->clear();
        } else {
          // Switching between outward and inward changes the pictures and keeps the kind and the
          // factor.
          FillArrowCombo(kind[i], false, d == kDimEditDirIn);
          // Coming back from no terminator: the typed factor was cleared, so the remembered kind
          // returns with its default factor.
          if (kind[i]->currentIndex() < 0) {
            const QSignalBlocker b(kind[i]);
            kind[i]->setCurrentIndex(kindOf[i] - 1);
            ShowFactor(factor[i].edit, kindOf[i], DimEditKindFactor(kindOf[i], *ds), *ds);
          }
        }
        // Enabled states first, then the copy to end 1, as in the kind slot.
        syncEnds();
        if (i == 0) copyEnd0();
      });
      QObject::connect(kind[i], &QComboBox::currentIndexChanged, &dlg, [=, &kindOf](int k) {
        // An emptied combo is not a choice, and kindOf must keep the last real kind.
        if (k < 0) return;
        kindOf[i] = k + 1;
        // Choosing a kind replaces whatever factor was in the box with that kind's default.
        ShowFactor(factor[i].edit, k + 1, DimEditKindFactor(k + 1, *ds), *ds);
        syncEnds();
        if (i == 0) copyEnd0();
      });
    }
    // textEdited reports typing alone, so the setText calls in copyEnd0 do not come back through
    // here.
    QObject::connect(factor[0].edit, &QLineEdit::textEdited, &dlg, [=] { copyEnd0(); });
    QObject::connect(runOn[0].edit, &QLineEdit::textEdited, &dlg, [=] { copyEnd0(); });
    QObject::connect(endsSame, &QCheckBox::toggled, &dlg, [=, &kindOf](bool on) {
      if (!on && w.endEnabled[1]) {
        // End 1 starts from end 0's kind, factor and run-on.
        const QSignalBlocker b(kind[1]);
        // End 1's combo is set only if it shows a kind; an end without a terminator stays blank
        // but remembers the kind for later.
        if (kind[0]->currentIndex() >= 0) {
          kindOf[1] = kind[0]->currentIndex() + 1;
          if (kind[1]->currentIndex() >= 0) kind[1]->setCurrentIndex(kind[0]->currentIndex());
        }
        factor[1].edit->setText(factor[0].edit->text());
        // Must come before syncEnds, which can disable the factor box but not enable it.
        factor[1].edit->setEnabled(factor[0].edit->isEnabled());
        runOn[1].edit->setText(runOn[0].edit->text());
      }
      syncEnds();
      if (on) copyEnd0();
    });
    // Must be settled before syncEnds runs below, since it reads this state.
    endsSame->setEnabled(w.endEnabled[0] && w.endEnabled[1]);
    for (int i = 0; i < 2; ++i)
      if (w.dir[i] == kDimEditDirNone) {
        // The combos were created showing a kind, so an end that opens without a terminator is
        // blanked here. kindOf still holds its kind.
        const QSignalBlocker b(kind[i]);
        kind[i]->setCurrentIndex(-1);
        factor[i].edit->clear();
      }
    syncEnds();
    if (w.endsSame) copyEnd0();
  }
  // Registered after the factor boxes, so the keypad prefers a usable factor box until the user
  // focuses another one.
  watch->Number(runOn[0].edit);
  watch->Number(runOn[1].edit);

  // 寸法値
  QButtonGroup* textKind = nullptr;
  QComboBox *prefix = nullptr, *suffix = nullptr, *placement = nullptr, *value = nullptr;
  NumBox offset, distance;
  QCheckBox* flip = nullptr;
  QPushButton* runOnButton = nullptr;
  if (w.hasValuePage) {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    // The button ids are the textKind values: 0 shows nothing, 1 the measured value, 2 the typed
    // text.
    textKind = new QButtonGroup(page);
    auto* kinds = new QHBoxLayout;
    const QString names[3] = {QStringLiteral("表示しない"), QStringLiteral("寸法値表示"),
                              QStringLiteral("文字表示")};
    for (int k = 0; k < 3; ++k) {
      auto* r = new QRadioButton(names[k], page);
      r->setObjectName(QStringLiteral("textKind%1").arg(k));
      textKind->addButton(r, k);
      kinds->addWidget(r);
    }
    textKind->button(std::clamp(w.textKind, 0, 2))->setChecked(true);
    form->addRow(kinds);
    prefix = TextCombo(page, "prefix", history, w.prefix);
    suffix = TextCombo(page, "suffix", history, w.suffix);
    value = TextCombo(page, "valueText", w.typedItems, w.valueText);
    for (QWidget* t : {static_cast<QWidget*>(prefix), static_cast<QWidget*>(value),
                       static_cast<QWidget*>(suffix)})
      watch->Text(t);
    placement =
        Combo(page,
              {QStringLiteral("始点外側"), QStringLiteral("始点内側"), QStringLiteral("中央"),
               QStringLiteral("終点内側"), QStringLiteral("終点外側")},
              w.placement);
    placement->setObjectName(QStringLiteral("placement"));
    offset = MakeNum(page, "offset", w.offset, true);
    distance = MakeNum(page, "distance", w.distance, true);
    watch->Number(offset.edit);
    watch->Number(distance.edit);
    flip = new QCheckBox(QStringLiteral("上下を反転する(&X)"), page);
    runOnButton = new QPushButton(QStringLiteral("突出長さ(&S)"), page);
    runOnButton->setObjectName(QStringLiteral("runOnFromText"));
    runOnButton->setAutoDefault(false);
    // Fitting the run-on to the text needs the caller's width function; without it the button is
    // hidden.
    runOnButton->setVisible(static_cast<bool>(w.textWidth));
    form->addRow(QStringLiteral("前:"), prefix);
    form->addRow(QStringLiteral("寸法値または文字(&V)"), value);
    form->addRow(QStringLiteral("後:"), suffix);
    form->addRow(QStringLiteral("寸法値の位置(&P):"), placement);
    auto* offsetRow = new QHBoxLayout;
    offsetRow->addWidget(offset.edit);
    offsetRow->addWidget(runOnButton);
    form->addRow(QStringLiteral("端点からの距離(&D):"), offsetRow);
    form->addRow(QStringLiteral("寸法線からの距離(&G):"), distance.edit);
    form->addRow(flip);
    const auto sync = [=, &w] {
      // Prefix and suffix go with the measured value, the typed text with its own kind, and the
      // position fields with either of them.
      const int k = textKind->checkedId();
      prefix->setEnabled(k == 1);
      suffix->setEnabled(k == 1);
      value->setEnabled(k == 2);
      placement->setEnabled(k != 0);
      distance.edit->setEnabled(k != 0);
      flip->setEnabled(k != 0);
      const int p = placement->currentIndex();
      // A centred text has no distance from an end, and an index of -1 means no placement, so the
      // box is disabled in both cases.
      offset.edit->setEnabled(k != 0 && p != kDimPlaceMiddle && p >= 0);
      // The rule for the run-on button works on edit data, so it gets a copy of w carrying the
      // current choices; w itself stays as it was.
      DimEditData now = w;
      now.textKind = k;
      now.placement = p;
      now.endsSame = endsSame && endsSame->isChecked();
      runOnButton->setEnabled(DimEditRunOnButtonEnabled(now));
    };
    // idClicked reports user clicks alone; the call of sync() after the connections sets the first
    // state.
    QObject::connect(textKind, &QButtonGroup::idClicked, page, sync);
    QObject::connect(placement, &QComboBox::currentIndexChanged, page, sync);
    // The ends page has to be built first for this pointer to be set. It stays null when there is
    // no such page.
    if (endsSame) QObject::connect(endsSame, &QCheckBox::toggled, page, sync);
    QObject::connect(runOnButton, &QPushButton::clicked, &dlg, [=, &w] {
      DimEditData now = w;
      double v = 0;
      // The distance must be a number from 0 to 1000 inclusive: 1000 passes, while 1000.5 or -1 is
      // refused with the focus on the box.
      if (!offset.Read(&v) || v < 0 || v > 1000) return Refuse(offset.edit);
      now.offset = v;
      now.textKind = textKind->checkedId();
      now.placement = placement->currentIndex();
      now.prefix = B(prefix->currentText());
      now.suffix = B(suffix->currentText());
      now.valueText = now.textKind == 2 ? B(value->currentText()) : w.valueText;
      now.endsSame = endsSame && endsSame->isChecked();
      // The width is measured from the current choices before the function changes now.
      DimEditRunOnFromText(&now, w.textWidth ? w.textWidth(now) : 0);
      // Writes a box whose value differs from the one at opening, and end 1's box whenever the
      // ends share a setting. The result goes into the boxes, not into w, so it counts only after
      // OK.
      for (int i = 0; i < 2; ++i)
        if (now.runOn[i] != w.runOn[i] || (now.endsSame && i == 1))
          runOn[i].edit->setText(Num(now.runOn[i]));
    });
    sync();
    tabs->addTab(page, QStringLiteral("寸法値"));
  }

  // 補助線
  QComboBox* ext[2]{};
  NumBox toLine[2], beyond[2];
  QCheckBox* extSame = nullptr;
  if (w.hasExtPage) {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("補助線1"), page), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("補助線2"), page), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("補助線を表示:"), page), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("寸法線までの長さ:"), page), 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("補助線の突出長さ:"), page), 3, 0);
    for (int i = 0; i < 2; ++i) {
      ext[i] = Combo(page, {QStringLiteral("なし"), QStringLiteral("表示"), QStringLiteral("反転")},
                     w.extDisplay[i]);
      // An end that is not given starts with its boxes disabled, and sync keeps them so.
      toLine[i] = MakeNum(page, i == 0 ? "toLine0" : "toLine1", w.toLine[i], w.endGiven[i]);
      beyond[i] = MakeNum(page, i == 0 ? "beyond0" : "beyond1", w.beyond[i], w.endGiven[i]);
      watch->Number(toLine[i].edit);
      watch->Number(beyond[i].edit);
      grid->addWidget(ext[i], 1, 1 + i);
      grid->addWidget(toLine[i].edit, 2, 1 + i);
      grid->addWidget(beyond[i].edit, 3, 1 + i);
    }
    extSame = new QCheckBox(QStringLiteral("始点と終点を同じ設定にする(&S)"), page);
    extSame->setChecked(w.extSame);
    grid->addWidget(extSame, 4, 0, 1, 3);
    grid->setRowStretch(5, 1);
    tabs->addTab(page, QStringLiteral("補助線"));
    const auto sync = [=, &w] {
      const bool same = extSame->isChecked() && extSame->isEnabled();
      // Changing the second combo's index runs sync again from inside this call. The nested run
      // finds both combos equal and sends no further signal, so it ends there.
      if (same) {
        ext[1]->setCurrentIndex(ext[0]->currentIndex());
        toLine[1].edit->setText(toLine[0].edit->text());
        beyond[1].edit->setText(beyond[0].edit->text());
      }
      for (int i = 0; i < 2; ++i) {
        const bool own = w.endGiven[i] && !(same && i == 1);
        ext[i]->setEnabled(own);
        // A hidden extension line has no lengths to edit.
        const bool lengths = own && ext[i]->currentIndex() != kDimExtHidden;
        toLine[i].edit->setEnabled(lengths);
        beyond[i].edit->setEnabled(lengths);
      }
    };
    // Set before the first sync, which treats a disabled box as not shared.
    extSame->setEnabled(w.endGiven[0] && w.endGiven[1]);
    QObject::connect(extSame, &QCheckBox::toggled, page, sync);
    for (int i = 0; i < 2; ++i)
      QObject::connect(ext[i], &QComboBox::currentIndexChanged, page, sync);
    for (QLineEdit* e : {toLine[0].edit, beyond[0].edit})
      QObject::connect(e, &QLineEdit::textEdited, page, sync);
    sync();
  }

  // Run-on boxes and the kind line.
  auto* runForm = new QFormLayout;
  auto* runRow = new QHBoxLayout;
  runRow->addWidget(runOn[0].edit);
  runRow->addWidget(runOn[1].edit);
  runForm->addRow(QStringLiteral("寸法線の突出長さ:"), runRow);
  top->addLayout(runForm);
  // The kind name is CP932 and is shown below the pages.
  top->addWidget(new QLabel(Q(DimEditKindName(w.figKind, w.dimKind)), &dlg));
  auto* buttons = Buttons(&dlg, watch);
  top->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, [&] {
    // A second copy, so a refused OK leaves w as it was and the next try starts from the same
    // data.
    DimEditData t = w;
    // The boxes into the data; a text that is no number is refused.
    std::vector<std::pair<const NumBox*, double*>> nums;
    // Collects the enabled boxes with the place for each value. Disabled ones are left out and
    // keep the value from w, and the boxes of an absent page are null.
    for (int i = 0; i < 2; ++i) {
      if (runOn[i].edit->isEnabled()) nums.push_back({&runOn[i], &t.runOn[i]});
      if (factor[i].edit && factor[i].edit->isEnabled()) nums.push_back({&factor[i], &t.factor[i]});
      if (toLine[i].edit && toLine[i].edit->isEnabled()) nums.push_back({&toLine[i], &t.toLine[i]});
      if (beyond[i].edit && beyond[i].edit->isEnabled()) nums.push_back({&beyond[i], &t.beyond[i]});
    }
    if (offset.edit && offset.edit->isEnabled()) nums.push_back({&offset, &t.offset});
    if (distance.edit && distance.edit->isEnabled()) nums.push_back({&distance, &t.distance});
    // Stops at the first text that is no number and puts the focus there.
    for (auto& [box, v] : nums)
      if (!box->Read(v)) return Refuse(box->edit);
    for (int i = 0; i < 2; ++i) {
      if (dir[i]) t.dir[i] = dir[i]->currentIndex();
      // Taken from kindOf because the combo index is -1 for an end without a terminator.
      if (kind[i]) t.kind[i] = kindOf[i];
      // An empty factor box keeps the kind's default.
      if (factor[i].edit && !factor[i].edit->isEnabled()) t.factor[i] = -1;
      if (ext[i]) t.extDisplay[i] = ext[i]->currentIndex();
    }
    // A checked but disabled box does not count as shared, the same rule that syncEnds applies.
    if (endsSame) t.endsSame = endsSame->isChecked() && endsSame->isEnabled();
    if (extSame) t.extSame = extSame->isChecked() && extSame->isEnabled();
    // Null when the value page was not built; these fields then keep the values from w.
    if (textKind) {
      t.textKind = textKind->checkedId();
      t.prefix = B(prefix->currentText());
      t.suffix = B(suffix->currentText());
      t.valueText = B(value->currentText());
      t.placement = placement->currentIndex();
      t.flip = flip->isChecked();
    }
    // Returns 0 when the data is accepted, otherwise the number of the field at fault. Numbers 1-2
    // are the run-ons, 3-4 the factors, 5 the distance, 6 the offset, 7-8 the lengths to the line,
    // and higher ones the extension run-ons: 4 gives factor[1] and 9 gives beyond[0].
    const int refused = DimEditAccept(&t, *ds);
    if (refused != 0) {
      QWidget* field = nullptr;
      if (refused <= 2) field = runOn[refused - 1].edit;
      else if (refused <= 4) field = factor[refused - 3].edit;
      else if (refused == 5) field = distance.edit;
      else if (refused == 6) field = offset.edit;
      else if (refused <= 8) field = toLine[refused - 7].edit;
      else field = beyond[refused - 9].edit;
      return Refuse(field);
    }
    w = t;
    dlg.accept();
  });
  // Cancel leaves the caller's data untouched.
  if (dlg.exec() != QDialog::Accepted) return false;
  data = w;
  return true;
}

bool RunLeaderEditDialog(LeaderEditData& data, QWidget* parent, const DimSettings& dims,
                         const TextEntrySettings* textEntry) {
  QDialog dlg(parent);
  dlg.setWindowTitle(QStringLiteral("寸法図形の属性"));
  auto* form = new QFormLayout(&dlg);
  auto* watch = new BoxWatcher(&dlg, textEntry);
  // Works as in the dimension dialog: OK changes this copy, and data is written at the end.
  LeaderEditData w = data;
  auto* text = TextCombo(&dlg, "text", w.typedItems, w.text);
  text->setEnabled(w.hasText);
  watch->Text(text);
  form->addRow(w.isBalloon ? QStringLiteral("ﾊﾞﾙｰﾝ(&T):") : QStringLiteral("引出し線(&T):"), text);
  QCheckBox* flip = nullptr;
  // A balloon gets the radius box and a leader the flip box. The other one stays null, so the OK
  // handler tests both.
  NumBox radius;
  if (w.isBalloon) {
    radius = MakeNum(&dlg, "radius", w.radius, true);
    watch->Number(radius.edit);
    form->addRow(QStringLiteral("半径(&R):"), radius.edit);
  } else {
    flip = new QCheckBox(QStringLiteral("上下を反転する(&R)"), &dlg);
    flip->setEnabled(w.hasText);
    form->addRow(flip);
  }
  // The empty terminator is included, so the index is the kind itself: 0 is empty and 3 is kind 3.
  // The clamp keeps a stored kind within the list.
  auto* kind = ArrowCombo(&dlg, "kind", true, std::clamp(w.kind, 0, kArrowKinds - 1), false);
  form->addRow(QStringLiteral("種類(&A):"), kind);
  NumBox factor = MakeNum(&dlg, "factor", 0, false, true);
  ShowFactor(factor.edit, w.kind, w.factor, dims);
  watch->Number(factor.edit);
  form->addRow(QStringLiteral("倍率(&S):"), factor.edit);
  // A newly chosen kind brings its default factor. The connection is made after the first
  // ShowFactor, so the stored factor is shown on opening.
  QObject::connect(kind, &QComboBox::currentIndexChanged, &dlg,
                   [&](int k) { ShowFactor(factor.edit, k, DimEditKindFactor(k, dims), dims); });
  auto* buttons = Buttons(&dlg, watch);
  form->addRow(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, [&] {
    // Checks the texts in the order of the boxes, radius before factor, and changes w only at the
    // end.
    LeaderEditData t = w;
    if (radius.edit && !radius.Read(&t.radius)) return Refuse(radius.edit);
    t.kind = kind->currentIndex();
    if (factor.edit->isEnabled() && !factor.Read(&t.factor)) return Refuse(factor.edit);
    // A blank factor box is passed on as -1.
    if (!factor.edit->isEnabled()) t.factor = -1;
    t.text = B(text->currentText());
    if (flip) t.flip = flip->isChecked();
    // Results 11 and 12 name the radius and the factor; both keep the dialog open with the focus
    // on that box.
    const int refused = LeaderEditAccept(&t, dims);
    if (refused == 11) return Refuse(radius.edit);
    if (refused == 12) return Refuse(factor.edit);
    w = t;
    dlg.accept();
  });
  if (dlg.exec() != QDialog::Accepted) return false;
  data = w;
  return true;
}

void InstallDimEditDialogs(DimAttrCommands& commands, QWidget* parent, const DimSettings& dims,
                           const TextEntrySettings* textEntry) {
  // The hooks keep the parent pointer, a reference to dims and the textEntry pointer, so these
  // must stay valid as long as the commands can run a dialog. Settings changed in the meantime are
  // seen by the next dialog.
  commands.AttrHooks().runDimDialog = [parent, &dims, textEntry](DimEditData& d,
                                                                 std::vector<std::string>& h) {
    return RunDimEditDialog(d, h, parent, dims, textEntry);
  };
  commands.AttrHooks().runLeaderDialog = [parent, &dims, textEntry](LeaderEditData& d) {
    return RunLeaderEditDialog(d, parent, dims, textEntry);
  };
}

}  // namespace tv
