// The entity context menu's items: the base menu by link and layer, the
// kind's items, 包絡, the group's items and help.
#include "cad/shell/frame/entity_menu.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "cad/model/draw_doc.h"

namespace tv {
namespace {

// Reduces a menu to the ids of its command rows, leaving out rows of other kinds, so that a test
// can look for an id without knowing the layout. The order is kept, which lets the last id be
// checked as well. The test builds one document with several figures and compares each figure's
// menu with ids it must and must not contain.
std::vector<unsigned> Ids(const std::vector<EntityMenuItem>& items) {
  std::vector<unsigned> v;
  for (const EntityMenuItem& i : items)
    if (i.kind == EntityMenuItem::Item) v.push_back(i.id);
  return v;
}

bool Has(const std::vector<unsigned>& v, unsigned id) {
  return std::find(v.begin(), v.end(), id) != v.end();
}

TEST(EntityMenu, ItemsFollowTheKindAndTheLink) {
  CDrawDoc doc;
  // The same geometry is appended three times, so the menus of the three lines can differ only
  // through head.link: untouched, 1 for a group, -1 for a part.
  tagBLINE l{{0, 0}, {10, 0}};
  const int line = doc.AppendLineGeom(&l, 0);
  const int grouped = doc.AppendLineGeom(&l, 0);
  doc.m_Lines[grouped].head.link = 1;
  const int inPart = doc.AppendLineGeom(&l, 0);
  doc.m_Lines[inPart].head.link = -1;
  // The last two values are the angles. 0 to 360 closes the circle, and only the open arc offers
  // 32920 and 33130.
  tagBCIRC full{0, 0, 5, 0, 360}, arc{0, 0, 5, 0, 90};
  const int circle = doc.AppendCircleGeom(0, &full);
  const int arcIndex = doc.AppendCircleGeom(0, &arc);
  // The first point is repeated to close the outline, and the count of 4 includes it.
  const tagBPOINT square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 0}};
  const int hatch = doc.AppendSolidFillPolygon(square, 4, nullptr);

  struct Case {
    const char* what;
    int kind, index;
    std::vector<unsigned> has, lacks;
  };
  // The lists are not complete: an id in neither of them is simply not checked.
  const Case cases[] = {
      {"line",
       FIG_LINE,
       line,
       {32890, 32887, 33196, 32867, 32920, 32921, 32925, 33130, 33418, 32924, 57670},
       {33365, 32941}},
      {"grouped line", FIG_LINE, grouped, {32920, 33365, 32931}, {32941}},
      {"line of a part", FIG_LINE, inPart, {32890, 33196, 32941, 32924}, {32920, 32887}},
      {"full circle", FIG_CIRCLE, circle, {32925, 33166}, {32920, 33130, 33196}},
      {"arc", FIG_CIRCLE, arcIndex, {32920, 32925, 33130, 33166}, {33196}},
      {"hatch", FIG_HATCH, hatch, {33242, 33243, 33244, 33245, 32924}, {33196, 33418}},
  };
  for (const Case& c : cases) {
    const std::vector<EntityMenuItem> items = EntityMenuModel(doc, c.kind, c.index);
    const std::vector<unsigned> ids = Ids(items);
    for (unsigned id : c.has) EXPECT_TRUE(Has(ids, id)) << c.what << " lacks " << id;
    for (unsigned id : c.lacks) EXPECT_FALSE(Has(ids, id)) << c.what << " has " << id;
    EXPECT_EQ(ids.back(), 57670u) << c.what;
  }
}

}  // namespace
}  // namespace tv
