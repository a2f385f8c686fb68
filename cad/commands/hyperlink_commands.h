#pragma once
// "ハイパーリンク" (33361) and its browse mode (33501).
//
// 33361 sets a link text (a file name or an address) on the parts and
// groups the user picks, through the link dialog; link changes are not
// undoable.  The browse mode draws linked items in the link colour, shows
// the link under the cursor in the status bar and opens it with a click.
// A single-line text of the form <A HREF="target">label</A> is a link too.
//
//   HyperlinkCommands links(engine, snap, selection);
//   links.Hooks().runDialog = [](CLinkDlgData& d) { return RunLinkDialog(d); };
//   links.Register(docCommands);
//
// Texts are CP932.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "cad/engine/command_set.h"

namespace tv {

class CDrawDoc;
class CommandMap;
struct DisplayState;

inline constexpr int kLinkOptionStrip = 705;
inline constexpr int kLinkSetButton = 1816;  // "設定"
inline constexpr int kLinkBrowseButton = 1817;  // "参照"
inline constexpr int kLinkCountsText = 1822;

// "%d" when visible equals total, else "%d/%d".
std::string LinkCountText(int visible, int total);

// The linked items of the drawing.  bCount false: whether any exists.
// bCount true: *text gets "部品=…, グループ=…, 文字=…" and the result is
// whether any total is above 0.  A part or group counts when one of its
// members is live (visible when one live member is visible); a linked text
// is a live single-line text of no part or group whose text is a link.
// Group membership should be current (the caller brings it up to date).
bool CountLinkedItems(CDrawDoc& doc, bool bCount, std::string* text);

// The link dialog's data: the single chosen item's name and link, the
// numbers of chosen parts and groups.
struct CLinkDlgData {
  std::string name;
  std::string link;
  int parts = 0;
  int groups = 0;
  // The counts static: "%d 部品", ", ", "%d ｸﾞﾙｰﾌﾟ" as the counts are non-zero.
  std::string CountsText() const;
  // The link menu's items 1027-1033 (the text after the item's first
  // blank is appended to the link).
  static const char* MenuItemText(int item);
  void AppendMenuItem(int item);
};

struct HyperlinkHooks {
  // The link dialog: true on OK.  Unset: nothing changes.
  std::function<bool(CLinkDlgData&)> runDialog;
  // The option bar's counts text (control 1822) and whether "参照" (1817)
  // may be chosen.
  std::function<void(const std::string& counts, bool browseEnabled)> showCounts;
  // Opens a link target of a kind (0 file, 1 web, 2 mail).
  std::function<void(int kind, const std::string& target)> openTarget;
  // The link cursor on (true) or the normal cursor.
  std::function<void(bool link)> setLinkCursor;
  // The status prompt shows a text (a link's target).
  std::function<void(const std::string& text)> showPromptText;
  // The link colour and the screen background differ (the browse mode
  // then shows linked items in the link colour).
  std::function<bool()> linkColourShown;
  // The program's link mode (0 set, 1 browse; the option bar's radio
  // pair); unset: the command set's own.
  int* linkMode = nullptr;
  // The display switches (bLinkMode); unset: the command set's own.
  DisplayState* display = nullptr;
};

class HyperlinkCommands : public CommandSet {
 public:
  HyperlinkCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);
  ~HyperlinkCommands();

  HyperlinkHooks& Hooks() { return m_hooks; }
  // 33361 and 33501 into the document's map, the steps into the engine,
  // and the end of the browse mode into the engine's end-of-command hook.
  std::size_t Register(CommandMap& docMap);

  void OnHyperlink();  // 33361
  void OnHyperlinkBrowse();  // 33501
  void StepHyperlink(int event);
  // Mouse moves while 33501 runs: the link under the cursor.
  void TrackHyperlink(const tagBPOINT& cursor);
  // A click in the browse mode: opens the link found by TrackHyperlink.
  void StepOpenHyperlink(int event);

  // The link found under the cursor (kind < 0: none).
  int LinkKind() const { return m_linkKind; }
  const std::string& LinkTarget() const { return m_linkTarget; }
  // The counts text as the option bar shows it.
  std::string CountsText();

 private:
  int& Mode();
  DisplayState& Display();
  void UpdateBar();

  HyperlinkHooks m_hooks;
  int m_ownMode = 0;
  std::unique_ptr<DisplayState> m_ownDisplay;
  int m_linkKind = -1;
  std::string m_linkTarget;
};

}  // namespace tv
