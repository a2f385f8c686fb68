/*
 * Builds a row of Qt widgets from the controls an OptionBarModel holds and keeps the two in step.
 * Model callbacks lead to Rebuild, which makes the widgets anew, or to Refresh, which updates one;
 * both end in Apply, the step that copies model state into a widget. User actions go the other
 * way, through the signal handlers set up in Make and through eventFilter. The control id ties
 * both sides together: it is the key of widgets_ and a property on the widgets. While Apply runs,
 * applying_ keeps its own changes from being reported back as user input.
 */
#include "cad/shell/widgets/option_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <cstdlib>

#include "cad/engine/option_bar_model.h"
#include "cad/shell/widgets/picture_combo.h"
#include "platform/cp932.h"

namespace tv {

namespace {

using Kind = res::ControlKind;

// The model's strings are CP932 and Qt's are Unicode; Q and C convert between them by way of
// UTF-8, so text must pass through one of them whenever it crosses between model and widget.
QString Q(const std::string& cp932) { return QString::fromStdString(cw::Cp932ToUtf8(cp932)); }
std::string C(const QString& s) { return cw::Utf8ToCp932(s.toStdString()); }

constexpr char kIdProperty[] = "optionControlId";

// Walks up the parents to the nearest object carrying an id, so an inner part of a control yields
// the id of that control. 0 means no id was found, and eventFilter treats it that way.
int IdOf(const QObject* o) {
  for (; o; o = o->parent()) {
    const QVariant v = o->property(kIdProperty);
    if (v.isValid()) return v.toInt();
  }
  return 0;
}

// A combo that asks the model for its list before it drops down.
class OptionCombo : public QComboBox {
 public:
  OptionCombo(OptionBarModel& m, int id, CKoDialogBar* bar) : model_(m), id_(id), bar_(bar) {}
  void showPopup() override {
    model_.ComboDropDown(id_);
    // The refresh must come after the model has been asked and before the base class opens the
    // popup, or the list would open with the old items.
    bar_->Refresh(id_);
    QComboBox::showPopup();
  }

 private:
  OptionBarModel& model_;
  int id_;
  CKoDialogBar* bar_;
};

}  // namespace

CKoDialogBar::CKoDialogBar(OptionBarModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
  setObjectName(QStringLiteral("OptionBar116"));
  auto* lay = new QHBoxLayout(this);
  lay->setContentsMargins(2, 1, 2, 1);
  lay->setSpacing(4);
  // The strip follows the model first; whoever watched the model before
  // the strip was made (a strip made after the frame's wiring) still does.
  model_.onRebuilt = [this, next = std::move(model_.onRebuilt)] {
    Rebuild();
    if (next) next();
  };
  model_.onControlChanged = [this, next = std::move(model_.onControlChanged)](int id) {
    Refresh(id);
    if (next) next(id);
  };
  // The callbacks only report later changes, so the controls the model already holds are built
  // here.
  Rebuild();
}

CKoDialogBar::~CKoDialogBar() {
  // Both callbacks capture this, so they must not stay in the model once the strip is gone.
  model_.onRebuilt = nullptr;
  model_.onControlChanged = nullptr;
}

QWidget* CKoDialogBar::Control(int id) const {
  const auto it = widgets_.find(id);
  return it == widgets_.end() ? nullptr : it->second;
}

void CKoDialogBar::Rebuild() {
  auto* lay = static_cast<QHBoxLayout*>(layout());
  while (QLayoutItem* item = lay->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      // Deletion is deferred because a rebuild can be set off from a signal of the very widget
      // being removed. Hiding it first takes it off the strip at once.
      w->deleteLater();
    }
    delete item;
  }
  widgets_.clear();
  for (const OptionControl& c : model_.Controls()) {
    const bool labelled =
        (c.kind == Kind::Combo || c.kind == Kind::Droplist || c.kind == Kind::Edit) &&
        !c.caption.empty();
    QWidget* label = nullptr;
    if (labelled) {
      label = new QLabel(Q(c.caption), this);
      label->setProperty(kIdProperty, c.id);
      lay->addWidget(label);
    }
    QWidget* w = Make(c);
    w->setProperty(kIdProperty, c.id);
    w->setObjectName(QString::number(c.id));
    w->installEventFilter(this);
    // The control's own tip: its string-table text (the status bar gets
    // the same text through the model).
    if (res::HasString(static_cast<unsigned>(c.id)))
      w->setToolTip(Q(std::string(res::StringCp932(static_cast<unsigned>(c.id)))));
    if (c.stretched) lay->addWidget(w, 1);
    else lay->addWidget(w);
    widgets_[c.id] = w;
    if (label) {
      // Set before Apply runs, because Apply finds the label through this property and shows or
      // hides it together with its field.
      w->setProperty("optionLabel", QVariant::fromValue(static_cast<QObject*>(label)));
      // The caption's mnemonic ("(&4):") takes the keyboard to the field
      // and shows underlined rather than as a bare "&".
      static_cast<QLabel*>(label)->setBuddy(w);
    }
    Apply(c, w);
  }
  lay->addStretch(1);
}

