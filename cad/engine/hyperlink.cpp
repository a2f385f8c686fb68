/*
 * Sorts link texts into web, mail and file links by prefix, anchor target or address form, and
 * picks the menu text for the result. LinkMenuText asks ClassifyHyperlink, which tries LinkKindOf
 * first, then an anchor's target, then a bare mail address, and last falls back on bPlain. The
 * first test that fits decides.
 */
#include "cad/engine/hyperlink.h"

#include <cctype>

#include "cad/engine/text_codes.h"
#include "platform/mbcs.h"

namespace tv {

namespace {

// Whether text starts with prefix, letters compared without case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

bool HasDoubleByte(std::string_view text) {
  for (char c : text)
    if (cw::IsDBCSLeadByte(c)) return true;
  return false;
}

// name@host.xx: one at sign, not first, something after it, a full stop
// after it but not directly, and a last part of 2 or 3 lower-case letters.
bool IsMailAddress(std::string_view text) {
  const std::size_t at = text.find('@');
  if (at == std::string_view::npos || at == 0 || at + 1 >= text.size()) return false;
  if (text.find('@', at + 1) != std::string_view::npos) return false;
  const std::size_t dot = text.rfind('.');
  // With the at sign at index 1, a full stop at 2 fails and one at 3 passes; a last full stop
  // before the at sign fails too.
  if (dot == std::string_view::npos || dot <= at + 1) return false;
  const std::string_view top = text.substr(dot + 1);
  if (top.size() < 2 || top.size() > 3) return false;
  for (char c : top)
    if (c < 'a' || c > 'z') return false;
  return true;
}

}  // namespace

int LinkKindOf(std::string_view text) {
  if (StartsWithNoCase(text, "http://") || StartsWithNoCase(text, "https://") ||
      StartsWithNoCase(text, "ftp://"))
    return LINK_KIND_WEB;
  if (text.starts_with("mailto:")) return LINK_KIND_MAIL;
  if (text.starts_with("file://")) return LINK_KIND_FILE;
  return LINK_KIND_NONE;
}

int ClassifyHyperlink(std::string* target, std::string_view text, bool bPlain) {
  // Set first, so that the returns without an anchor target hand back the whole text.
  if (target) target->assign(text);
  const int kind = LinkKindOf(text);
  if (kind >= 0) return kind;
  if (!bPlain) {
    std::string anchorTarget;
    if (SplitLinkText(text, nullptr, &anchorTarget) && !anchorTarget.empty()) {
      const int k = LinkKindOf(anchorTarget);
      if (target) *target = std::move(anchorTarget);
      // An anchor target without a known prefix is taken as a file path, even when it has the form
      // of a mail address.
      return k >= 0 ? k : LINK_KIND_FILE;
    }
  }
  // Texts holding a double-byte lead byte are never taken as a bare mail address.
  if (!HasDoubleByte(text) && IsMailAddress(text)) return LINK_KIND_MAIL;
  return bPlain ? LINK_KIND_FILE : LINK_KIND_NONE;
}

int LinkMenuText(std::string* menuText, std::string_view text, bool bPlain) {
  const int kind = ClassifyHyperlink(nullptr, text, bPlain);
  if (!menuText) return kind;
  switch (kind) {
    case LINK_KIND_FILE:
      *menuText = "\x83\x8a\x83\x93\x83\x4e\x90\xe6\x82\xf0\x8a\x4a\x82\xad(&A)";  // リンク先を開く
      break;
    case LINK_KIND_WEB:
      *menuText = "URL\x82\xf0\x8a\x4a\x82\xad(&W)";  // URLを開く
      break;
    case LINK_KIND_MAIL:
      *menuText = "\x83\x81\x81\x5b\x83\x8b\x82\xf0\x91\x97\x82\xe9(&N)";  // メールを送る
      break;
    // No link: the caller's menuText keeps its old content.
    default:
      break;
  }
  return kind;
}

}  // namespace tv
