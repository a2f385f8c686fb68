#pragma once
// "プロパティ": the drawing's summary (概要, editable), its file details (詳細),
// entity counts (図形数), the header of a loaded check overlay (検図) and,
// from the save dialog, the program-wide layout drawings are saved in
// (保存: the current one, the current one forced to its first minor
// version, or the older layout " (V4)").
#include <QDialog>

#include "cad/model/doc_properties.h"

class QLineEdit;
class QRadioButton;
class QTreeWidget;

namespace tv {

class CDrawDoc;

// What the sheet shows besides the document.
struct DocPropertiesInput {
  DocDetailFacts facts;
  int objects = 0;  // picture items
  std::uint64_t memoryUsedMb = 0, memoryTotalMb = 0;
  // The save layout page: shown only with a mode (0, 1 or 2).
  const int* saveMode = nullptr;
};

class CDocPropertiesSheet : public QDialog {
  Q_OBJECT
 public:
  CDocPropertiesSheet(CDrawDoc& doc, const DocPropertiesInput& input, QWidget* parent = nullptr);
  // The summary edits as the user left them, and the chosen save layout.
  QString Field(int id) const;  // 1052 title … 1056 comments
  int SaveMode() const;

 private:
  QLineEdit* fields_[5]{};
  QRadioButton* modes_[3]{};
};

// Refreshes the usage marks and normalises the entities (the counts are
// then current), runs the sheet and, on OK, writes the summary back, marks
// the drawing modified and, with saveMode, stores the chosen layout there.
// True on OK.
bool RunDocPropertiesSheet(CDrawDoc& doc, DocPropertiesInput input, int* saveMode,
                           QWidget* parent);

// Used and total physical memory in MB.
void PhysicalMemoryMb(std::uint64_t* used, std::uint64_t* total);

}  // namespace tv
