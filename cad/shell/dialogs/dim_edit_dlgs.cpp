#include "cad/shell/dialogs/dim_edit_dlgs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>

#include "platform/cp932.h"
#include "cad/engine/number_parse.h"

namespace tv {

namespace {

QString Q(const std::string& cp932) { return QString::fromStdString(cw::Cp932ToUtf8(cp932)); }
std::string B(const QString& s) { return cw::Utf8ToCp932(s.toStdString()); }
QString Num(double v) { return QString::number(v, 'g', 10); }

// A number box; parse writes the value, false when the text is no number.
struct NumBox {
  QLineEdit* edit = nullptr;
  bool Read(double* v) const {
    return NumParseSigned(B(edit->text().trimmed()).c_str(), v) == 1;
  }
};

NumBox MakeNum(QWidget* parent, double v, bool enabled, bool empty = false) {
  NumBox b{new QLineEdit(parent)};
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

QStringList ArrowKinds(bool withEmpty) {
  QStringList l;
  if (withEmpty) l << QString();
  for (int k = 1; k <= 11; ++k) l << QString::number(k);
  return l;
}

void Refuse(QWidget* w) {
  QApplication::beep();
  if (w) w->setFocus();
}

}  // namespace

bool RunDimEditDialog(DimEditData& data, std::vector<std::string>& history, QWidget* parent) {
  QDialog dlg(parent);
  dlg.setWindowTitle(QStringLiteral("寸法図形の属性"));
  auto* top = new QVBoxLayout(&dlg);
  auto* tabs = new QTabWidget(&dlg);
  top->addWidget(tabs);
  DimEditData w = data;

  // 端部
  QComboBox* dir[2]{};
  QComboBox* kind[2]{};
  NumBox factor[2];
  QCheckBox* endsSame = nullptr;
  if (w.hasEndsPage) {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    for (int i = 0; i < 2; ++i) {
      dir[i] =
          Combo(page, {QStringLiteral("なし"), QStringLiteral("外向き"), QStringLiteral("内向き")},
                w.dir[i]);
      kind[i] = Combo(page, ArrowKinds(false), std::max(0, w.kind[i] - 1));
      factor[i] =
          MakeNum(page, w.factor[i], w.endEnabled[i] && w.factor[i] >= 0.001, w.factor[i] < 0.001);
      dir[i]->setEnabled(w.endEnabled[i]);
      kind[i]->setEnabled(w.endEnabled[i]);
      form->addRow(i == 0 ? QStringLiteral("始点 端部の向き:") : QStringLiteral("終点 端部の向き:"),
                   dir[i]);
      form->addRow(QStringLiteral("種類:"), kind[i]);
      form->addRow(QStringLiteral("倍率:"), factor[i].edit);
    }
    endsSame = new QCheckBox(QStringLiteral("始点と終点を同じ設定にする(&S)"), page);
    endsSame->setChecked(w.endsSame);
    endsSame->setEnabled(w.endEnabled[0] && w.endEnabled[1]);
    form->addRow(endsSame);
    tabs->addTab(page, QStringLiteral("端部"));
  }

  // 寸法値
  QButtonGroup* textKind = nullptr;
  QComboBox *prefix = nullptr, *suffix = nullptr, *placement = nullptr;
  QLineEdit* value = nullptr;
  NumBox offset, distance;
  QCheckBox* flip = nullptr;
  if (w.hasValuePage) {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    textKind = new QButtonGroup(page);
    auto* kinds = new QHBoxLayout;
    const QString names[3] = {QStringLiteral("表示しない"), QStringLiteral("寸法値表示"),
                              QStringLiteral("文字表示")};
    for (int k = 0; k < 3; ++k) {
      auto* r = new QRadioButton(names[k], page);
      textKind->addButton(r, k);
      kinds->addWidget(r);
    }
    textKind->button(std::clamp(w.textKind, 0, 2))->setChecked(true);
    form->addRow(kinds);
    prefix = new QComboBox(page);
    suffix = new QComboBox(page);
    for (QComboBox* c : {prefix, suffix}) {
      c->setEditable(true);
      for (const std::string& h : history) c->addItem(Q(h));
    }
    prefix->setEditText(Q(w.prefix));
    suffix->setEditText(Q(w.suffix));
    value = new QLineEdit(Q(w.valueText), page);
    placement =
        Combo(page,
              {QStringLiteral("始点外側"), QStringLiteral("始点内側"), QStringLiteral("中央"),
               QStringLiteral("終点内側"), QStringLiteral("終点外側")},
              w.placement);
    offset = MakeNum(page, w.offset, true);
    distance = MakeNum(page, w.distance, true);
    flip = new QCheckBox(QStringLiteral("上下を反転する(&X)"), page);
    form->addRow(QStringLiteral("前:"), prefix);
    form->addRow(QStringLiteral("寸法値または文字(&V)"), value);
    form->addRow(QStringLiteral("後:"), suffix);
    form->addRow(QStringLiteral("寸法値の位置(&P):"), placement);
    form->addRow(QStringLiteral("端点からの距離(&D):"), offset.edit);
    form->addRow(QStringLiteral("寸法線からの距離(&G):"), distance.edit);
    form->addRow(flip);
    const auto sync = [=] {
      const int k = textKind->checkedId();
      prefix->setEnabled(k == 1);
      suffix->setEnabled(k == 1);
      value->setEnabled(k == 2);
      placement->setEnabled(k != 0);
      distance.edit->setEnabled(k != 0);
      flip->setEnabled(k != 0);
      offset.edit->setEnabled(k != 0 && placement->currentIndex() != kDimPlaceMiddle &&
                              placement->currentIndex() >= 0);
    };
    QObject::connect(textKind, &QButtonGroup::idClicked, page, sync);
    QObject::connect(placement, &QComboBox::currentIndexChanged, page, sync);
    sync();
    tabs->addTab(page, QStringLiteral("寸法値"));
  }

  // 補助線
  QComboBox* ext[2]{};
  NumBox toLine[2], beyond[2];
  QCheckBox* extSame = nullptr;
  if (w.hasExtPage) {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    for (int i = 0; i < 2; ++i) {
      ext[i] = Combo(page, {QStringLiteral("なし"), QStringLiteral("表示"), QStringLiteral("反転")},
                     w.extDisplay[i]);
      ext[i]->setEnabled(w.endGiven[i]);
      toLine[i] = MakeNum(page, w.toLine[i], w.endGiven[i]);
      beyond[i] = MakeNum(page, w.beyond[i], w.endGiven[i]);
      form->addRow(QStringLiteral("補助線を表示:"), ext[i]);
      form->addRow(QStringLiteral("寸法線までの長さ:"), toLine[i].edit);
      form->addRow(QStringLiteral("補助線の突出長さ:"), beyond[i].edit);
    }
    extSame = new QCheckBox(QStringLiteral("始点と終点を同じ設定にする(&S)"), page);
    extSame->setChecked(w.extSame);
    extSame->setEnabled(w.endGiven[0] && w.endGiven[1]);
    form->addRow(extSame);
    tabs->addTab(page, QStringLiteral("補助線"));
  }

  // Run-on boxes and the kind line.
  auto* runForm = new QFormLayout;
  NumBox runOn[2];
  for (int i = 0; i < 2; ++i) {
    runOn[i] = MakeNum(&dlg, w.runOn[i], w.runOnEnabled[i]);
  }
  auto* runRow = new QHBoxLayout;
  runRow->addWidget(runOn[0].edit);
  runRow->addWidget(runOn[1].edit);
  runForm->addRow(QStringLiteral("寸法線の突出長さ:"), runRow);
  top->addLayout(runForm);
  top->addWidget(new QLabel(Q(DimEditKindName(w.figKind, w.dimKind)), &dlg));
  auto* buttons = new QDialogButtonBox(&dlg);
  buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
  top->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, [&] {
    DimEditData t = w;
    // The boxes into the data; a text that is no number is refused.
    std::vector<std::pair<const NumBox*, double*>> nums;
    for (int i = 0; i < 2; ++i) {
      if (runOn[i].edit->isEnabled()) nums.push_back({&runOn[i], &t.runOn[i]});
      if (factor[i].edit && factor[i].edit->isEnabled()) nums.push_back({&factor[i], &t.factor[i]});
      if (toLine[i].edit && toLine[i].edit->isEnabled()) nums.push_back({&toLine[i], &t.toLine[i]});
      if (beyond[i].edit && beyond[i].edit->isEnabled()) nums.push_back({&beyond[i], &t.beyond[i]});
    }
    if (offset.edit && offset.edit->isEnabled()) nums.push_back({&offset, &t.offset});
    if (distance.edit && distance.edit->isEnabled()) nums.push_back({&distance, &t.distance});
    for (auto& [box, v] : nums)
      if (!box->Read(v)) return Refuse(box->edit);
    for (int i = 0; i < 2; ++i) {
      if (dir[i]) t.dir[i] = dir[i]->currentIndex();
      if (kind[i]) t.kind[i] = kind[i]->currentIndex() + 1;
      if (ext[i]) t.extDisplay[i] = ext[i]->currentIndex();
    }
    if (endsSame) t.endsSame = endsSame->isChecked();
    if (extSame) t.extSame = extSame->isChecked();
    if (textKind) {
      t.textKind = textKind->checkedId();
      t.prefix = B(prefix->currentText());
      t.suffix = B(suffix->currentText());
      t.valueText = B(value->text());
      t.placement = placement->currentIndex();
      t.flip = flip->isChecked();
    }
    const int refused = DimEditAccept(&t);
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
  if (dlg.exec() != QDialog::Accepted) return false;
  data = w;
  return true;
}

bool RunLeaderEditDialog(LeaderEditData& data, QWidget* parent) {
  QDialog dlg(parent);
  dlg.setWindowTitle(QStringLiteral("寸法図形の属性"));
  auto* form = new QFormLayout(&dlg);
  LeaderEditData w = data;
  auto* text = new QLineEdit(Q(w.text), &dlg);
  text->setEnabled(w.hasText);
  form->addRow(w.isBalloon ? QStringLiteral("ﾊﾞﾙｰﾝ(&T):") : QStringLiteral("引出し線(&T):"), text);
  QCheckBox* flip = nullptr;
  NumBox radius;
  if (w.isBalloon) {
    radius = MakeNum(&dlg, w.radius, true);
    form->addRow(QStringLiteral("半径(&R):"), radius.edit);
  } else {
    flip = new QCheckBox(QStringLiteral("上下を反転する(&R)"), &dlg);
    flip->setEnabled(w.hasText);
    form->addRow(flip);
  }
  auto* kind = Combo(&dlg, ArrowKinds(true), std::clamp(w.kind, 0, 11));
  form->addRow(QStringLiteral("種類(&A):"), kind);
  NumBox factor = MakeNum(&dlg, w.factor, w.kind != 0 && w.factor >= 0.001, w.factor < 0.001);
  form->addRow(QStringLiteral("倍率(&S):"), factor.edit);
  QObject::connect(kind, &QComboBox::currentIndexChanged, &dlg,
                   [&](int k) { factor.edit->setEnabled(k != 0); });
  auto* buttons = new QDialogButtonBox(&dlg);
  buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
  form->addRow(buttons);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, [&] {
    LeaderEditData t = w;
    if (radius.edit && !radius.Read(&t.radius)) return Refuse(radius.edit);
    t.kind = kind->currentIndex();
    if (factor.edit->isEnabled() && !factor.Read(&t.factor)) return Refuse(factor.edit);
    if (!factor.edit->isEnabled()) t.factor = -1;
    t.text = B(text->text());
    if (flip) t.flip = flip->isChecked();
    const int refused = LeaderEditAccept(&t);
    if (refused == 11) return Refuse(radius.edit);
    if (refused == 12) return Refuse(factor.edit);
    w = t;
    dlg.accept();
  });
  if (dlg.exec() != QDialog::Accepted) return false;
  data = w;
  return true;
}

void InstallDimEditDialogs(DimAttrCommands& commands, QWidget* parent) {
  commands.AttrHooks().runDimDialog = [parent](DimEditData& d, std::vector<std::string>& h) {
    return RunDimEditDialog(d, h, parent);
  };
  commands.AttrHooks().runLeaderDialog = [parent](LeaderEditData& d) {
    return RunLeaderEditDialog(d, parent);
  };
}

}  // namespace tv
