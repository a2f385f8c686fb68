/*
 * Puts link texts on picked parts and groups, and opens them with a click in the browse mode. One
 * counting pass over parts, groups and texts serves both the option bar and the choice between
 * setting and browsing. While browsing, TrackHyperlink stores the kind and target under the cursor
 * on each mouse move, and StepOpenHyperlink opens that stored result without picking again. The
 * link colour depends on a flag in the engine and one in the display state; the hook installed by
 * Register switches the second off after the first.
 */
#include "cad/commands/hyperlink_commands.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "cad/engine/command_engine.h"
#include "cad/engine/display_state.h"
#include "cad/engine/hyperlink.h"
#include "cad/engine/pick.h"
#include "cad/engine/selection.h"
#include "cad/model/draw_doc.h"
#include "cad/res/command_router.h"
#include "cad/res/ids/command_ids.h"
#include "cad/res/res.h"

namespace tv {

namespace {

constexpr int kFamilyHyperlink = 32828;
constexpr int kPromptSet = 831;
constexpr int kPromptBrowse = 967;
constexpr int kWarnNoUndo = 832;
constexpr int kCountsFormat = 968;

struct Tally {
  int visible = 0;
  int total = 0;
};

// One linked item by its members, walked from the last: none live → not
// counted; any live member visible → visible.  Returns whether it counted.
bool CountItem(CDrawDoc& doc, const tagFIGGROUP& g, Tally& t) {
  bool live = false;
  for (std::size_t i = g.memberIndexes.size(); i-- > 0;) {
    const tagFIGHEADS* h = doc.GetFigAt(g.memberIndexes[i], g.memberKinds[i]);
    if (!h || h->state < 0) continue;
    live = true;
    if (doc.IsFigVisible(h)) {
      ++t.visible;
      ++t.total;
      return true;
    }
  }
  // Reached only when no live member is visible: the item raises total but not visible, which
  // later shows as a text like "2/3".
  if (live) ++t.total;
  return live;
}

bool HasLink(const tagFIGGROUP& g) { return g.linkText && !g.linkText.empty(); }

// A text inside a group or part (link not 0) is left out. The test for a present text comes before
// the view is taken, and the null target asks ClassifyHyperlink for the kind alone, negative
// meaning no link.
bool IsLinkText(const tagFIGTEXT& t) {
  return t.head.state >= 0 && t.head.link == 0 && t.attr.lineSpacing < 0 && t.attr.text &&
         ClassifyHyperlink(nullptr, t.attr.text.view(), false) >= 0;
}

// Replaces the first three "%s" in order and copies everything else unchanged, a lone percent sign
// included. Inserted arguments are not scanned again. A CP932 trail byte is never 0x25, so the
// byte-wise scan cannot take half a character for a percent sign.
std::string Format(std::string_view pattern, const std::string& a, const std::string& b,
                   const std::string& c) {
  std::string out;
  const std::string* args[] = {&a, &b, &c};
  int n = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's' && n < 3) {
      out += *args[n++];
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

}  // namespace

std::string LinkCountText(int visible, int total) {
  // Two ints of up to 11 characters, the slash and the terminator need 24 bytes, so 32 hold any
  // result.
  char buf[32];
  if (visible == total) std::snprintf(buf, sizeof buf, "%d", visible);
  else std::snprintf(buf, sizeof buf, "%d/%d", visible, total);
  return buf;
}

bool CountLinkedItems(CDrawDoc& doc, bool bCount, std::string* text) {
  Tally parts, groups, texts;
  for (int i = 0; i < doc.m_Parts.Count(); ++i) {
    const tagFIGPART& p = doc.m_Parts[i];
    if (!HasLink(p)) continue;
    Tally t;
    // CountItem has to come first in the condition because it fills t. When counting, the
    // condition is then false and the sums below run; otherwise the first live item, even a hidden
    // one, settles the answer.
    if (CountItem(doc, p, t) && !bCount) return true;
    parts.visible += t.visible;
    parts.total += t.total;
  }
  for (int i = 0; i < doc.m_Groups.Count(); ++i) {
    const tagFIGGROUP& g = doc.m_Groups[i];
    if (!HasLink(g)) continue;
    Tally t;
    if (CountItem(doc, g, t) && !bCount) return true;
    groups.visible += t.visible;
    groups.total += t.total;
  }
  for (int i = doc.m_Texts.Count(); i-- > 0;) {
    const tagFIGTEXT& t = doc.m_Texts[i];
    if (!IsLinkText(t)) continue;
    if (!bCount) return true;
    ++texts.total;
    if (doc.IsFigVisible(&t.head)) ++texts.visible;
  }
  if (!bCount) return false;
  if (text)
    *text = Format(res::StringCp932(kCountsFormat), LinkCountText(parts.visible, parts.total),
                   LinkCountText(groups.visible, groups.total),
                   LinkCountText(texts.visible, texts.total));
  return parts.total > 0 || groups.total > 0 || texts.total > 0;
}

// ---- the dialog's data ----------------------------------------------------------------

std::string CLinkDlgData::CountsText() const {
  // "部品" and "ｸﾞﾙｰﾌﾟ" in CP932.
  static const char kParts[] = " \x95\x94\x95\x69";
  static const char kGroups[] = " \xB8\xDE\xD9\xB0\xCC\xDF";
  std::string s;
  if (parts != 0) s += std::to_string(parts) + kParts;
  if (parts != 0 && groups != 0) s += ", ";
  if (groups != 0) s += std::to_string(groups) + kGroups;
  return s;
}

const char* CLinkDlgData::MenuItemText(int item) {
  static const char* const kItems[] = {"&1 http://www.", "&2 ftp://",   "&3 .co.jp",
                                       "&4 .com",        "&5 .net",     "&6 .jp",
                                       "&7 mailto:"};
  // The ids index the table directly, so a new entry needs both its place in the order and a wider
  // range here.
  if (item < 1027 || item > 1033) return nullptr;
  return kItems[item - 1027];
}

void CLinkDlgData::AppendMenuItem(int item) {
  const char* t = MenuItemText(item);
  if (!t) return;
  // Item 1029 is "&3 .co.jp": the menu mnemonic before the blank is dropped and a link "abc"
  // becomes "abc.co.jp".
  const char* sp = std::strchr(t, ' ');
  link += sp ? sp + 1 : t;
}

// ---- the commands ------------------------------------------------------------------------

HyperlinkCommands::HyperlinkCommands(CommandEngine& engine, SnapEngine& snap,
                                     DocSelection& selection)
    : CommandSet(engine, snap, selection), m_ownDisplay(std::make_unique<DisplayState>()) {}

// The header only forward-declares DisplayState; unique_ptr needs the complete type here to
// destroy it.
HyperlinkCommands::~HyperlinkCommands() = default;

// Returns a reference, so the reset in OnHyperlink writes to the program's own value when the hook
// is set.
int& HyperlinkCommands::Mode() { return m_hooks.linkMode ? *m_hooks.linkMode : m_ownMode; }

DisplayState& HyperlinkCommands::Display() {
  return m_hooks.display ? *m_hooks.display : *m_ownDisplay;
}

std::size_t HyperlinkCommands::Register(CommandMap& docMap) {
  docMap.On(ID_HYPERLINK, [this] { OnHyperlink(); });
  docMap.On(ID_OPEN_HYPERLINK, [this] { OnHyperlinkBrowse(); });
  m_engine.Steps().Set(StepId::Hyperlink, [this](CommandEngine&, int e) { StepHyperlink(e); });
  m_engine.Steps().Set(StepId::OpenHyperlink,
                       [this](CommandEngine&, int e) { StepOpenHyperlink(e); });
  // The end of the browse mode: the engine redraws once its own link flag
  // went off; the display's flag goes off with it and the view is drawn
  // again in the ordinary colours.
  auto previous = m_engine.Hooks().textFreePending;
  // The hook already installed is captured by value and called first, so other users of the same
  // engine hook keep working.
  m_engine.Hooks().textFreePending = [this, previous] {
    if (previous) previous();
    // Engine flag off with the display flag still on means the browse mode has just ended.
    // Clearing the display flag makes later calls do nothing.
    if (!m_engine.bLinkMode && Display().bLinkMode) {
      Display().bLinkMode = 0;
      m_engine.nHyperlinkIndex = -1;
      m_engine.Host().RefreshView();
    }
  };
  return 2;
}

std::string HyperlinkCommands::CountsText() {
  // CountItem reads the member lists, so they are brought up to date before counting.
  m_sel.UpdateGroupMembers(true);
  std::string text;
  CountLinkedItems(Doc(), true, &text);
  return text;
}

void HyperlinkCommands::UpdateBar() {
  const std::string counts = CountsText();
  const bool any = CountLinkedItems(Doc(), false, nullptr);
  if (m_hooks.showCounts) m_hooks.showCounts(counts, any);
}

void HyperlinkCommands::OnHyperlink() {
  m_sel.UpdateGroupMembers(true);
  const bool any = CountLinkedItems(Doc(), false, nullptr);
  // Without linked items there is nothing to browse, so a remembered browse mode falls back to
  // setting links.
  if (!any) Mode() = 0;
  if (any && Mode() == 1) {
    OnHyperlinkBrowse();
    return;
  }
  if (!m_engine.BeginCommand(ID_HYPERLINK, kFamilyHyperlink)) return;
  m_engine.SetCommandPrompt(kPromptSet, 1, 0, 13, 1);
  m_engine.SetPickKindMask(FIG_GROUP | FIG_PART);
  m_engine.ShowOptionBar(kLinkOptionStrip, 0, 0);
  UpdateBar();
  m_engine.Host().StatusWarn(kWarnNoUndo);
}

void HyperlinkCommands::StepHyperlink(int event) {
  CDrawDoc& d = Doc();
  if (event == kEventPoint && m_sel.lists.HasPickedEntities()) {
    m_sel.ForEachPicked(2, 0);
    CLinkDlgData data;
    tagFIGGROUP* single = nullptr;
    for (int i = 0; i < d.m_Parts.Count(); ++i)
      if (d.m_Parts[i].state == 1) {
        ++data.parts;
        single = &d.m_Parts[i];
      }
    for (int i = 0; i < d.m_Groups.Count(); ++i)
      if (d.m_Groups[i].state == 1) {
        ++data.groups;
        single = &d.m_Groups[i];
      }
    // Exactly one chosen item fills the dialog with its name and link. With several, both fields
    // start empty and OK gives all of them the same link.
    if (data.parts + data.groups == 1 && single) {
      data.name = single->name.value_or("");
      data.link = single->linkText.value_or("");
    }
    if (data.parts + data.groups > 0 && m_hooks.runDialog && m_hooks.runDialog(data)) {
      // An empty field becomes a null FigString, which HasLink rejects, so confirming a blank link
      // removes the existing one.
      const FigString link = data.link.empty() ? FigString() : FigString(data.link);
      for (int i = 0; i < d.m_Groups.Count(); ++i)
        if (d.m_Groups[i].state == 1) d.m_Groups[i].linkText = link;
      for (int i = 0; i < d.m_Parts.Count(); ++i)
        if (d.m_Parts[i].state == 1) d.m_Parts[i].linkText = link;
      d.SetModifiedFlag(true);
      UpdateBar();
    }
  }
  // Runs for every event, also after a cancelled dialog, so that no item still carries state 1
  // when the next pick is evaluated.
  d.ResetGroupPartMarks(FIG_GROUP | FIG_PART);
  m_sel.lists.ClearAllPicksOnView(&m_engine.Host());
  m_engine.ShowPrompt(-1);
}

void HyperlinkCommands::OnHyperlinkBrowse() {
  if (!m_engine.BeginCommand(ID_OPEN_HYPERLINK, 0)) return;
  m_engine.SetCommandPrompt(kPromptBrowse, 1, 0, 0, 0);
  m_engine.ShowOptionBar(kLinkOptionStrip, 0, 0);
  UpdateBar();
  // Until the first mouse move has been tracked, a click finds a negative kind and opens nothing.
  m_linkKind = -1;
  m_engine.nHyperlinkIndex = -1;
  // An unset hook counts as "colours differ". When they do not differ, tracking and clicking still
  // work; only the colouring and its redraw are skipped.
  if (!m_hooks.linkColourShown || m_hooks.linkColourShown()) {
    m_engine.bLinkMode = true;
    Display().bLinkMode = 1;
    m_engine.Host().RefreshView();
  }
}

void HyperlinkCommands::TrackHyperlink(const tagBPOINT& cursor) {
  if (m_engine.nCommand != ID_OPEN_HYPERLINK) return;
  CDrawDoc& d = Doc();
  // The former result is dropped before picking, so a target the cursor has left cannot be opened.
  m_linkKind = -1;
  m_linkTarget.clear();
  m_engine.nHyperlinkIndex = -1;
  int kind = 0;
  const int index = m_engine.PickEntity(cursor, kPickAllKinds, &kind);
  if (index >= 0) {
    const int link = d.GetFigLink(index, kind);
    const tagFIGGROUP* g = link != 0 ? d.GetGroupOrPart(link) : nullptr;
    // The link of the owning group or part goes before a link written in the text itself.
    if (g && HasLink(*g)) {
      m_linkKind = ClassifyHyperlink(&m_linkTarget, g->linkText.view(), true);
    } else if (kind == FIG_TEXT) {
      const tagFIGTEXT& t = d.m_Texts[index];
      if (t.attr.lineSpacing < 0 && t.attr.text)
        m_linkKind = ClassifyHyperlink(&m_linkTarget, t.attr.text.view(), false);
    }
  }
  if (m_linkKind >= 0) {
    m_engine.nHyperlinkIndex = index;
    if (m_hooks.setLinkCursor) m_hooks.setLinkCursor(true);
    if (m_hooks.showPromptText) m_hooks.showPromptText(m_linkTarget);
  } else {
    if (m_hooks.setLinkCursor) m_hooks.setLinkCursor(false);
    m_engine.ShowPrompt(kPromptBrowse);
  }
}

void HyperlinkCommands::StepOpenHyperlink(int event) {
  if (event != kEventPoint || m_linkKind < 0) return;
  if (m_hooks.openTarget) m_hooks.openTarget(m_linkKind, m_linkTarget);
}

}  // namespace tv
