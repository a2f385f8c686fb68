#pragma once
// Halvion7's menus and the programs it starts, brings forward and closes.
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QString>
#include <filesystem>
#include <string>
#include <vector>

namespace cw::launcher {

enum : int {
  ID_EXIT = 32771,
  ID_CLOSE_ALL = 32772,
  ID_OPTION = 32773,
  ID_BROWSER = 32774,
  ID_OPTION_TOOL = 32775,
  ID_PROGRAM_FIRST = 32776,  // 32776..32781: the program table
};

struct ProgramRow {
  int command;
  const char* executable;
  const char* text;
  int strip;  // 131 or 132
  int image;
};
// Index = command - 32776.
const std::vector<ProgramRow>& ProgramTable();
// The menu text of a command id ("Option" for 32773).
QString CommandText(int id);

// The 16 x 16 images of strip 131 (nine) or 132 (three), magenta
// transparent.
QPixmap StripImage(int strip, int index);

// folder: the launcher's own folder.  name: executable file name.
std::filesystem::path ModuleFolderPath(const std::filesystem::path& folder, std::string_view name);
bool IsExecutableThere(const std::filesystem::path& folder, std::string_view name);

// A menu whose entries carry their command id (QAction::data) and the
// image index of their strip (property "image").
class CQuickMenu : public QMenu {
  Q_OBJECT
 public:
  explicit CQuickMenu(QWidget* parent = nullptr) : QMenu(parent) {}
  // Programs menu: Tevara7, Lumeno7, Orvix7, Wistan4, Quonz2, [Option],
  // separator, close all.  Wistan4 and Quonz2 only when present.
  void BuildProgramsMenu(const std::filesystem::path& folder, CQuickMenu* optionMenu);
  // Gadrel, Trosvenik, Pelmark when present; false when none is.
  bool BuildOptionMenu(const std::filesystem::path& folder);
  void BuildExitMenu();

 private:
  QAction* AddEntry(int id, int strip, int image);
};

}  // namespace cw::launcher
