#pragma once
// The attribute commands' settings of the program: what "属性変更" (32881)
// changes, what "属取" (32882) takes and the group command last chosen on
// the group bar.  Not kept in the profile; shared by every drawing.

namespace tv {

struct AttrCommandSettings {
  int changeFlags = 31;
  int takeFlags = 0x13;
  int groupMode = 0;  // 0-3: the group command last chosen on its option bar
};

}  // namespace tv
