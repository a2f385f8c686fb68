/*
 * Builds the launcher's menus from a fixed program table, with icons painted in code. Each command
 * entry carries its id as action data, which the caller reads after the menu closes; nothing is
 * started here. Optional programs are looked for on disk at each build, so the menus follow what
 * is installed beside the launcher.
 */
#include "launcher/quick_menu.h"

#include <unistd.h>

#include <QFont>
#include <QPainter>

namespace cw::launcher {

const std::vector<ProgramRow>& ProgramTable() {
  // The order is part of the contract: a row's index is its command minus 32776, and the menu
  // builders also pick rows by position. Rows 1 and 2 are the optional entries of the main menu,
  // rows 3 to 5 those of the submenu.
  static const std::vector<ProgramRow> rows = {
      {32776, "Tevara7", "Tevara7", 131, 0},  {32777, "Wistan4", "Wistan4", 131, 3},
      {32778, "Quonz2", "Quonz2", 131, 4},    {32779, "Gadrel", "Gadrel 2D", 132, 0},
      {32780, "Trosvenik", "Trosvenik", 132, 1}, {32781, "Pelmark", "Pelmark", 132, 2}};
  return rows;
}

QString CommandText(int id) {
  switch (id) {
    case ID_EXIT: return QStringLiteral("Halvion7 終了");
    case ID_CLOSE_ALL: return QStringLiteral("すべて終了");
    case ID_OPTION: return QStringLiteral("Option");
    case ID_BROWSER: return QStringLiteral("Lumeno7");
    case ID_OPTION_TOOL: return QStringLiteral("Orvix7");
    default:
      for (const auto& r : ProgramTable())
        if (r.command == id) return QString::fromUtf8(r.text);
  }
  return {};
}

QPixmap StripImage(int strip, int index) {
  // Drawn on magenta, which becomes transparent like the strips' mask colour.
  static const char* const kLetters131[] = {"T", "L", "O", "W", "Q", "", "×", "+", "⏻"};
  static const char* const kLetters132[] = {"G", "R", "P"};
  static const QColor kColours[] = {QColor(0, 90, 170), QColor(0, 140, 60), QColor(170, 90, 0),
                                    QColor(120, 0, 140), QColor(0, 130, 130), QColor(90, 90, 90),
                                    QColor(180, 0, 0), QColor(60, 60, 60), QColor(180, 0, 0)};
  QImage img(16, 16, QImage::Format_RGB32);
  img.fill(QColor(255, 0, 255));
  // Any other strip or index leaves the image all magenta, which the mask turns fully transparent.
  bool valid = strip == 131 ? (index >= 0 && index < 9) : (strip == 132 && index >= 0 && index < 3);
  if (valid) {
    QPainter p(&img);
    // The mask removes exact magenta only, so blended edge pixels would remain visible as a
    // fringe.
    p.setRenderHint(QPainter::Antialiasing, false);
    // Strip 132 starts three colours further on: its index 1 takes colour 4 with the letter "R".
    QColor c = kColours[(strip == 132 ? index + 3 : index) % 9];
    p.fillRect(1, 1, 14, 14, c);
    p.setPen(Qt::white);
    QFont f;
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter,
               QString::fromUtf8(strip == 131 ? kLetters131[index] : kLetters132[index]));
  }
  QPixmap pm = QPixmap::fromImage(img);
  pm.setMask(pm.createMaskFromColor(QColor(255, 0, 255), Qt::MaskInColor));
  return pm;
}

std::filesystem::path ModuleFolderPath(const std::filesystem::path& folder, std::string_view name) {
  return folder / std::string(name);
}

bool IsExecutableThere(const std::filesystem::path& folder, std::string_view name) {
  std::error_code ec;
  auto p = ModuleFolderPath(folder, name);
  // Folders usually have the execute bit too, so the file type is tested as well. A missing file
  // simply gives false.
  return std::filesystem::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

QAction* CQuickMenu::AddEntry(int id, int strip, int image) {
  QAction* a = addAction(QIcon(StripImage(strip, image)), CommandText(id));
  a->setData(id);
  a->setProperty("image", image);
  a->setProperty("strip", strip);
  return a;
}

void CQuickMenu::BuildProgramsMenu(const std::filesystem::path& folder, CQuickMenu* optionMenu) {
  clear();
  AddEntry(32776, 131, 0);
  AddEntry(ID_BROWSER, 131, 1);
  AddEntry(ID_OPTION_TOOL, 131, 2);
  // These two are left out when absent, while the three entries above are added without a look at
  // the disk.
  for (int i : {1, 2}) {
    const auto& r = ProgramTable()[static_cast<size_t>(i)];
    if (IsExecutableThere(folder, r.executable)) AddEntry(r.command, r.strip, r.image);
  }
  // Null means the submenu would be empty, so no "Option" entry appears. The submenu stays the
  // caller's and must outlive its use here; its entry carries no command id.
  if (optionMenu) {
    optionMenu->setTitle(CommandText(ID_OPTION));
    optionMenu->setIcon(QIcon(StripImage(131, 7)));
    QAction* sub = addMenu(optionMenu);
    sub->setProperty("image", 7);
    sub->setProperty("strip", 131);
  }
  addSeparator();
  AddEntry(ID_CLOSE_ALL, 131, 6);
}

bool CQuickMenu::BuildOptionMenu(const std::filesystem::path& folder) {
  clear();
  bool any = false;
  for (int n = 0; n < 3; ++n) {
    const auto& r = ProgramTable()[static_cast<size_t>(3 + n)];
    if (!IsExecutableThere(folder, r.executable)) continue;
    // n serves as both the row offset and the image index: n = 2 gives row 5, Pelmark, with image
    // 2 of strip 132.
    AddEntry(r.command, 132, n);
    any = true;
  }
  return any;
}

void CQuickMenu::BuildExitMenu() {
  clear();
  AddEntry(ID_EXIT, 131, 8);
}

}  // namespace cw::launcher
