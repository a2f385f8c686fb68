// The partial-drawing dialogs offscreen: the add/edit dialog (OK applies,
// Cancel changes nothing, a duplicate name beeps, shows 826 and stays), the
// settings dialog through the command (Escape still runs the closing
// steps), the write-partial-drawing list and the scale dialog of a new
// scale area.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

#include "cad/commands/subfig_commands.h"
#include "cad/layers/subfig_ops.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "cad/res/ids/command_ids.h"
#include "cad/shell/dialogs/subfig_dlgs.h"
#include "gui_test_util.h"
#include "platform/cp932.h"
#include "tests/cad/engine/harness/engine_harness.h"

namespace tv {
namespace {

// Partial-drawing names are stored in the record as code page 932 bytes, while the literals here
// are UTF-8. Names must pass through this before they are stored or compared, or Japanese text
// would not match.
std::string Cp(const char* utf8) { return cw::Utf8ToCp932(utf8); }

// Queues the answer before DoModal blocks, so it runs inside the dialog's own event loop. The
// answer has to end in something that closes the dialog, or DoModal never returns. Capturing by
// reference works because this frame stays alive until then.
template <class D, class F>
int RunWith(D& dlg, F answer) {
  QTimer::singleShot(0, &dlg, [&] { answer(); });
  return dlg.DoModal();
}

// Calls fn with the shown dialog of type D once it is up (polled from the
// event loop; after two seconds without one the test fails).
template <class D>
void WhenShown(std::function<void(D*)> fn, int tries = 200) {
  // Each try waits 10 ms, so 200 retries make about two seconds. A new timer per try, rather than
  // a loop, lets the event loop go on and bring the dialog up.
  QTimer::singleShot(10, [fn, tries] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* d = qobject_cast<D*>(w); d && d->isVisible()) {
        fn(d);
        // Stops at the first match, so fn runs once; it may also have closed the dialog by now.
        return;
      }
    }
    if (tries > 0) WhenShown<D>(fn, tries - 1);
    else ADD_FAILURE() << "the dialog did not show";
  });
}

// A harness document whose store is reset to a single initialised entry, index 0, which is also
// the current one. The first Add therefore gets index 1. The doc reference is bound to a member of
// h, so h must stay declared before it.
struct SubfigSession {
  harness::EngineHarness h;
  CDrawDoc& doc = h.doc;
  SubfigSession() {
    test::TestApp();
    doc.m_Subfigs.Clear();
    tagSUBFIG s0;
    FigInitSubfig(&s0);
    doc.AppendSubfig(&s0);
    doc.m_nCurSubfig = 0;
  }
  // Returns the index of the new entry in m_Subfigs, which the tests also use as its row in the
  // dialogs.
  int Add(const char* name, double scale) {
    tagSUBFIG s = NewSubfigRecord(doc, {0, 0});
    FigSubfigSetName(&s, Cp(name));
    s.scale = scale;
    return StoreNewSubfig(doc, s);
  }
};

TEST(SubfigAddDlg, OkAppliesCancelKeepsDuplicateStays) {
  SubfigSession f;
  f.Add("詳細A", 50);
  tagSUBFIG start = NewSubfigRecord(f.doc, {10, 20});
  {
    CSubfigAddDlg dlg(f.doc);
    dlg.m_rec = start;
    int beeps = 0;
    QString shown;
    dlg.beep = [&] { ++beeps; };
    dlg.message = [&](const QString& t) { shown = t; };
    const int r = RunWith(dlg, [&] {
      dlg.NameEdit()->setText(QStringLiteral("詳細A"));
      dlg.accept();  // duplicate: stays open
      EXPECT_TRUE(dlg.isVisible());
      dlg.NameEdit()->setText(QStringLiteral("詳細B"));
      // With the enlarge button chosen the number is inverted: 2 is stored as 1/2 = 0.5, where a
      // reduction such as 20 is stored as it is.
      dlg.ScaleCombo()->setEditText(QStringLiteral("2"));
      dlg.EnlargeRadio()->setChecked(true);
      dlg.XCombo()->setEditText(QStringLiteral("15.5"));
      dlg.AngleCombo()->setEditText(QStringLiteral("45"));
      dlg.accept();
    });
    EXPECT_EQ(r, QDialog::Accepted);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(shown, QStringLiteral("同じ名称が既にあります。"));
    EXPECT_EQ(std::string(dlg.m_rec.name), Cp("詳細B"));
    EXPECT_DOUBLE_EQ(dlg.m_rec.scale, 0.5);
    EXPECT_DOUBLE_EQ(dlg.m_rec.originX, 15.5);
    // The Y field was not touched, so the 20 from the starting record must come back unchanged.
    EXPECT_DOUBLE_EQ(dlg.m_rec.originY, 20);
    EXPECT_DOUBLE_EQ(dlg.m_rec.angle, 45);
    EXPECT_FALSE(dlg.FiguresCheck()->isEnabled());  // adding
  }
  {
    CSubfigAddDlg dlg(f.doc);
    dlg.m_rec = start;
    const int r = RunWith(dlg, [&] {
      dlg.NameEdit()->setText(QStringLiteral("other"));
      dlg.reject();
    });
    EXPECT_EQ(r, QDialog::Rejected);
    EXPECT_EQ(std::string(dlg.m_rec.name), std::string(start.name));
  }
}

