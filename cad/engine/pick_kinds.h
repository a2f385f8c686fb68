#pragma once
// The items of the pick lists and the one list every kind of pick list is:
// PickList<Item, FIG_*>, a vector of the kind's items that also knows how to
// make an item from the document's store, draw it highlighted and erase it.
//
// What differs from kind to kind is the trait PickKind<Item, FIG_*>: the
// item record, the entity bit the list stands for and two operations,
// defined per kind beside the lists (pick_list.cpp):
//   Make(lists, kind, index)  the item of entity `index` with kind value
//                             `kind`, read from the kind's store (an index
//                             outside the store throws std::invalid_argument)
//   Draw(lists, item, bShow)  draws the item highlighted (bShow) or erases
//                             the highlight, drawing the entity again where
//                             the kind does
// PickList's members are defined and instantiated for the twelve kinds
// there too.

#include <cstdint>
#include <vector>

#include "cad/model/fig_records.h"
#include "common/geometry/geo.h"

// ---- items ----------------------------------------------------------------------------

// The head every item starts with.
struct tagPICKITEM {
  int kind = 0;  // FIG_* bit (plus stretch flags); negative: picked off; 0: no entity
  int index = -1;  // index in the kind's store; -1 none
};

struct tagPICKMARK : tagPICKITEM {
  tagBPOINT pt{};
};

struct tagPICKLINE : tagPICKITEM {
  tagBLINE line{};
  int own = 0;  // 1: a line that is no entity, drawn dotted
};

struct tagPICKCIRC : tagPICKITEM {
  tagBCIRC circ{};
};

// Texts, dimensions, angular dimensions, leaders and balloons: the closed
// frame of the (value) text; all zero for an entity without a shown text.
struct tagPICKFRAME : tagPICKITEM {
  tagBPOINT frame[5]{};
};

// Polylines and curves.  nOwn > 0: the item carries its own nOwn points.
struct tagPICKPATH : tagPICKITEM {
  int nOwn = 0;
  std::vector<tagBPOINT> own;
};

struct tagPICKELLIPSE : tagPICKITEM {
  double cx = 0, cy = 0, r = 0, start = 0, sweep = 0, ratio = 0, tilt = 0;
  int nOwn = 0;
  std::vector<tagBPOINT> own;
};

struct tagPICKHATCH : tagPICKITEM {};

namespace tv {

class PickLists;

template <class ItemT, int Kind>
struct PickKind {
  using Item = ItemT;
  static constexpr int kKind = Kind;
  static Item Make(PickLists& lists, int kind, int index);
  static void Draw(PickLists& lists, const Item& item, bool bShow);
};

// One pick list, of items ItemT for entities of kind bit Kind: the items in
// list order (ascending index while the selection keeps it sorted) and the
// drawing of their highlights through PickKind<ItemT, Kind>.  Only live
// items (kind >= 0) are erased by Clear and drawn by Redraw; both go from
// the last item to the first.
template <class ItemT, int Kind>
class PickList : public std::vector<ItemT> {
 public:
  using Item = ItemT;
  static constexpr int kKind = Kind;

  explicit PickList(PickLists& lists) : m_lists(&lists) {}

  // Appends the item and draws it highlighted.
  void Add(Item item);
  // Adds entity `index` of the store with the list's kind bit.
  void Pick(int index);
  // The item of entity `index` with kind value `kind` (not added).
  Item Make(int kind, int index) const;
  // Erases the last item (when bErase) and removes it; the number left.
  int UnpickLast(bool bErase = true);
  // Removes item n without drawing; n outside the list throws
  // std::invalid_argument.
  void Delete(int n);
  void Clear(bool bErase);
  void Redraw();
  // Item n; n outside the list throws std::invalid_argument.
  Item* At(int n);
  bool AnyLive() const;
  int CountLive() const;
  void Show(const Item& item) const;
  void Hide(const Item& item) const;

 private:
  PickLists* m_lists;
};

// The lists of texts and of the annotations that show a text.
template <int Kind>
using FrameList = PickList<tagPICKFRAME, Kind>;

}  // namespace tv
