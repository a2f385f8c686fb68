#pragma once
// Hyperlink kinds: what a link text points at (a file or folder, a web
// address, a mail address), the target to open, and the text of the
// context-menu entry that opens it.  Texts are CP932 byte strings.

#include <string>
#include <string_view>

namespace tv {

inline constexpr int LINK_KIND_NONE = -1;
inline constexpr int LINK_KIND_FILE = 0;
inline constexpr int LINK_KIND_WEB = 1;
inline constexpr int LINK_KIND_MAIL = 2;

// The kind by the text's prefix: "http://", "https://" or "ftp://" (any
// case) web, "mailto:" (exact) mail, "file://" file, else none.
int LinkKindOf(std::string_view text);

// The kind of a link text, with the target to open in *target (may be
// null).  An anchor-tag text ("<A HREF=...>label</A>") opens its quoted
// target; a plain address of the form name@host.xx mail.  Any other text is
// a file path when bPlain is set, else no link.
int ClassifyHyperlink(std::string* target, std::string_view text, bool bPlain);

// The kind as ClassifyHyperlink gives it; for a kind >= 0 *menuText (may be
// null) receives the context-menu text of that kind.
int LinkMenuText(std::string* menuText, std::string_view text, bool bPlain);

}  // namespace tv
