#pragma once
// The data and OK rules of the part dialogs, without Qt: the placement
// options dialog "部品" (CPartDlg), the open-part browser "部品を開く"
// (CPartCallDlg) and the part save dialog (CPartSaveDlg).  The shell shows
// them; tests answer them directly.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cad/engine/program_settings.h"
#include "common/geometry/geo.h"

namespace tv {

class DrawContext;

// ---- file kinds ----------------------------------------------------------------------
// The part file kinds: 0 ".pt" figure text, 1 ".jwk", 2 ".jws".
inline constexpr int kPartKindCount = 3;
// ".pt", ".jwk", ".jws" by kind; "" outside 0-2.
const char* PartKindExtension(int kind);
// The type combo's text of a kind ("Tevara部品ﾌｧｲﾙ(*.pt)" …, UTF-8).
std::string PartKindLabel(int kind);
// The kind of a path by its extension compared in lower case (".jws",
// ".jwk" then ".pt"); -1 for any other extension.
int PartKindOfPath(const std::string& path);

// ---- "部品を開く" -------------------------------------------------------------------------
// What OK of the open-part browser gives: the full path, its title and
// its kind (the kind of the extension, whatever type was selected).
struct PartChoice {
  std::string path;
  std::string title;
  int kind = 0;
};
// OK of the browser: the name (relative to folder unless absolute) must
// have a part extension and name an existing regular file.  False (the
// dialog beeps and stays) otherwise.
bool PartCallAccept(const std::string& folder, const std::string& name, PartChoice* out);
// The files of a folder the file list shows: regular files whose
// extension equals pattern's (".pt" …, compared in lower case), sorted;
// hidden files ('.' first) are left out.  The subfolders the folder list
// shows: every folder but hidden ones, with ".." first unless the folder
// is the root.
std::vector<std::string> PartListFiles(const std::string& folder, int kind);
std::vector<std::string> PartListFolders(const std::string& folder);
// The first entry that begins with typed (the file list scrolls to it);
// -1 when none does or typed is empty.
int PartFindPrefix(const std::vector<std::string>& entries, const std::string& typed);
// The comment line the browser shows above its preview: the file's scale
// ("1:%.0f", "X%.0f" below 1), two blanks and the file's comment.
std::string PartCommentLine(double scale, const std::string& comment);
// The folder a part dialog opens in: the first existing folder of the
// history, else the home folder, else "/".
std::string PartFirstExistingFolder(const std::vector<std::string>& history);
// A folder to the front of a most-recent-first folder list of at most 10.
void PartFolderToFront(std::vector<std::string>& history, const std::string& folder);

// ---- the browser's preview --------------------------------------------------------------
// A figure of the preview as a path in file coordinates, in a colour index
// of the pen table.
struct PartPreviewPath {
  int color = 0;
  std::vector<tagBPOINT> points;
  bool closed = false;
};
struct PartPreviewText {
  int color = 0;
  tagBPOINT pos{};  // the point the alignment names
  double angle = 0;  // degrees
  double height = 0;  // of the text format
  int hAlign = 0;  // 0 left, 6 centre, 2 right
  int vAlign = 0;  // 0 top, 24 middle, 8 bottom
  std::string text;  // CP932, lines separated by CR LF
};
struct PartPreview {
  bool opened = false;  // the file's header could be read
  std::string commentLine;  // PartCommentLine of the file's scale and comment
  bool hasWindow = false;
  tagBLINE window{};  // the part's extents widened to hold its base point
  std::vector<PartPreviewPath> paths;
  std::vector<PartPreviewText> texts;
  // Figures that draw themselves (a Jw_cad part's import work) into a
  // context whose window is `window`, with a colour table by index;
  // drawn after the paths and texts.
  std::function<void(DrawContext* dc, const std::array<std::uint32_t, 256>& colours)> draw;
};
// The preview of a part file of a kind: a ".pt" file's header (scale and
// comment) and, with figures, its records (full: texts and the other
// annotation kinds too, else lines, polylines and arcs only).  The Jw_cad
// kinds have no reader here: an empty preview.
PartPreview LoadPartPreview(const std::string& path, int kind, bool figures, bool full);

// ---- "部品を保存" -------------------------------------------------------------------------
// The save dialog's name: its extension must be "pt" in any case.
bool PartSaveNameAccepted(const std::string& path);

// ---- "JWS属性" ---------------------------------------------------------------------------
// The pens of a ".jws" part: JwsPenMap, a part setting of the program
// (program_settings.h).

// ---- "部品" (placement options) ---------------------------------------------------------
// The values the dialog edits (the placement settings), in and out.
struct PartPlacementValues {
  bool asGroup = false;
  int refPosition = -1;  // -1 own base point, 0-8 reference position
  int layerMode = 0;  // combo index; -1 disables the combo
  double angle = 0;
  double xFactor = 1.0;
  double yFactor = 1.0;
};

// The dialog's controls.
struct CPartDlgData {
  bool asGroup = false;
  bool original = true;  // "ｵﾘｼﾞﾅﾙ(&O)": place by the part's own base point
  int position = -1;  // checked radio 0-8, -1 none
  int layerIndex = 0;  // -1: combo disabled
  std::string angleText;  // CP932
  std::string factorText;
  // The field that failed OK (the dialog focuses it): 0 none, 1 angle, 2
  // factor.
  int failedField = 0;
};

// The angle field's text ("%g") and the factor field's ("%g,%g"; Y first
// when yFirst, the application's factor order).
std::string PartAngleText(double angle);
std::string PartFactorText(double x, double y, bool yFirst);

// The factor text split and checked: at the first comma, a ".." counting
// as the comma, one blank after it skipped; the parts swapped when yFirst
// (a text without a comma is X whatever the order).
// Each part must be a decimal number other than 0; an empty X keeps oldX,
// an empty Y keeps oldY when a comma was typed and takes the new X
// otherwise.  False when a part is invalid or 0.
bool PartParseFactorText(const std::string& text, bool yFirst, double oldX, double oldY, double* x,
                         double* y);
// The angle text: -360 < a < 360.  False otherwise.
bool PartParseAngleText(const std::string& text, double* angle);

// The dialog filled from the values.
CPartDlgData PartDlgInit(const PartPlacementValues& v, bool yFirst);
// "ｵﾘｼﾞﾅﾙ(&O)" checked clears every radio; cleared, it checks the centre
// (4).  A radio clicked clears "ｵﾘｼﾞﾅﾙ(&O)".
void PartDlgSetOriginal(CPartDlgData& d, bool on);
void PartDlgSetPosition(CPartDlgData& d, int position);
// OK: the values taken over, true; false with failedField set (nothing
// changed) when the angle or the factors are refused.
bool PartDlgAccept(CPartDlgData& d, bool yFirst, PartPlacementValues* v);

}  // namespace tv
