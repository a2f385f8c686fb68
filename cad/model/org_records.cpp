/*
 * Gives a layer its default flags, its short and long name, and its picture in the layer lists.
 * SetName fills the fixed field and hands the long copy to SetLongName, which GetName then prefers
 * over the field. The image choice rests on IsModifiable.
 */
#include "cad/model/org_records.h"

#include <cstring>

#include "cad/model/report.h"
#include "platform/mbcs.h"

namespace tv {

void CDraftLayer::SetDefaults() {
  *this = CDraftLayer{};
  flag1 = 1;
  mayUpdate = 1;
  shown = 1;
  editable = 1;
  keyPlan = 1;
  printed = 1;
}

void CDraftLayer::SetName(const char* text, bool bKeepLong) {
  std::string_view s = text ? std::string_view(text) : std::string_view();
  std::memset(name, 0, sizeof name);
  // A name of 8 bytes or fewer skips the boundary search. The 9-byte field was zeroed first, so a
  // NUL follows even 8 copied bytes.
  std::size_t n = s.size() <= LAYER_NAME_MAX ? s.size() : cw::MbSafeLength(s, LAYER_NAME_MAX);
  std::memcpy(name, s.data(), n);
  // The long name names the whole name only while it is longer than the
  // field; a short name replaces a long one.
  if (bKeepLong) SetLongName(s.size() > LAYER_NAME_MAX ? text : nullptr);
}

void CDraftLayer::SetLongName(const char* text) {
  if (longName && text && longName.view() == text) return;
  if (text && *text) longName = DupString(text);
  else longName.reset();
}

std::string CDraftLayer::GetName() const {
  if (longName) return longName.str();
  return std::string(name, strnlen(name, sizeof name));
}

bool CDraftLayer::IsModifiable() const { return mayUpdate && !locked; }

void CDraftLayer::CopyNameTo(CDraftLayer* dst) const {
  if (dst == this) return;
  std::memcpy(dst->name, name, sizeof name);
  dst->SetLongName(longName ? longName.c_str() : nullptr);
}

void CDraftLayer::ClearName() {
  std::memset(name, 0, sizeof name);
  longName.reset();
}

void CDraftLayer::FreeLongName() { longName.reset(); }

// Hidden and locked rows ignore base: hidden, used and locked gives 64 + 1 + 6 = 71. A shown,
// modifiable, used row that is not editable gives base + 48.
int CDraftLayer::GetImageIndex(int base) const {
  int u = used ? 1 : 0;
  if (!shown) return 64 + u + (IsModifiable() ? 0 : 6);
  if (!IsModifiable()) return 66 + u + (editable ? 0 : 2);
  return base + (editable ? 0 : 32) + (u ? 16 : 0);
}

}  // namespace tv
