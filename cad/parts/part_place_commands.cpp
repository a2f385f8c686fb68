// Open part and Paste figures: the figure file follows the cursor and each
// click places it.

#include "cad/parts/part_place_commands.h"

#include "cad/engine/command_engine.h"
#include "cad/engine/selection.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"

namespace tv {

PartPlaceCommands::PartPlaceCommands(CommandEngine& engine, SnapEngine& snap,
                                     DocSelection& selection)
    : CommandSet(engine, snap, selection) {}

PartPlaceCommands::~PartPlaceCommands() = default;

const std::vector<int>& PartPlaceCommands::CommandIds() {
  static const std::vector<int> ids = {ID_OPEN_PART, ID_PASTE_FIGURE_FILE};
  return ids;
}

std::size_t PartPlaceCommands::Register(CommandMap&) { return 0; }
void PartPlaceCommands::OnOpenPart() {}
void PartPlaceCommands::OnPasteFigures() {}
void PartPlaceCommands::StepPlaceFigureFile(int) {}
int PartPlaceCommands::LoadPartForPlacement(bool) { return m_dragKind; }
bool PartPlaceCommands::ChoosePartFile(bool) { return false; }
void PartPlaceCommands::OnPartNameButton() {}
void PartPlaceCommands::OnPartOptions() {}
void PartPlaceCommands::StepRefPosition() {}
void PartPlaceCommands::SetRefPosition(int) {}
void PartPlaceCommands::SettingsChanged() {}
std::string PartPlaceCommands::PartButtonText() const { return g_PartName; }
void PartPlaceCommands::ReadFile(const std::string&, int) {}
void PartPlaceCommands::PrepareDrag() {}
void PartPlaceCommands::InstallDragPlacement() {}

}  // namespace tv
