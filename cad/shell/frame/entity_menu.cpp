#include "cad/shell/frame/entity_menu.h"

#include <QMenu>
#include <QPoint>

#include "cad/model/draw_doc.h"
#include "cad/res/res.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/frame/menu_bar.h"

namespace tv {
namespace {

struct Extra {
  unsigned id;
  const char* text;
};

// The items a kind adds after the base menu.
std::vector<Extra> KindItems(CDrawDoc& doc, int kind, int index) {
  switch (kind) {
    case FIG_LINE:
      return {{33196, "線軸角度(&A)"},  {32867, "頂点移動(&V)"},  {32920, "線伸縮(&S)"},
              {32921, "1点中取り(&1)"}, {32925, "2点中取り(&2)"}, {33130, "分割(&W)"},
              {33418, "最前面へ(&M)"}};
    case FIG_POLYLINE:
      return {{33196, "線軸角度(&A)"},
              {32867, "頂点移動(&V)"},
              {32921, "1点中取り(&1)"},
              {32925, "2点中取り(&2)"},
              {33194, "線分化(&L)"}};
    case FIG_CIRCLE:
      if (doc.m_Circles[index].circ.sweep >= 360)
        return {{32925, "2点中取り(&2)"}, {33166, "半径変更(&N)"}};
      return {{32920, "線伸縮(&S)"},
              {32925, "2点中取り(&2)"},
              {33130, "分割(&W)"},
              {33166, "半径変更(&N)"}};
    case FIG_ELLIPSE:
      if (doc.m_Ellipses[index].arc.sweep >= 360) return {{32925, "2点中取り(&2)"}};
      return {{32920, "線伸縮(&S)"}, {32925, "2点中取り(&2)"}, {33130, "分割(&W)"}};
    case FIG_TEXT:
      return {{32917, "文字編集(&E)"},
              {32923, "文字移動(&M)"},
              {33095, "文字コピー(&C)"},
              {33165, "文字記憶(&S)"}};
    case FIG_DIM:
    case FIG_ANGDIM:
      return {{33353, "寸法図形の属性(&E)..."}, {33366, "寸法図形を解く(&S)"}};
    case FIG_LEADER:
    case FIG_BALLOON:
      return {{33353, "寸法図形の属性(&E)..."}, {33366, "寸法図形を解く(&S)"}};
    case FIG_CURVE:
      return {{33377, "分割数変更(&N)"}, {33397, "ポリライン化(&P)"}, {33194, "線分化(&L)"}};
    default:
      return {};
  }
}

void AppendResItems(std::vector<EntityMenuItem>& out, std::span<const res::MenuItem> items) {
  for (const res::MenuItem& it : items) {
    if (it.kind == res::MenuItemKind::Separator) {
      out.push_back({EntityMenuItem::Separator, 0, {}});
    } else if (it.kind == res::MenuItemKind::Item) {
      out.push_back({EntityMenuItem::Item, it.id, std::string(it.text)});
    }
  }
}

}  // namespace

std::vector<EntityMenuItem> EntityMenuModel(CDrawDoc& doc, int kind, int index) {
  std::vector<EntityMenuItem> out;
  const tagFIGHEADS* head = doc.GetFigAt(index, kind);
  const int link = head ? head->link : 0;
  const bool editable = head && doc.IsLayerEditable(head->layer);
  const unsigned base = link < 0 ? 194 : editable ? 163 : 242;
  if (const res::Menu* m = res::FindMenu(base); m && !m->items.empty())
    AppendResItems(out, res::Children(m->items.front()));
  const bool lineLike = kind == FIG_LINE || kind == FIG_POLYLINE;
  if (base != 163) {
    if (!lineLike) std::erase_if(out, [](const EntityMenuItem& i) { return i.id == 33196; });
  } else {
    for (const Extra& e : KindItems(doc, kind, index))
      out.push_back({EntityMenuItem::Item, e.id, e.text});
    // A hatch adds the draw-order submenu "順序(&J)" of menu 235.
    if (const res::Menu* m = kind == FIG_HATCH ? res::FindMenu(235) : nullptr;
        m && !m->items.empty())
      for (const res::MenuItem& sub : res::Children(m->items.front())) {
        if (sub.kind != res::MenuItemKind::Popup) continue;
        out.push_back({EntityMenuItem::BeginPopup, 0, std::string(sub.text)});
        AppendResItems(out, res::Children(sub));
        out.push_back({EntityMenuItem::EndPopup, 0, {}});
      }
  }
  out.push_back({EntityMenuItem::Item, 32924, "包絡(&F)"});
  if (link > 0) {
    out.push_back({EntityMenuItem::BeginPopup, 0, "グループ(&P)"});
    out.push_back({EntityMenuItem::Item, 33365, "グループを解く(&X)"});
    out.push_back({EntityMenuItem::Item, 32931, "個別図形モード(&1)"});
    out.push_back({EntityMenuItem::EndPopup, 0, {}});
  }
  out.push_back({EntityMenuItem::Separator, 0, {}});
  out.push_back({EntityMenuItem::Item, 57670, "ヘルプ(&H)\tF1"});
  return out;
}

unsigned ShowEntityMenu(CDrawApp& app, CDrawDoc& doc, int kind, int index, const QPoint& global,
                        QWidget* parent) {
  QMenu menu(parent);
  QMenu* into = &menu;
  for (const EntityMenuItem& it : EntityMenuModel(doc, kind, index)) {
    switch (it.kind) {
      case EntityMenuItem::Separator:
        into->addSeparator();
        break;
      case EntityMenuItem::BeginPopup:
        into = menu.addMenu(MenuText(it.text));
        break;
      case EntityMenuItem::EndPopup:
        into = &menu;
        break;
      case EntityMenuItem::Item: {
        QAction* a = into->addAction(MenuText(it.text));
        a->setData(it.id);
        const CmdUI ui = app.Router().Query(it.id);
        a->setEnabled(ui.enabled);
        if (ui.checked) {
          a->setCheckable(true);
          a->setChecked(true);
        }
        break;
      }
    }
  }
  QAction* chosen = menu.exec(global);
  return chosen ? chosen->data().toUInt() : 0u;
}

}  // namespace tv