TEST(SubfigDlg, EscapeStillRunsTheClosingSteps) {
  SubfigSession f;
  const int a = f.Add("A", 50);
  const int b = f.Add("B", 30);
  // A scale area tied to B, there to show what happens to such a link when B is deleted.
  tagSCALEAREA area{};
  area.active = 1;
  area.scale = 30;
  area.subfig = b;
  f.doc.AppendScaleArea(&area);
  int figures = 0;
  InstallSubfigDialogs(f.h.session, &figures, nullptr);
  // Has to be queued before the command below, which blocks until the dialog is closed.
  WhenShown<CSubfigDlg>([&](CSubfigDlg* dlg) {
    QTreeWidget* list = dlg->List();
    EXPECT_EQ(list->topLevelItemCount(), 3);
    // Without the expected rows the later steps would use wrong indexes, so the dialog is closed
    // to let the command return.
    if (list->topLevelItemCount() != 3) {
      dlg->reject();
      return;
    }
    dlg->RowClick(b, 1);
    EXPECT_TRUE(dlg->Action(1250)->isEnabled());
    dlg->OnDelete();
    // The last entry leaves the store; any other keeps an empty row.
    EXPECT_EQ(list->topLevelItemCount(), 2);
    // The right click makes A the current partial drawing, marked by the asterisk in its row and
    // seen in m_nCurSubfig afterwards.
    dlg->RowRightClick(a);
    EXPECT_TRUE(list->topLevelItem(a)->text(1).startsWith(QStringLiteral("*")));
    dlg->reject();  // Escape
  });
  f.h.session.subfigCommands->OnPartialDrawingSettings();
  // Although the dialog was rejected, B is gone, its scale area is set to -1 for no partial
  // drawing, and A is current.
  EXPECT_FALSE(SubfigIsLive(f.doc, b));
  EXPECT_EQ(f.doc.m_ScaleAreas[0].subfig, -1);
  EXPECT_EQ(f.doc.m_nCurSubfig, a);
}

TEST(SubfigDlg, EditWithFiguresTransformsAndReopens) {
  SubfigSession f;
  const int n = f.Add("A", 50);
  const tagBLINE l{{10, 0}, {20, 0}};
  const int li = f.doc.AppendLineGeom(&l, 0);
  // Puts the line into partial drawing A, so that changing A with its figures affects it.
  f.doc.m_Lines[li].head.subfig = n;
  int figures = 1;
  InstallSubfigDialogs(f.h.session, &figures, nullptr);
  int opened = 0;
  // Held in a named std::function so that it can queue itself again: the first showing does the
  // edit and the second only closes the dialog.
  std::function<void(CSubfigDlg*)> answer = [&](CSubfigDlg* dlg) {
    if (++opened > 1) {
      dlg->accept();
      return;
    }
    EXPECT_TRUE(dlg->figuresOption);
    // Replaces the edit dialog: it raises the scale from 50 to 100, asks for the figures to be
    // transformed too and reports OK.
    dlg->editRecord = [](tagSUBFIG& rec, int, bool& fig) {
      rec.scale = 100;
      fig = true;
      return true;
    };
    dlg->RowClick(n, 1);
    dlg->OnEdit();  // ends the dialog with the transformation
    // Queued after OnEdit has ended the first dialog, so the search waits for the reopened one.
    WhenShown<CSubfigDlg>(answer);
  };
  WhenShown<CSubfigDlg>(answer);
  f.h.session.subfigCommands->OnPartialDrawingSettings();
  EXPECT_EQ(opened, 2);
  // Going from 50 to 100 halves the drawn size about the origin (0, 0), so the end point moves
  // from x = 20 to 20 * 50 / 100 = 10. The transformed line is read as the last record of the
  // store, not at index li.
  EXPECT_NEAR(f.doc.m_Lines[f.doc.m_Lines.Count() - 1].line.p2.x, 10, 1e-9);
  EXPECT_DOUBLE_EQ(f.doc.m_Subfigs[n].scale, 100);
}