QWidget* CKoDialogBar::Make(const OptionControl& c) {
  const int id = c.id;
  switch (c.kind) {
    case Kind::Button: {
      auto* b = new QPushButton(this);
      // A caption that follows a setting never moves the controls after
      // it: the button is as wide as its widest caption from the start.
      int wide = c.width;
      for (const std::string& t : model_.CaptionChoices(id)) {
        QPushButton probe(Q(t));
        probe.setFont(b->font());
        // For example, with c.width 40 and captions that need 52 and 70 pixels, the minimum width
        // becomes 70.
        wide = std::max(wide, probe.sizeHint().width());
      }
      b->setMinimumWidth(wide);
      connect(b, &QPushButton::clicked, this, [this, id] { model_.Click(id); });
      return b;
    }
    case Kind::Check: {
      auto* b = new QCheckBox(this);
      connect(b, &QCheckBox::clicked, this, [this, id] {
        model_.Click(id);
        // Qt has already toggled the box by the time clicked arrives; the refresh puts back
        // whatever state the model settled on.
        Refresh(id);
      });
      return b;
    }
    case Kind::Radio: {
      auto* b = new QRadioButton(this);
      // Qt would otherwise make all radio buttons under this parent one exclusive group. The model
      // decides which are checked, so after a click every radio is refreshed, not just the one
      // clicked.
      b->setAutoExclusive(false);
      connect(b, &QRadioButton::clicked, this, [this, id] {
        model_.Click(id);
        for (const OptionControl& o : model_.Controls())
          if (o.kind == Kind::Radio) Refresh(o.id);
      });
      return b;
    }
    case Kind::Combo:
    case Kind::Droplist: {
      if (c.picture != kPictureNone) {
        QComboBox* pc = nullptr;
        if (c.picture == kPictureMarker) pc = new CMarkerComboBox(this);
        else pc = new CArrowComboBox(this);
        pc->setMinimumWidth(std::max(c.width, c.picture == kPictureMarker ? 40 : 56));
        connect(pc, &QComboBox::activated, this, [this, id](int index) {
          if (applying_) return;
          model_.ComboSelect(id, index);
          Refresh(id);
        });
        return pc;
      }
      auto* cb = new OptionCombo(model_, id, this);
      cb->setEditable(c.kind == Kind::Combo);
      // What is typed stays as typed: no completion from the listed values.
      if (cb->isEditable()) cb->setCompleter(nullptr);
      // Keeps Enter from adding the typed text to the list, whose items come from the model alone.
      cb->setInsertPolicy(QComboBox::NoInsert);
      cb->setMinimumWidth(c.width);
      cb->setMaxVisibleItems(24);
      if (QLineEdit* e = cb->lineEdit()) {
        // The inner line edit receives the key and mouse events itself, so it needs its own filter
        // as well as the one on the combo.
        e->installEventFilter(this);
        e->setProperty(kIdProperty, id);
        connect(e, &QLineEdit::textEdited, this,
                [this, id](const QString& t) { model_.TypeText(id, C(t)); });
      }
      connect(cb, &QComboBox::activated, this, [this, id](int index) {
        if (applying_) return;
        model_.ComboSelect(id, index);
        Refresh(id);
      });
      return cb;
    }
    case Kind::Edit: {
      auto* e = new QLineEdit(this);
      e->setFixedWidth(std::max(c.width, 32));
      connect(e, &QLineEdit::textEdited, this,
              [this, id](const QString& t) { model_.TypeText(id, C(t)); });
      return e;
    }
    case Kind::Spin: {
      auto* s = new QSpinBox(this);
      // Set before valueChanged is connected, so that setting up the range reports nothing to the
      // model.
      s->setRange(0, 1000);
      s->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
      s->setFixedWidth(18);
      connect(s, &QSpinBox::valueChanged, this, [this, id](int v) {
        if (applying_) return;
        model_.SetSpinPosition(id, v);
        // The position is also written as decimal text to the kIdcOptCount control: stepping to 7
        // gives it "7". The spin box itself is only wide enough for its arrows.
        model_.SetControlText(kIdcOptCount, std::to_string(v));
      });
      return s;
    }
    case Kind::Static:
    default: {
      auto* l = new QLabel(this);
      if (!c.stretched) l->setMinimumWidth(c.width);
      return l;
    }
  }
}

