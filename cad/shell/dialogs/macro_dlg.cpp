/*
 * Presents the macro controller as a modeless tool window with a button bar and a step list. The
 * window keeps no macro state: buttons and list selection call the controller, and Refresh()
 * rebuilds rows, button states and caption from it. Closing is passed to the controller too. The
 * controller is held by reference and must outlive the window.
 */
#include "cad/shell/dialogs/macro_dlg.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QToolBar>
#include <QVBoxLayout>

#include "cad/shell/custom/macro_run.h"
#include "cad/shell/widgets/list_controls.h"
#include "platform/cp932.h"

namespace tv {

namespace {

QString FromCp932(const std::string& s) { return QString::fromStdString(cw::Cp932ToUtf8(s)); }

struct ButtonDef {
  int id;
  const char* text;
  bool checkable;
};
// The entry with a null text becomes a separator. Each id used in the connections and in Refresh()
// must appear here, because both use the result of Button() without a null check.
constexpr ButtonDef kButtons[] = {
    {1671, "実行", true},     {1672, "前コマンド", false}, {1673, "次コマンド (Ctrl+F)", false},
    {1674, "停止", false},    {1669, "記録", true},        {0, nullptr, false},
    {1670, "保存", false},    {1348, "追加", false},       {1289, "編集", false},
    {1250, "削除", false},    {1349, "上に移動", false},   {1350, "下に移動", false},
};

// A click in the list while the macro runs moves to the next step.
class ListClicks : public QObject {
 public:
  ListClicks(QObject* parent, MacroController& m) : QObject(parent), macro_(m) {}

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonPress && macro_.State() == kMacroRunning) {
      const auto* me = static_cast<QMouseEvent*>(e);
      if (me->button() == Qt::LeftButton) {
        macro_.ListClicked(me->modifiers() & Qt::ShiftModifier);
        // Consuming the press keeps the list from also moving its selection, which would call
        // Select() in the middle of a run. Presses in other states go on to the list.
        return true;
      }
    }
    return false;
  }

 private:
  MacroController& macro_;
};

}  // namespace

CMacroDlg::CMacroDlg(MacroController& macro, QWidget* parent)
    : CModelessDialog(parent), macro_(macro) {
  setWindowFlags(windowFlags() | Qt::Tool);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(2, 2, 2, 2);
  bar_ = new QToolBar(this);
  bar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  for (const ButtonDef& b : kButtons) {
    if (!b.text) {
      bar_->addSeparator();
      continue;
    }
    QAction* a = bar_->addAction(QString::fromUtf8(b.text));
    a->setObjectName(QString::number(b.id));
    a->setCheckable(b.checkable);
    a->setToolTip(QString::fromUtf8(b.text));
  }
  v->addWidget(bar_);
  list_ = new CListCtrlEx(this);
  list_->setObjectName(QStringLiteral("1243"));
  list_->setColumnCount(2);
  list_->setHeaderLabels({QStringLiteral("コマンド"), QStringLiteral("パラメータ")});
  list_->setRootIsDecorated(false);
  list_->header()->resizeSection(0, 135);
  list_->header()->setStretchLastSection(true);
  // The filter sits on the viewport because that is the widget which receives the mouse events of
  // an item view. The dialog owns the filter.
  list_->viewport()->installEventFilter(new ListClicks(this, macro_));
  v->addWidget(list_);
  resize(640, 280);

  connect(list_, &QTreeWidget::currentItemChanged, this, [this] {
    // Refresh() clears the list and sets the current row itself; without this guard those changes
    // would come back as user selections and start another refresh.
    if (refreshing_) return;
    macro_.Select(list_->indexOfTopLevelItem(list_->currentItem()));
    Refresh();
  });
  // Uses triggered rather than toggled, so the setChecked() calls in Refresh() do not start or
  // stop a recording or a run.
  auto on = [this](int id, std::function<void()> f) { connect(Button(id), &QAction::triggered, this, f); };
  on(1669, [this] { macro_.ToggleRecord(); });
  on(1671, [this] { macro_.ToggleRun(); });
  on(1672, [this] { macro_.Previous(); });
  on(1673, [this] { macro_.Next(); });
  on(1674, [this] { macro_.Stop(); });
  on(1670, [this] { macro_.Save(); });
  on(1348, [this] {
    tagCUSTOMITEM item;
    if (editItem && editItem(&item)) macro_.Add(item);
  });
  on(1289, [this] {
    const tagCUSTOMITEM* step = macro_.StepToReplay();
    if (!step) return;
    // Editing works on a copy, so a cancelled editor leaves the macro's step unchanged. Without an
    // editItem callback the button does nothing.
    tagCUSTOMITEM item = *step;
    if (editItem && editItem(&item)) macro_.Edit(item);
  });
  on(1250, [this] { macro_.Delete(); });
  on(1349, [this] { macro_.MoveUp(); });
  on(1350, [this] { macro_.MoveDown(); });
  Refresh();
}

QAction* CMacroDlg::Button(int id) const {
  return bar_->findChild<QAction*>(QString::number(id));
}

void CMacroDlg::Refresh() {
  refreshing_ = true;
  list_->clear();
  const int count = macro_.Count();
  for (int i = 0; i < count; ++i) {
    const MacroRow row = MacroRowOf(macro_.Step(i));
    auto* item = new QTreeWidgetItem(list_, {FromCp932(row.name), FromCp932(row.param)});
    item->setData(0, Qt::UserRole, row.image);
  }
  const int current = macro_.Current();
  // With no valid current step, such as in an empty macro, no row is selected here.
  if (current >= 0 && current < count) list_->setCurrentItem(list_->topLevelItem(current));
  const MacroButtons b = macro_.Buttons();
  // The list stays enabled during a run even when listEnabled is false, because a left click on it
  // then advances the macro.
  list_->setEnabled(b.listEnabled || macro_.State() == kMacroRunning);
  auto set = [this](int id, bool enabled, bool pressed = false) {
    QAction* a = Button(id);
    a->setEnabled(enabled);
    // Clicking a checkable button flips its check mark at once; this sets it back to what the
    // controller reports.
    if (a->isCheckable()) a->setChecked(pressed);
  };
  set(1669, b.recordEnabled, b.recordPressed);
  set(1671, b.runEnabled, b.runPressed);
  set(1672, b.previousEnabled);
  set(1673, b.nextEnabled);
  set(1674, b.stopEnabled);
  set(1670, b.saveEnabled);
  set(1348, b.addEnabled);
  set(1289, b.editEnabled);
  set(1250, b.deleteEnabled);
  set(1349, b.upEnabled);
  set(1350, b.downEnabled);
  setWindowTitle(QString::fromStdString(macro_.Caption()));
  refreshing_ = false;
}

// Escape ends up here. The base class is not called, so hiding the window is left to the
// controller.
void CMacroDlg::reject() { macro_.Close(); }

void CMacroDlg::closeEvent(QCloseEvent* e) {
  // Ignoring the event stops Qt from closing the window by itself; the controller gets the same
  // request as from reject().
  e->ignore();
  macro_.Close();
}

}  // namespace tv
