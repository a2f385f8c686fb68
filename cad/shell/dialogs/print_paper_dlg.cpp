/*
 * Lets the user choose a paper and a direction, and converts that pair to and from a single paper
 * index. The fields position and orientation hold the choice: OnInitDialog copies them to the
 * controls and accept copies them back, so a cancel leaves them as they were. Values set through
 * SetPaperIndex show only if they are set before OnInitDialog runs.
 */
#include "cad/shell/dialogs/print_paper_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "cad/shell/widgets/combo_fill.h"
#include "common/geometry/paper.h"

namespace tv {

CPrintPaperDlg::CPrintPaperDlg(QWidget* parent) : CBaseDialog(544, parent) {
  setWindowTitle(QStringLiteral("用紙の設定"));
  auto* top = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  landscapeRadio = new QRadioButton(QStringLiteral("横(&Y)"), this);
  landscapeRadio->setObjectName(QStringLiteral("1275"));
  portraitRadio = new QRadioButton(QStringLiteral("縦(&T)"), this);
  portraitRadio->setObjectName(QStringLiteral("1120"));
  paper = new QComboBox(this);
  paper->setObjectName(QStringLiteral("1226"));
  ComboAddPrintPapers(1, paper);
  row->addWidget(landscapeRadio);
  row->addWidget(portraitRadio);
  row->addWidget(paper);
  top->addLayout(row);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  top->addWidget(buttons);
}

void CPrintPaperDlg::OnInitDialog() {
  // A position outside the list shows the first entry, but the field itself changes only in
  // accept.
  paper->setCurrentIndex(position >= 0 && position < paper->count() ? position : 0);
  landscapeRadio->setChecked(orientation == 0);
  portraitRadio->setChecked(orientation != 0);
}

void CPrintPaperDlg::accept() {
  position = paper->currentIndex();
  orientation = portraitRadio->isChecked() ? 1 : 0;
  CBaseDialog::accept();
}

// The size is settled first because the upward placement subtracts the height: top 500 with a
// height of 120 gives y 380.
void CPrintPaperDlg::PlaceAt(int left, int top, bool above) {
  adjustSize();
  move(left, above ? top - frameGeometry().height() : top);
}

int CPrintPaperDlg::PaperIndex() const {
  return PaperIndexFromSeries(position < 0 ? 0 : position, orientation);
}

void CPrintPaperDlg::SetPaperIndex(int index) {
  position = 0;
  orientation = 0;
  // Inverts PaperIndexFromSeries by trying all 14 pairs. Without a match the zeros set above
  // remain; with several, the last one wins.
  for (int series = 0; series < 7; ++series)
    for (int rotated = 0; rotated < 2; ++rotated)
      if (PaperIndexFromSeries(series, rotated) == index) {
        position = series;
        orientation = rotated;
      }
}

}  // namespace tv
