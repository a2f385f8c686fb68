#pragma once
// The interchange texts of external transformations: what the drawing
// program writes before the program runs ("jwc_temp.txt" in the Jw_cad
// dialect, "tvd_temp.txt" in the own one, both in the program's folder) and
// the reading of what the program left there afterwards.
//
// The text is CP932 with CR LF line ends and locale-free numbers; a result
// is read with LF or CR LF.  Every change a result makes to the drawing
// forms one undo step.
#include <functional>
#include <string>
#include <string_view>

#include "cad/formats/jwc/jwc_format.h"
#include "cad/tools/external/ext_directives.h"
#include "cad/model/fig_records.h"
#include "common/geometry/geo.h"

namespace tv {
class CDrawDoc;
class PickLists;
}  // namespace tv

namespace tv::ext {

// "jwc_temp.txt" for the Jw_cad dialect, else "tvd_temp.txt".
const char* ExtInterchangeFileName(int exchangeKind);
// The interchange text beside a program file (path UTF-8).
std::string ExtInterchangeTextPath(const std::string& programPath, int exchangeKind);
// "tvd_temp.pt" beside the program for the own dialect with a result file;
// copyFile (the copy file "_copys_.pt") for the others.
std::string ExtResultFigurePath(const std::string& programPath, int exchangeKind,
                                const std::string& copyFile);

// out = (p - origin) × factor.
tagBPOINT ExtToInterchange(const tagBPOINT& p, const tagBPOINT& origin, double factor);
// p × by (when by is not 1), / scale (when scale is not 1), + origin.
tagBPOINT ExtFromInterchange(const tagBPOINT& origin, double by, double scale, tagBPOINT p);

// The live record of an entity, or null (any kind, any index).
const tagFIGHEADS* ExtLiveHead(CDrawDoc& doc, int kind, int index);

// The Jw_cad numbers of the document's colours, line types and text
// formats, and back.
int ExtJwPenOfColour(const jwc::JwcSettings& s, int colour);
int ExtColourOfJwPen(const jwc::JwcSettings& s, int pen);
int ExtJwLineTypeOf(int lineType);
int ExtLineTypeOfJw(int jwLineType);  // -1: what follows is skipped
int ExtJwTextKindOf(int format);

// What the writer reads besides the document.
struct ExtWriteInput {
  CDrawDoc* doc = nullptr;
  PickLists* picks = nullptr;  // the selection (null: nothing picked)
  const ExtState* state = nullptr;
  int exchangeKind = kExchangeJw;
  double axisAngle = 0;  // degrees; 0 when the axis angle is off
  tagBLINE selectionBox{};  // min corner, max corner
  int currentTextFormat = 0;
  jwc::JwcSettings jw;
};

// The interchange text (CP932, CR LF).
std::string BuildExtInterchange(const ExtWriteInput& in);

// Writes bytes to path, replacing what is there, without following a
// symbolic link at path (a link is refused).  False with *error (UTF-8).
bool WriteExtFile(const std::string& path, std::string_view bytes, std::string* error);

// What reading a result needs of the program.
struct ExtResultHooks {
  // Deletes every picked entity with undo records; returns 0 once
  // something was deleted, else newStep unchanged.
  std::function<int(int newStep)> deletePicked;
  // A message box (CP932 text).
  std::function<void(const std::string& text)> message;
  // "PAPER=": sets the drawing's paper by its number.
  std::function<void(int paper)> applyPaper;
  // The result file (UTF-8) a refusal names; empty: the interchange
  // file's name.
  std::string resultPath;
};

struct ExtResultOutcome {
  bool aborted = false;  // "hq" or "he": the program did not give a result
  // Lines refused: a number that is no finite number or lies beyond what
  // a drawing file may hold (jww::kJwMaxMagnitude), or a text as long as a
  // text file's whole text pool (jwc::kJwcPoolLimit).  Such a line adds
  // nothing; one message names the first of them (refusedLine, 1-based)
  // and how many more there were.
  bool refused = false;
  int refusedLine = 0;
  bool paste = false;  // kind 4: the result is placed with Paste figures
  int added = 0;  // entities added
  int deleted = 0;  // "hd" lines that deleted something
};

// Applies a result text to the document.  Everything it changes is one
// undo step (joining the caller's open step when there is one).
ExtResultOutcome ApplyExtResult(std::string_view content, CDrawDoc& doc, const ExtState& state,
                                int exchangeKind, int currentTextFormat,
                                const std::string& programPath, const jwc::JwcSettings& jw,
                                const ExtResultHooks& hooks);

}  // namespace tv::ext
