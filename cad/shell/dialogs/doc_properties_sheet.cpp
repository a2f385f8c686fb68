/*
 * Shows a drawing's properties in a modal tabbed sheet and writes the accepted edits back to the
 * document. RunDocPropertiesSheet first updates the document, because the constructor reads it
 * once and fills the widgets from that state. Only the five summary fields and the save mode are
 * read back, after OK; the other pages are display only. Summary text is CP932 in the document and
 * Unicode in the widgets, so it is converted in both directions. PhysicalMemoryMb stands apart and
 * reads the system's memory figures.
 */
#include "cad/shell/dialogs/doc_properties_sheet.h"

#include <fstream>
#include <string>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "cad/model/check_overlay.h"
#include "cad/model/doc_summary.h"
#include "cad/model/draw_doc.h"
#include "platform/cp932.h"

namespace tv {

namespace {

// Expects UTF-8; CP932 text from the document has to go through cw::Cp932ToUtf8 first.
QString U(const std::string& utf8) { return QString::fromStdString(utf8); }

// A two-column list ("項目", "内容") of label and value rows.
QTreeWidget* DetailList(const std::vector<PropertyRow>& rows, QWidget* parent, const char* id) {
  auto* list = new QTreeWidget(parent);
  list->setObjectName(QString::fromLatin1(id));
  list->setRootIsDecorated(false);
  list->setHeaderLabels({QStringLiteral("項目"), QStringLiteral("内容")});
  list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  list->header()->setStretchLastSection(true);
  // The tree takes ownership of each item it is given.
  for (const PropertyRow& r : rows) list->addTopLevelItem(new QTreeWidgetItem({U(r.label), U(r.value)}));
  return list;
}

QTreeWidget* CountList(const std::vector<CountRow>& rows, QWidget* parent, const char* id) {
  auto* list = new QTreeWidget(parent);
  list->setObjectName(QString::fromLatin1(id));
  list->setRootIsDecorated(false);
  list->setHeaderLabels({QStringLiteral("項目"), QStringLiteral("数"), QStringLiteral("領域数")});
  // The label column as wide as its texts, the two counts share the rest.
  list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  list->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  list->header()->setSectionResizeMode(2, QHeaderView::Stretch);
  for (const CountRow& r : rows)
    list->addTopLevelItem(
        new QTreeWidgetItem({U(r.label), QString::number(r.count), QString::number(r.records)}));
  return list;
}

}  // namespace

CDocPropertiesSheet::CDocPropertiesSheet(CDrawDoc& doc, const DocPropertiesInput& input,
                                         QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("プロパティ"));
  auto* top = new QVBoxLayout(this);
  auto* tabs = new QTabWidget(this);

  // 概要
  auto* summary = new QWidget(tabs);
  summary->setObjectName(QStringLiteral("449"));
  auto* form = new QFormLayout(summary);
  // May be null: the fields then start empty, and OK has no summary to write to.
  CDocSummaryProps* s = doc.Summary();
  // The order here fixes the ids: row i becomes field 1052 + i, and values, Field and
  // RunDocPropertiesSheet all depend on the same order.
  const struct {
    const char* label;
    int max;
  } kFields[5] = {{"表題(&T):", 128}, {"副題(&S):", 255}, {"作成者(&A):", 128},
                  {"キーワード(&K):", 128}, {"コメント(&C):", 255}};
  const std::string values[5] = {s ? s->GetTitle() : "", s ? s->GetSubject() : "",
                                 s ? s->GetAuthor() : "", s ? s->GetKeywords() : "",
                                 s ? s->GetComments() : ""};
  for (int i = 0; i < 5; ++i) {
    fields_[i] = new QLineEdit(U(cw::Cp932ToUtf8(values[i])), summary);
    fields_[i]->setObjectName(QString::number(1052 + i));
    // Set after the text, so a longer stored value is cut to the limit as well.
    fields_[i]->setMaxLength(kFields[i].max);
    form->addRow(QString::fromUtf8(kFields[i].label), fields_[i]);
  }
  auto* name = new QLabel(U(DocShownFileName(doc)), summary);
  name->setObjectName(QStringLiteral("1057"));
  auto* folder = new QLabel(U(DocFolder(doc)), summary);
  folder->setObjectName(QStringLiteral("1058"));
  form->addRow(QStringLiteral("ファイル名:"), name);
  form->addRow(QStringLiteral("保存場所:"), folder);
  tabs->addTab(summary, QStringLiteral("概要"));

  // 詳細
  auto* detail = new QWidget(tabs);
  detail->setObjectName(QStringLiteral("450"));
  (new QVBoxLayout(detail))->addWidget(DetailList(DocDetailRows(doc, input.facts), detail, "1243"));
  tabs->addTab(detail, QStringLiteral("詳細"));

