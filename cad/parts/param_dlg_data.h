#pragma once
// The data and rules of the parametric part dialogs without Qt: the
// open-parametric browser's listing and OK rule, the preview a script draws
// of itself, the declared variables the variables dialog lists and edits,
// "更新" (the defaults written back into the script) and the checks of the
// number, text and choice dialogs.
#include <functional>
#include <string>
#include <vector>

#include "cad/parts/param_interp.h"
#include "cad/parts/part_dlg_data.h"

class ExprEvaluator;

namespace tv {

// ---- "パラメトリックを開く" -------------------------------------------------------------------
// The ".prm" files of a folder (extension compared in lower case), sorted,
// hidden files left out.
std::vector<std::string> PrmListFiles(const std::string& folder);
// OK: the name (relative to folder unless absolute) must end in ".prm" in
// any case and name an existing file; then the full path and the name
// without extension.
bool PrmCallAccept(const std::string& folder, const std::string& name, std::string* path,
                   std::string* title);

// ---- previews ------------------------------------------------------------------------------
// The preview of a script: the header pass (atStart as given), the window
// from the variables A, B (x) and C, D (y), then the body drawn in script
// units.  Elements whose tag equals highlight get the colour index -1.
// opened: the header found "%%".  The script's title goes to commentLine.
PartPreview PrmPreview(const std::filesystem::path& path, bool atStart, char highlight = 0);
// The same for a script already read; the interpreter's host answers no
// input (a preview has none).
PartPreview PrmPreviewOf(const PrmScript& script, bool atStart, char highlight = 0);

// ---- the declared variables -----------------------------------------------------------------
struct PrmVariableItem {
  PrmDeclaration decl;
  std::string variable;  // "W", "_W"
  double value = 0;
};
// Lists the declarations from the "{" line to "%%": IF/GOTO as in the
// header pass, other lines evaluated; each "?" line with the variable of
// the line after it and its current value.  No "{" line: none.
std::vector<PrmVariableItem> PrmListVariables(const PrmScript& script, ExprEvaluator& eval);
// The range the number dialog offers for a declaration.
PrmNumberAsk PrmAskFor(const PrmVariableItem& item);
// Edits declarations first..last (inclusive) in order through ask (false
// stops); each accepted value is assigned ("%.17g").  Returns the index of
// the last edited item, or of the one where editing stopped.
int PrmEditVariables(std::vector<PrmVariableItem>& items, int first, int last, ExprEvaluator& eval,
                     const std::function<bool(PrmNumberAsk&, int)>& ask);

// "更新": the script with each default line after a "?" line up to "%%"
// rewritten as the text before its first "=", "=" and the variable's
// current value; every other line, and everything after "%%", as it was.
std::string PrmDefaultsText(const std::string& text, ExprEvaluator& eval);
// Writes that text over the script beside it and renamed into place;
// false when the script could not be read or written (it is unchanged).
bool PrmWriteDefaults(const std::filesystem::path& path, ExprEvaluator& eval);

// ---- the input dialogs --------------------------------------------------------------------
// The number dialog's OK: a plain decimal number within [low, high].
bool PrmKeyAccept(const std::string& text, double low, double high, double* value);
// Choices split at "," with empty pieces left out.
std::vector<std::string> PrmSplitChoices(const std::string& choices);
// "%d,%d" of ParamePos and back.
std::string PrmPosText(int left, int top);
bool PrmParsePos(const std::string& text, int* left, int* top);
// "%g" of a value.
std::string PrmValueText(double v);

}  // namespace tv
