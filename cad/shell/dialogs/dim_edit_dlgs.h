#pragma once
// Dialogs "寸法図形の属性": the tabbed dialog of dimensions and angular
// dimensions (pages 端部, 寸法値, 補助線 and the run-on boxes) and the dialog
// of leaders and balloons, over DimEditData and LeaderEditData
// (cad/annotation/dim_attr_commands.h).

#include <string>
#include <vector>

#include "cad/annotation/dim_attr_commands.h"
#include "cad/engine/text_entry_settings.h"

class QWidget;

namespace tv {

class DimAttrCommands;

// Modal; true for OK with the data as the user left it.  textEntry: the
// program's text entry settings the text boxes' input method follows
// (null: closed at the first entry).  dims: the dimension settings the
// arrow pictures and default factors come from.
bool RunDimEditDialog(DimEditData& data, std::vector<std::string>& history, QWidget* parent,
                      const DimSettings& dims, const TextEntrySettings* textEntry = nullptr);
bool RunLeaderEditDialog(LeaderEditData& data, QWidget* parent, const DimSettings& dims,
                         const TextEntrySettings* textEntry = nullptr);

// Installs both dialogs as the family's hooks (dims is read at each
// opening).
void InstallDimEditDialogs(DimAttrCommands& commands, QWidget* parent, const DimSettings& dims,
                           const TextEntrySettings* textEntry = nullptr);

}  // namespace tv
