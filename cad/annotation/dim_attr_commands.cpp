// The attribute dialogs of dimension figures and their commit.

#include "cad/annotation/dim_attr_commands.h"

#include "cad/res/command_router.h"

namespace tv {

DimAttrCommands::DimAttrCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection)
    : DimCommandSet(engine, snap, selection) {}

std::size_t DimAttrCommands::Register(CommandMap&) { return 0; }
bool DimAttrCommands::EditFigure(int, int) { return false; }
bool DimAttrCommands::EditFigureNow(int, int) { return false; }
void DimAttrCommands::OnDimensionAttributes() {}
void DimAttrCommands::StepDimensionAttributes(int) {}

}  // namespace tv
