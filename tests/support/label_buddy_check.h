#pragma once
// Every window a widget test shows is checked as it shows: each label whose
// text carries a mnemonic ("名称(&N):") must have a buddy, the control its
// Alt key moves the focus to.  The check sees the window after the family's
// rule (cw::launcher::InstallLabelBuddies, installed by every program at
// start and here the same way) has given the labels their buddies, so what
// it finds is a label with no control after it: a fault of that dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QWidget>

#include "launcher/label_buddies.h"

namespace cw::test {

class LabelBuddyCheck : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::Show || !o->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(o);
    if (!w->isWindow()) return false;
    for (QLabel* label : cw::launcher::LabelsWithoutBuddy(w)) {
      ADD_FAILURE() << "label without a buddy in " << w->metaObject()->className() << " \""
                    << w->windowTitle().toStdString() << "\": \"" << label->text().toStdString()
                    << "\"";
    }
    return false;
  }
};

// Installs the check, then the family's rule (which therefore runs first:
// the filter installed last sees an event first).  Once per application.
inline void InstallLabelBuddyCheck(QApplication& app) {
  if (app.findChild<QObject*>(QStringLiteral("cwLabelBuddyCheck"), Qt::FindDirectChildrenOnly)) return;
  auto* check = new LabelBuddyCheck(&app);
  check->setObjectName(QStringLiteral("cwLabelBuddyCheck"));
  app.installEventFilter(check);
  cw::launcher::InstallLabelBuddies(app);
}

}  // namespace cw::test