// The order of the casts matters: a picture combo is also a QComboBox, so it has to be tested
// first.
void CKoDialogBar::Apply(const OptionControl& c, QWidget* w) {
  applying_ = true;
  if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    b->setText(Q(c.caption));
    // A push button grows for a longer caption but never shrinks back.
    if (c.kind == Kind::Button)
      b->setMinimumWidth(std::max(b->minimumWidth(), b->sizeHint().width()));
    if (c.kind == Kind::Check || c.kind == Kind::Radio) {
      b->setCheckable(true);
      b->setChecked(c.checked);
    } else if (c.pushed) {
      b->setCheckable(true);
      b->setChecked(true);
    }
  } else if (auto* pc = dynamic_cast<CPictureComboBox*>(w)) {
    // Picture items are numbers held as text, so "3" matches item data 3. The list is refilled
    // only when the count or a value differs.
    bool same = pc->count() == static_cast<int>(c.items.size());
    for (int i = 0; same && i < pc->count(); ++i)
      same = pc->ItemData(i) == std::atoi(c.items[static_cast<std::size_t>(i)].c_str());
    if (!same) {
      pc->clear();
      for (const std::string& s : c.items) pc->addItem(QString(), std::atoi(s.c_str()));
    }
    pc->setCurrentIndex(c.curSel);
  } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
    QStringList items;
    for (const std::string& s : c.items) items << Q(s);
    bool same = cb->count() == items.size();
    for (int i = 0; same && i < items.size(); ++i) same = cb->itemText(i) == items[i];
    if (!same) {
      cb->clear();
      cb->addItems(items);
    }
    if (cb->isEditable()) {
      // Selecting an index overwrites the edit text, so the model's text is set after it. The text
      // is replaced only if it differs, because setText moves the cursor to the end, which would
      // disturb someone typing in the middle.
      if (cb->currentIndex() != c.curSel) cb->setCurrentIndex(c.curSel);
      if (cb->lineEdit()->text() != Q(c.text)) cb->lineEdit()->setText(Q(c.text));
    } else {
      cb->setCurrentIndex(c.curSel);
    }
  } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
    if (e->text() != Q(c.text)) e->setText(Q(c.text));
  } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
    // setValue emits valueChanged when the value changes; applying_ stops that handler from
    // writing the position back to the model.
    s->setValue(c.spinPos);
  } else if (auto* l = qobject_cast<QLabel*>(w)) {
    l->setText(Q(c.caption.empty() ? c.text : c.caption));
  }
  w->setEnabled(c.enabled);
  w->setVisible(c.visible);
  if (auto* label = qobject_cast<QWidget*>(w->property("optionLabel").value<QObject*>()))
    label->setVisible(c.visible);
  applying_ = false;
}

// Looks up both sides afresh, so an id that the strip or the model no longer has is simply
// ignored. That makes it usable after a model call that may have rebuilt the strip.
void CKoDialogBar::Refresh(int id) {
  QWidget* w = Control(id);
  const OptionControl* c = model_.Find(id);
  if (w && c) Apply(*c, w);
}

bool CKoDialogBar::eventFilter(QObject* watched, QEvent* e) {
  const int id = IdOf(watched);
  switch (e->type()) {
    case QEvent::KeyRelease: {
      const auto* k = static_cast<QKeyEvent*>(e);
      if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        model_.Enter();
        // Consuming the release at the line edit keeps it from travelling on to the enclosing
        // combo, which has the same filter and would report Enter again.
        return true;
      }
      break;
    }
    case QEvent::ContextMenu:
      if (id && model_.RightClick(id)) {
        Refresh(id);
        // When the model handles the right click, the event stops here and the widget's own
        // context menu does not open.
        return true;
      }
      break;
    case QEvent::ToolTip:
    case QEvent::Enter:
      // The event is not consumed, so Qt still shows the widget's own tip.
      if (id) model_.ToolTip(id);
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, e);
}

}  // namespace tv