TEST(SubfigSelDlg, ImageColumnTogglesOtherColumnsChoose) {
  SubfigSession f;
  const int n = f.Add("A", 50);
  CSubfigSelDlg dlg(f.doc, true);
  const int r = RunWith(dlg, [&] {
    // Column 0 switches the shown flag and leaves the dialog open. A click in another column, as
    // with column 2 below, chooses the row and closes the dialog.
    dlg.RowClick(n, 0);
    EXPECT_EQ(f.doc.m_Subfigs[n].shown, 0);
    dlg.RowClick(0, 0);  // the write one stays under "Write_Layer"
    EXPECT_EQ(f.doc.m_Subfigs[0].shown, 1);
    dlg.RowClick(n, 2);
  });
  EXPECT_EQ(r, QDialog::Accepted);
  EXPECT_EQ(dlg.m_nChosen, n);
  EXPECT_TRUE(dlg.m_bChanged);
}

TEST(Scale1Dlg, OkCancelAndNewPartialDrawing) {
  SubfigSession f;
  {
    CScale1Dlg dlg(f.doc);
    const int r = RunWith(dlg, [&] {
      dlg.ScaleCombo()->setEditText(QStringLiteral("2"));
      dlg.EnlargeRadio()->setChecked(true);
      dlg.accept();
    });
    EXPECT_EQ(r, QDialog::Accepted);
    EXPECT_DOUBLE_EQ(dlg.m_dScale, 0.5);
    // -1 means that the scale area is assigned to no partial drawing.
    EXPECT_EQ(dlg.m_nSubfig, -1);
  }
  {
    CScale1Dlg dlg(f.doc);
    int beeps = 0;
    dlg.beep = [&] { ++beeps; };
    const int r = RunWith(dlg, [&] {
      // Text that is not a number is refused with one beep and the dialog stays open.
      dlg.ScaleCombo()->setEditText(QStringLiteral("abc"));
      dlg.accept();
      EXPECT_TRUE(dlg.isVisible());
      dlg.makeNew = [](tagSUBFIG&) { return false; };
      dlg.OnAssign(2);  // cancelled: back to "割付けない"
      EXPECT_EQ(dlg.AssignCombo()->currentIndex(), 0);
      dlg.reject();
    });
    EXPECT_EQ(r, QDialog::Rejected);
    EXPECT_EQ(beeps, 1);
    // A cancelled creation must leave only the initial entry in the store.
    EXPECT_EQ(f.doc.m_Subfigs.Count(), 1);
  }
  {
    CScale1Dlg dlg(f.doc);
    dlg.m_dAxisAngle = 30;
    dlg.m_nCoordSystem = 1;
    const int r = RunWith(dlg, [&] {
      dlg.ScaleCombo()->setEditText(QStringLiteral("20"));
      // The new record arrives filled in from the dialog: the scale just typed, the axis angle 30,
      // and coordinate system 1 as coordMode 2.
      dlg.makeNew = [](tagSUBFIG& rec) {
        EXPECT_DOUBLE_EQ(rec.scale, 20);
        EXPECT_DOUBLE_EQ(rec.angle, 30);
        EXPECT_EQ(rec.coordMode, 2);
        return true;
      };
      dlg.AssignCombo()->setCurrentIndex(2);
      // No accept call follows, because a successful creation closes the dialog as accepted by
      // itself.
      dlg.OnAssign(2);
    });
    EXPECT_EQ(r, QDialog::Accepted);
    // The store held only entry 0, so the new partial drawing gets index 1.
    EXPECT_EQ(dlg.m_nSubfig, 1);
    EXPECT_DOUBLE_EQ(dlg.m_dScale, 20);
    EXPECT_EQ(f.doc.m_Subfigs.Count(), 2);
  }
}

}  // namespace
}  // namespace tv
