/*
 * Lists the pitch patterns of line types 1 to 14 of a drawing and lets the user edit one, reset
 * them from the settings, store them as defaults or read them from a template file. The page keeps
 * no copy of its own: edits, resets and template reads go straight into the drawing's m_LineTypes,
 * and Refill then rebuilds the list from it, with type t in row t - 1. The pitch dialog works on
 * its own copy of one record, which EditRow stores back only on acceptance. Dashes are stored
 * positive and gaps negative; the dialog shows magnitudes and restores the signs from the
 * position.
 */
#include "cad/shell/dialogs/print_line_page.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>
#include <filesystem>

#include "cad/engine/number_parse.h"
#include "cad/formats/template_file.h"
#include "cad/model/attr_tables.h"
#include "cad/model/draw_doc.h"
#include "cad/res/res.h"
#include "cad/shell/dialogs/number_keypad.h"
#include "cad/shell/settings/app_settings.h"
#include "cad/shell/settings/settings_table.h"
#include "platform/cp932.h"

namespace tv {

namespace {

// Six significant digits in general form, so trailing zeros drop out: 2.50 gives "2.5". to_chars
// ignores the locale, so the decimal sign is a point everywhere.
QString G(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
  return QString::fromLatin1(buf, static_cast<qsizetype>(r.ptr - buf));
}

QString Res(int id) {
  const std::string_view t = res::String(static_cast<unsigned>(id));
  return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

// The table's names are CP932 and must pass through UTF-8 to become a QString.
QString TypeName(int n) { return QString::fromStdString(cw::Cp932ToUtf8(AttrLineTypeName(n))); }

}  // namespace

QString PitchListText(const tagLINETYPE& t) {
  // The count comes from the record; clamping keeps the loop inside lengths whatever it holds.
  const int n = std::clamp(t.count, 0, LINETYPE_MAX_LENGTHS);
  QString s;
  // Pairs after the second are joined by a blank, pairs by ", ".
  for (int i = 0; i < n; ++i) {
    // The lengths 10, -1, 1, -1, 1, -1 give "10, -1, 1, -1, 1 -1": the comma is dropped only
    // before index 5, 7 and so on.
    if (i > 0) s += (i >= 5 && i % 2 == 1) ? QStringLiteral(" ") : QStringLiteral(", ");
    s += G(t.lengths[i]);
  }
  return s;
}

int PitchDialogId(int lineType) {
  // Entry 0 is a filler so the line type indexes the table directly: type 4 gives 611, type 10
  // gives 613, while 0 and 15 give 0.
  static constexpr int kIds[15] = {0, 610, 610, 610, 611, 611, 612, 612, 611, 612, 613, 614, 615, 615, 616};
  return lineType >= 1 && lineType <= 14 ? kIds[lineType] : 0;
}

// ---- page ---------------------------------------------------------------------------

CPrintLinePage::CPrintLinePage(PrintSheetEnv& env, QWidget* parent) : CPrintPage(482, env, parent) {
  setWindowTitle(QStringLiteral("線ピッチ"));
  auto* top = new QVBoxLayout(this);
  top->addWidget(new QLabel(QStringLiteral("一覧(&L):"), this));
  list = new QTreeWidget(this);
  list->setObjectName(QStringLiteral("1243"));
  list->setRootIsDecorated(false);
  list->setColumnCount(2);
  list->setHeaderLabels({QStringLiteral("線種"), QStringLiteral("ピッチ")});
  list->header()->resizeSection(0, 170);
  list->header()->setStretchLastSection(true);
  top->addWidget(list, 1);
  top->addWidget(new QLabel(QStringLiteral("ﾋﾟｯﾁのﾏｲﾅｽ値は間隔"), this));
  auto* row = new QHBoxLayout;
  auto* edit = new QPushButton(QStringLiteral("編集(&E)..."), this);
  edit->setObjectName(QStringLiteral("1249"));
  auto* all = new QPushButton(QStringLiteral("すべて標準(&A)"), this);
  all->setObjectName(QStringLiteral("1209"));
  auto* def = new QPushButton(QStringLiteral("既定値に設定(&D)"), this);
  def->setObjectName(QStringLiteral("1332"));
  auto* open = new QPushButton(QStringLiteral("開く(&O)..."), this);
  open->setObjectName(QStringLiteral("1285"));
  row->addWidget(edit);
  row->addStretch();
  row->addWidget(all);
  row->addWidget(def);
  row->addWidget(open);
  top->addLayout(row);
  connect(edit, &QPushButton::clicked, this, [this] {
    // Without a current item the index is -1 and the button does nothing.
    const int r = list->indexOfTopLevelItem(list->currentItem());
    if (r >= 0) EditRow(r);
  });
  connect(list, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item) { EditRow(list->indexOfTopLevelItem(item)); });
  connect(all, &QPushButton::clicked, this, [this] { OnAllStandard(); });
  connect(def, &QPushButton::clicked, this, [this] { OnSetDefaults(); });
  connect(open, &QPushButton::clicked, this, [this] { OnOpenTemplate(); });
  Refill(0);
  initDone = true;
}

// Clearing deletes the items and the selection with them, so callers fetch the row index first. A
// select outside the rows, such as -1, leaves nothing selected.
void CPrintLinePage::Refill(int select) {
  list->clear();
  const CDrawDoc& doc = *env_.doc;
  for (int t = 1; t <= 14; ++t) {
    auto* item = new QTreeWidgetItem(list);
    item->setText(0, TypeName(t));
    item->setText(1, PitchListText(doc.m_LineTypes[static_cast<std::size_t>(t)]));
  }
  if (select >= 0 && select < list->topLevelItemCount()) {
    list->setCurrentItem(list->topLevelItem(select));
    list->scrollToItem(list->topLevelItem(select));
  }
}

void CPrintLinePage::EditRow(int row) {
  if (row < 0 || row > 13) return;
  CDrawDoc& doc = *env_.doc;
  const std::size_t t = static_cast<std::size_t>(row + 1);
  // The dialog gets a copy of the record, so a cancelled edit leaves the drawing as it was.
  CPitchDlg dlg(row + 1, doc.m_LineTypes[t], this);
  dlg.beep = [this] { Beep(); };
  const int r = runPitch ? runPitch(dlg) : dlg.DoModal();
  if (r != QDialog::Accepted) return;
  doc.m_LineTypes[t] = dlg.record;
  Refill(row);
}

// The standard is whatever the settings hold now, which OnSetDefaults can replace, not a fixed
// built-in table.
void CPrintLinePage::OnAllStandard() {
  const int keep = list->indexOfTopLevelItem(list->currentItem());
  env_.doc->m_LineTypes = env_.settings->prints.Line_Types;
  Refill(keep);
}

void CPrintLinePage::OnSetDefaults() {
  // Copies types 1 to 14 and leaves entry 0 of the settings alone.
  for (std::size_t t = 1; t < 15; ++t) env_.settings->prints.Line_Types[t] = env_.doc->m_LineTypes[t];
  if (env_.saveGroup) env_.saveGroup(kGroupLineTypes);
}

void CPrintLinePage::OnOpenTemplate() {
  const QString f = Print().hooks.openFile ? Print().hooks.openFile(this, Res(703), QString()) : QString();
  // A missing hook and a cancelled chooser both end here, before the drawing is touched.
  if (f.isEmpty()) return;
  const int keep = list->indexOfTopLevelItem(list->currentItem());
  // The call needs a program to fill; it is dropped on return, and the page shows only what
  // reached the drawing.
  TemplateProgram program;
  ReadTemplate(*env_.doc, std::filesystem::path(f.toStdString()), "[line]", program);
  Refill(keep);
}

// Edits are already in the drawing, so there is nothing to check and leaving is not refused.
bool CPrintLinePage::OnKillActive() {
  Print().sheet.batchPageActive = false;
  return true;
}

// ---- pitch dialog ------------------------------------------------------------------------

CPitchDlg::CPitchDlg(int lineType, const tagLINETYPE& rec, QWidget* parent)
    : CKeyUnitDlg(PitchDialogId(lineType), parent), record(rec), lineType_(lineType) {
  // Fixed for the dialog's life and equal to the number of boxes, which lets the later loops index
  // boxes and record.lengths together.
  count_ = std::clamp(rec.count, 0, LINETYPE_MAX_LENGTHS);
  auto* top = new QVBoxLayout(this);
  auto* g = new QGridLayout;
  // Dashes are named after the pattern: one dash a line, the long dash of
  // a chain line, the short ones dots.
  for (int i = 0; i < count_; ++i) {
    // Odd positions are gaps. For type 10 with six lengths the labels run 鎖線, 間隔, 鎖線, 間隔, 点線, 間隔.
    QString label;
    if (i % 2 == 1) label = QStringLiteral("間隔");
    else if (count_ == 2) label = QStringLiteral("線");
    else if (i == 0 || (lineType == 10 && i == 2) || (lineType == 11 && i == 2) || (lineType == 14 && i == 2))
      label = QStringLiteral("鎖線");
    else label = QStringLiteral("点線");
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::number(1052 + i));
    boxes.push_back(e);
    // Each dash shares a row with the gap after it: index 3 goes to row 1, label in column 2 and
    // box in column 3.
    g->addWidget(new QLabel(label, this), i / 2, (i % 2) * 2);
    g->addWidget(e, i / 2, (i % 2) * 2 + 1);
    // textEdited fires for typing but not for setText, so the keypad writes to the box last typed
    // in; the first box is the target until then.
    connect(e, &QLineEdit::textEdited, this, [this, e] { m_pKeypadTarget = e; });
  }
  top->addLayout(g);
  auto* row = new QHBoxLayout;
  auto* keypad = new QPushButton(QStringLiteral("数値ｷｰ(&K)..."), this);
  keypad->setObjectName(QStringLiteral("1265"));
  connect(keypad, &QPushButton::clicked, this, [this] {
    if (m_pKeypadTarget) OpenKeypadForEdit(m_pKeypadTarget, this);
  });
  row->addWidget(keypad);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  row->addWidget(buttons);
  top->addLayout(row);
  if (!boxes.empty()) m_pKeypadTarget = boxes.front();
  setWindowTitle(TypeName(lineType));
  for (int i = 0; i < count_; ++i) boxes[static_cast<std::size_t>(i)]->setText(G(std::fabs(record.lengths[i])));
}

// Fills the boxes again from record, so they match it as it stands at this call.
void CPitchDlg::OnInitDialog() {
  setWindowTitle(TypeName(lineType_));
  for (int i = 0; i < count_; ++i) boxes[static_cast<std::size_t>(i)]->setText(G(std::fabs(record.lengths[i])));
}

// Parses all boxes before it writes any, so one bad entry leaves record unchanged and the dialog
// open.
void CPitchDlg::accept() {
  double v[LINETYPE_MAX_LENGTHS] = {};
  for (int i = 0; i < count_; ++i) {
    QLineEdit* e = boxes[static_cast<std::size_t>(i)];
    const std::string t = e->text().toStdString();
    if (!NumParsePositiveTo1000(t.c_str(), &v[i])) {
      if (beep) beep();
      else QApplication::beep();
      e->setFocus();
      return;
    }
  }
  // The sign follows from the position: entries 5, 1, 2, 1 are stored as 5, -1, 2, -1.
  for (int i = 0; i < count_; ++i) record.lengths[i] = i % 2 == 0 ? v[i] : -v[i];
  CKeyUnitDlg::accept();
}

}  // namespace tv
