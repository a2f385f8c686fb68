#pragma once
// The commands of an entity's context menu.  Each works on the context
// pick (ContextPick: the entity the menu was opened on and the point under
// the cursor; the view sets it with SetContextPick as the menu opens)
// instead of asking for a pick.
//
// Immediate entries suspend the running command, change the entity (one
// undo step each) and resume the command: delete (32888), change to the
// current attributes (32886), divide at the point (33130), bring a line to
// the front (33418), to segments (33194) and to a polyline (33397), the
// group entries (33103, 33365), the curve's division count (33377).  Some
// take the entity's layer or attributes as the current ones (33102,
// 32883, 32884, 33430), change its layer's display (33444, 33443, 32994),
// set the axis angle from a line (33196), copy a text to the clipboard
// (33165) or open a link (33358-33360, 33362-33364).  Two start an
// interactive command with the entity already picked: the vertex move
// (32867, step routine StepMoveVertex) and the radius change (33166,
// StepChangeRadius).  The entries of texts, dimensions and the figure
// information reach their subsystems through hooks and stay disabled
// while a hook is unset.
//
//   ContextCommands context(engine, snap, selection);
//   context.Register(docCommands);
//   context.SetContextPick(FIG_LINE, 3, {10, 5});
//   docCommands.Dispatch(kCmdContextDelete);

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cad/engine/command_set.h"
#include "common/geometry/geo.h"

namespace tv {

class CommandEngine;
class CommandMap;
class DocSelection;
class SnapEngine;
class CDrawDoc;
struct DragDisplayFields;

// The context menu's own entries (the command table names them without a
// symbol).
inline constexpr int kCmdContextDelete = 32888;  // "削除(&D)"
inline constexpr int kCmdContextInformation = 32890;  // "図形情報(&Q)..."
inline constexpr int kCmdContextChangeAttributes = 32886;  // "属性の変更(&Z)"
inline constexpr int kCmdTakeLayerAndAttributes = 33102;  // "レイヤと属性の取得(&G)"
inline constexpr int kCmdTakeLayer = 32883;  // "レイヤの取得(&R)"
inline constexpr int kCmdTakeAttributes = 32884;  // "属性の取得(&T)"
inline constexpr int kCmdTakeParentAndAttributes = 33430;  // "親情報と属性の取得(&B)"
inline constexpr int kCmdContextLayerReadOnly = 33444;  // "読取りレイヤ(&Y)"
inline constexpr int kCmdContextLayerShown = 33443;  // "表示レイヤ(&J)"
inline constexpr int kCmdContextLayerHidden = 32994;  // "非表示レイヤ(&X)"
inline constexpr int kCmdContextGroupPart = 33103;  // "部品をグループ化(&G)"
inline constexpr int kCmdContextUngroup = 33365;  // "グループを解く"
inline constexpr int kCmdContextDivide = 33130;  // "線・円弧を分割"
inline constexpr int kCmdCopyTextToClipboard = 33165;  // "文字をクリップボードにコピー"
inline constexpr int kCmdContextLineAxisAngle = 33196;  // "線軸角度(&A)"
inline constexpr int kCmdContextExplodeToSegments = 33194;  // "ポリライン・曲線を線分化"
inline constexpr int kCmdContextToPolyline = 33397;  // "曲線をポリライン化"
inline constexpr int kCmdContextCurveDivisions = 33377;  // "曲線の分割数を変更"
inline constexpr int kCmdBringLineToFront = 33418;  // "最前面へ移動"

// A link target as the link entries open it.  Web (http, https) and mail
// addresses go to the desktop's URL handler; anything else names a file,
// which is opened by its associated program only after the user confirmed
// its full path (a missing file is refused, nothing runs as a program).
enum class LinkKind { None = 0, Web = 1, Mail = 2, File = 3 };
struct LinkRequest {
  LinkKind kind = LinkKind::None;
  std::string target;  // CP932: the URL, the mailto: address or the path
};

// The target of a text of the form <A HREF=target>label</A> (quotes around
// the target are dropped, the tag names are matched without case); the
// text itself when it has no such form.
std::string SplitLinkText(const std::string& text);
// How a target opens: "mailto:" mail, "http://" and "https://" web,
// "file://" the file named after those seven characters, anything else a
// file; an empty target nothing.
LinkRequest ClassifyLinkTarget(const std::string& target);
// The first line of a text (up to its first carriage return or line feed).
std::string FirstTextLine(const std::string& text);

// The context menu's entries that ask for the outside (the layers and
// attributes of the session, the shell's clipboard, links and dialogs and
// the subsystems still to come).  An unset hook leaves its part undone;
// the entries whose whole work is a hook are disabled while it is unset.
struct ContextCommandHooks {
  // Told every new context pick (the families whose entries act on it too:
  // extend and cut middle).
  std::function<void(int kind, int index, const tagBPOINT& point)> contextPicked;
  // The drag display's fields (the vertex move's second rubber line, the
  // radius change's arc).
  DragDisplayFields* dragFields = nullptr;
  // The current attributes onto an entity record, in place (attribute
  // service): colour, line type and width, and the text settings of texts.
  std::function<void(int kind, int index)> applyCurrentAttributes;
  // The entity's attributes become the current ones (no layer change).
  std::function<void(int kind, int index)> takeAttributes;
  // The layer becomes the write layer (its group's write layer too) and
  // the layer bars are refreshed; the layer group becomes the write group.
  std::function<void(int layer)> setWriteLayer;
  std::function<void(int group)> setWriteGroup;
  // The current colour (also on the tool bar).
  std::function<void(int colour)> setCurrentColour;
  // The layer onto the hidden-layer history; the layer buttons refreshed.
  std::function<void(int layer)> pushHiddenLayer;
  std::function<void()> refreshLayerButtons;
  // A group command (32940 or 32942) applied to the listed (kind, index)
  // entities, one undo step.
  std::function<void(std::vector<std::pair<int, int>>& items, int command)> applyGroupCommand;
  // The axis angle from a line oriented from its end nearer to the click.
  std::function<void(const tagBLINE& line, const tagBPOINT& click)> setAxisFromLine;
  // CP932 text onto the clipboard; false when the clipboard refused it.
  std::function<bool(const std::string& text)> copyToClipboard;
  // A string put at the front of the typed-string history.
  std::function<void(const std::string& text)> addTypedString;
  // Opens a link target (the shell asks and refuses as LinkRequest says).
  std::function<void(const LinkRequest& link)> openLink;
  // The division-count dialog (template 600) preset with *count, near the
  // world point: 1 (OK) with the new count, else 2.
  std::function<int(int* count, const tagBPOINT& at)> runDivisionDialog;
  // The information dialog of an entity (32890): false when there is no
  // information to show.
  std::function<bool(int kind, int index)> showInformation;
  // The text entries 32917, 32923, 33095 and the dimension entries 33353,
  // 33366, 33449, 33414, 33470, 33383 on the context pick.
  std::function<void(int command)> textCommand;
  // "部分図の切り替え" (33490) on the context pick's partial drawing.
  std::function<void(int command)> partialDrawingCommand;
  std::function<void(int command)> dimensionCommand;
};

// The entity a context menu was opened on: its kind bit (FIG_LINE ...), its
// index in its store (0 and -1: none) and the world point under the cursor.
struct ContextPick {
  int kind = 0;
  int index = -1;
  tagBPOINT point{0, 0};
};

class ContextCommands : public CommandSet {
 public:
  ContextCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);

