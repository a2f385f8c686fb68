/*
 * Translates between the attribute commands' settings and the option bar that edits them, and
 * hands a point the attributes stored for its kind. Before a strip appears, the settings are
 * copied into the bar's values; afterwards a control's change is written straight back as one bit
 * or one group mode.
 */
#include "cad/layers/attr_hooks.h"

#include "cad/engine/option_readback.h"
#include "cad/model/draw_doc.h"

namespace tv {

void AttrSettingsToOptionValues(const AttrCommandSettings& s, OptionValues& v) {
  v.nChangeAttrMask = s.changeFlags & 31;
  v.bChangeAll = (s.changeFlags & (ATTR_COLOR | ATTR_LINETYPE | ATTR_WIDTH)) ==
                         (ATTR_COLOR | ATTR_LINETYPE | ATTR_WIDTH)
                     ? 1
                     : 0;
  v.nGetAttrMask = s.takeFlags & 31;
  // A mode outside 0 to 3 is shown as 0, while the settings keep what they held.
  v.nGroupKind = s.groupMode >= 0 && s.groupMode <= 3 ? s.groupMode : 0;
}

bool AttrSettingsFromControl(int strip, int id, bool checked, AttrCommandSettings& s) {
  auto setBit = [checked](int& flags, int bit) {
    if (checked) flags |= bit;
    else flags &= ~bit;
  };
  switch (strip) {
    case kAttrStripGroup:
      if (id < 1430 || id > 1433) return false;
      // A button losing its check leaves the mode alone, since the one gaining it brings the new
      // value: id 1432 gives mode 2.
      if (checked) s.groupMode = id - 1430;
      return true;
    case kAttrStripTake: {
      const int bit = AttrTakeFlagOfControl(id);
      if (bit == 0) return false;
      setBit(s.takeFlags, bit);
      return true;
    }
    case kAttrStripChange: {
      // "全て" checks its three boxes; each of them reports its own bit.
      const int bit = AttrChangeFlagOfControl(id);
      if (bit == 0 || bit == 31) return false;
      setBit(s.changeFlags, bit);
      return true;
    }
    default:
      return false;
  }
}

void ApplyPointKindAttrs(AttributeEngine& engine, CDrawDoc& doc, int index) {
  if (index < 0 || index >= doc.m_Marks.Count()) return;
  const DocNativeState& st = doc.m_Native;
  engine.FigApplyKindAttrs(st.itemColors[FIGKIND_POINT], st.itemLayers[FIGKIND_POINT],
                           st.itemLayerGroups[FIGKIND_POINT], &doc.GetMarkAt(index)->head);
}

}  // namespace tv
