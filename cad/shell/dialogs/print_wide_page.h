#pragma once
// The width and colour page "太さと色" of the print method sheet: widths
// and colours by pen, colours by width index, the four modes, the
// reference colour, and the ".pwc" files.
#include <array>

#include "cad/shell/dialogs/print_sheet_page.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace tv {

class CColorBtn;

class CPrintWidePage : public CPrintPage {
  Q_OBJECT
 public:
  explicit CPrintWidePage(PrintSheetEnv& env, QWidget* parent = nullptr);
  void OnInitPage() override;
  bool OnKillActive() override;
  void OnCancelPage() override;

  // The page's values as a file form (the width boxes' texts).
  PrintWidthColorForm Form() const;
  void SetForm(const PrintWidthColorForm& f);
  // Each width text that is no number, below 0 or at least 50 becomes the
  // width of the width-base index; the boxes are rewritten "%g".
  void ValidateWidths();
  void UpdateEnabling();
  void ReadFile(const QString& path);
  void WriteFile(const QString& path);
  void OnAllStandard();
  void OnSetDefaults();
  void OnMonochrome(bool checked);
  void OnFigureColors(bool checked);
  void OnReferenceClicked(int x);

  std::array<CColorBtn*, 16> penButtons{};
  std::array<CColorBtn*, 17> widthColorButtons{};  // 1-16; null where no width
  std::array<QComboBox*, 17> widthBoxes{};
  CColorBtn* referenceButton = nullptr;
  QComboBox* widthMode = nullptr;
  QComboBox* colorMode = nullptr;
  QCheckBox* monochrome = nullptr;
  QCheckBox* figureColors = nullptr;
  QPushButton* keypad = nullptr;
  std::uint32_t referenceColor = PRINT_NO_REFERENCE;

 private:
  void Store();
  double BaseWidth() const;
  WidthUsable Usable() const;
  std::array<double, 17> widths_{};  // the program's widths
  int lastFocused_ = 0;
  std::array<std::uint32_t, 17> widthColors_{};
};

}  // namespace tv
