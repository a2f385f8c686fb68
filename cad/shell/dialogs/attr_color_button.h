#pragma once
// The colour-index button of the attribute dialogs: a click on the arrow
// strip at its right means "no colour", so the button remembers where the
// last click was.
#include <QMouseEvent>
#include <QString>

#include "cad/model/attr_tables.h"
#include "cad/shell/widgets/owner_buttons.h"

namespace tv {

class AttrColorButton : public CColorIndexBtn {
 public:
  static constexpr int kNoColourStrip = 12;  // pixels at the right
  using CColorIndexBtn::CColorIndexBtn;
  bool lastInStrip = false;

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    lastInStrip = e->position().x() >= width() - kNoColourStrip;
    CColorIndexBtn::mouseReleaseEvent(e);
  }
};

// A button over the program's colour table showing index (-1: none), named
// by its control id.
inline AttrColorButton* MakeAttrColorButton(QWidget* parent, int id, int index) {
  auto* b = new AttrColorButton(parent);
  b->setObjectName(QString::number(id));
  b->m_pColorTable = g_ColorTable.data();
  b->SetColorIndex(index);
  b->setMinimumSize(44, 20);
  b->setAutoDefault(false);
  return b;
}

}  // namespace tv