  ContextCommandHooks& Hooks() { return m_hooks; }

  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  // The context pick, set where the menu opens; kind 0 clears it.
  void SetContextPick(int kind, int index, const tagBPOINT& point);
  const ContextPick& CurrentContextPick() const { return m_pick; }
  // Whether the context pick names a live entity.
  bool HasContextPick();

  // Splits figure (kind, index) at point p: a line at the foot of p (which
  // may lie outside the line), a circle, arc, ellipse or elliptic arc at
  // the angle of p; a full figure becomes two arcs meeting at that angle
  // and at its start.  Logged in the caller's undo step; the count of
  // pieces (2), or 0 when nothing changed.
  int DivideAt(int kind, int index, const tagBPOINT& p);

  // The vertex the vertex move chooses for a click: the line end nearer to
  // it (the second on equal distances) or the polyline point nearest to it
  // (the first of equal distances; the last point of a closed polyline
  // counts as point 0).  The fixed neighbours go to fixed (one or two).
  int ChooseVertex(int kind, int index, const tagBPOINT& click, std::vector<tagBPOINT>* fixed);

 private:
  void OnDelete();
  void OnInformation();
  void OnChangeAttributes();
  void OnTake(int command);
  void OnLayerDisplay(int command);
  void OnGroupCommand(int command);
  void OnMoveVertex();
  void OnDivide();
  void OnChangeRadius();
  void OnCopyText();
  void OnLineAxisAngle();
  void OnLink(int command);
  void OnExplode(int command);
  void OnCurveDivisions();
  void OnBringToFront();
  void StepMoveVertex(int event);
  void StepChangeRadius(int event);

  void Suspend(int command);
  void Resume();
  // The context pick; a segment line stands for its polyline when asked.
  bool Picked(int* kind, int* index, bool segmentAsPolyline);
  bool Editable(int kind, int index);
  // A copy of the entity appended (a polyline with its segment lines);
  // its index or -1.
  int AppendCopy(int kind, int index);
  void LogReplace(int kind, int oldIndex, int newIndex);
  // The live members of a group (link > 0) or part (link < 0).
  std::vector<std::pair<int, int>> LinkMembers(int link);

  ContextCommandHooks m_hooks;
  ContextPick m_pick;
  // The running command's entity, the click it was started with and the
  // vertex move's chosen vertex and fixed neighbours.
  int m_kind = 0;
  int m_index = -1;
  tagBPOINT m_click{0, 0};
  int m_vertex = -1;
  std::vector<tagBPOINT> m_fixed;
  tagBCIRC m_circle{};
};

}  // namespace tv