  // 図形数
  std::vector<CountRow> figures, others;
  DocCountRows(doc, input.objects, input.memoryUsedMb, input.memoryTotalMb, &figures, &others);
  auto* counts = new QWidget(tabs);
  counts->setObjectName(QStringLiteral("529"));
  auto* countLayout = new QHBoxLayout(counts);
  countLayout->addWidget(CountList(figures, counts, "1603"));
  countLayout->addWidget(CountList(others, counts, "1245"));
  tabs->addTab(counts, QStringLiteral("図形数"));

  // 検図
  if (doc.m_File.overlay) {
    // This page exists only for a document with an overlay. It reuses the object names of the
    // detail page, so a lookup by name from the sheet can match either.
    auto* overlay = new QWidget(tabs);
    overlay->setObjectName(QStringLiteral("450"));
    (new QVBoxLayout(overlay))
        ->addWidget(DetailList(OverlayHeaderRows(*doc.m_File.overlay), overlay, "1243"));
    tabs->addTab(overlay, QString::fromStdString(cw::Cp932ToUtf8(doc.LoadString(947))));
  }

  // 保存
  if (input.saveMode) {
    auto* page = new QWidget(tabs);
    page->setObjectName(QStringLiteral("653"));
    auto* pageLayout = new QVBoxLayout(page);
    auto* group = new QGroupBox(QStringLiteral("Tevara図面の保存形式"), page);
    auto* groupLayout = new QVBoxLayout(group);
    const struct {
      const char* text;
      const char* id;
    } rows[3] = {{"Tevara5 - Tevara&7 形式", "1746"},
                 {"Tevara5 ver.&500-5.98", "1120"},
                 {"Tevara ver.100-&4.70", "1121"}};
    for (int i = 0; i < 3; ++i) {
      // Sharing the group box as parent makes the buttons mutually exclusive.
      modes_[i] = new QRadioButton(QString::fromUtf8(rows[i].text), group);
      modes_[i]->setObjectName(QString::fromLatin1(rows[i].id));
      groupLayout->addWidget(modes_[i]);
    }
    const int mode = *input.saveMode;
    // A mode outside 0 to 2 selects the first button: both -1 and 3 give modes_[0].
    modes_[mode >= 0 && mode <= 2 ? mode : 0]->setChecked(true);
    pageLayout->addWidget(group);
    pageLayout->addStretch(1);
    tabs->addTab(page, QStringLiteral("保存"));
    tabs->setCurrentWidget(page);
  }

  top->addWidget(tabs);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  top->addWidget(box);
  resize(520, 440);
}

QString CDocPropertiesSheet::Field(int id) const {
  // For example, id 1055 gives index 3, the keywords; an id outside 1052 to 1056 yields an empty
  // string.
  const int i = id - 1052;
  return i >= 0 && i < 5 ? fields_[i]->text() : QString();
}

// The button's index is the mode. Relies on the modes_ entries being null when the save page was
// not built; the result is then 0.
int CDocPropertiesSheet::SaveMode() const {
  for (int i = 0; i < 3; ++i)
    if (modes_[i] && modes_[i]->isChecked()) return i;
  return 0;
}

bool RunDocPropertiesSheet(CDrawDoc& doc, DocPropertiesInput input, int* saveMode,
                           QWidget* parent) {
  // Both calls must precede the sheet's construction, which takes its rows from the document;
  // Cancel does not undo them.
  doc.MarkUsedItems(1, false);
  doc.NormalizeFigs();
  // Replaces whatever the caller put in input. If not null, the int must already hold the current
  // mode, since the constructor reads it to choose the button.
  input.saveMode = saveMode;
  CDocPropertiesSheet sheet(doc, input, parent);
  // Cancel leaves the summary, the caller's save mode and the modified flag untouched.
  if (sheet.exec() != QDialog::Accepted) return false;
  if (CDocSummaryProps* s = doc.Summary()) {
    const auto text = [&sheet](int id) { return cw::Utf8ToCp932(sheet.Field(id).toStdString()); };
    s->SetTitle(text(1052));
    s->SetSubject(text(1053));
    s->SetAuthor(text(1054));
    s->SetKeywords(text(1055));
    s->SetComments(text(1056));
  }
  if (saveMode) *saveMode = sheet.SaveMode();
  // Set on every OK, without comparing old and new values.
  doc.SetModifiedFlag(true);
  return true;
}

// Both results are in megabytes, and stay 0 if the file cannot be read. Used is total minus
// available, held at 0 so that the unsigned subtraction cannot wrap.
void PhysicalMemoryMb(std::uint64_t* used, std::uint64_t* total) {
  *used = *total = 0;
  std::ifstream in("/proc/meminfo");
  std::string key;
  std::uint64_t kb = 0, available = 0;
  std::string unit;
  while (in >> key >> kb) {
    // Drops the rest of the line, such as " kB". Otherwise the unit would be read as the next key,
    // the following name would fail to parse as a number, and the loop would end early.
    std::getline(in, unit);
    // Kilobytes to megabytes, rounded down: 2047 gives 1.
    if (key == "MemTotal:") *total = kb >> 10;
    else if (key == "MemAvailable:") available = kb >> 10;
  }
  *used = *total > available ? *total - available : 0;
}

}  // namespace tv
