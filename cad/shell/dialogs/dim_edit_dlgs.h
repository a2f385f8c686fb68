#pragma once
// Dialogs "寸法図形の属性": the tabbed dialog of dimensions and angular
// dimensions (pages 端部, 寸法値, 補助線 and the run-on boxes) and the dialog
// of leaders and balloons, over DimEditData and LeaderEditData
// (cad/annotation/dim_attr_commands.h).

#include <string>
#include <vector>

#include "cad/annotation/dim_attr_commands.h"

class QWidget;

namespace tv {

class DimAttrCommands;

// Modal; true for OK with the data as the user left it.
bool RunDimEditDialog(DimEditData& data, std::vector<std::string>& history, QWidget* parent);
bool RunLeaderEditDialog(LeaderEditData& data, QWidget* parent);

// Installs both dialogs as the family's hooks.
void InstallDimEditDialogs(DimAttrCommands& commands, QWidget* parent);

}  // namespace tv
