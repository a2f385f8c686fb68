#pragma once
// The status bar of the main frame: a row of panes, each with an indicator
// id, a style, a width, an optional icon, a text and a tool tip; one pane
// can carry a progress bar.  Clicks on a pane are reported to the frame,
// which carries out the pane's command or menu.
#include <QPixmap>
#include <QRect>
#include <QStatusBar>
#include <QString>

#include <functional>
#include <vector>

class QProgressBar;

namespace tv {

// Pane styles (the values of the Windows status bar).
enum : unsigned {
  SBPS_NORMAL = 0x0000,
  SBPS_NOBORDERS = 0x0100,
  SBPS_POPOUT = 0x0200,
  SBPS_DISABLED = 0x04000000,
  SBPS_STRETCH = 0x08000000,
};

// The pane hit test over pane rectangles in bar coordinates: the last pane
// is hit whenever x is at or right of its left edge (its rectangle reaches
// 16 pixels further right); otherwise the panes from the second-last down
// to lowest are tested, the first containing the point wins; -1 for none.
int PaneHitTest(const std::vector<QRect>& rects, QPoint p, int lowest);

// What a click on a pane does.
struct StatusClickAction {
  enum Kind { None, Command, Menu, NoteMessage } kind = None;
  unsigned id = 0;
};
// The click table: pane indicator id, right button, icon part (the first 16
// pixels of the pane), the "Unit_Status" setting.
StatusClickAction StatusPaneAction(unsigned paneId, bool right, bool iconPart, bool unitStatus);

class CKoStatusBar : public QStatusBar {
  Q_OBJECT
 public:
  explicit CKoStatusBar(QWidget* parent = nullptr);
  ~CKoStatusBar() override;

  bool SetIndicators(const std::vector<unsigned>& ids);
  int GetCount() const { return static_cast<int>(panes_.size()); }
  int CommandToIndex(unsigned id) const;
  unsigned GetItemID(int index) const;

  void SetPaneInfo(int index, unsigned id, unsigned style, int width);
  void GetPaneInfo(int index, unsigned& id, unsigned& style, int& width) const;
  unsigned GetPaneStyle(int index) const;
  void SetPaneStyle(int index, unsigned style);
  int GetPaneWidth(int index) const;
  void SetPaneWidth(int index, int width);
  QString GetPaneText(int index) const;
  void SetPaneText(int index, const QString& text);
  // A null pixmap removes the icon.
  void SetPaneIcon(int index, const QPixmap& icon);
  QPixmap GetPaneIcon(int index) const;
  void SetTipText(int index, const QString& tip);
  QString GetTipText(int index) const;

  // The pane's rectangle in bar coordinates (empty for a bad index).
  QRect GetItemRect(int index) const;
  std::vector<QRect> PaneRects() const;

  // Progress bar in a pane: total > 0 makes one with that range, total <= 0
  // removes it.
  void EnablePaneProgressBar(int index, int total, bool displayText);
  void SetPaneProgress(int index, int pos);
  // The pane's progress bar, or null.
  QProgressBar* PaneProgressBar(int index) const;

  // Width of a text in the bar's font.
  int TextWidth(const QString& text) const;
  int HitTest(QPoint p, int lowest) const { return PaneHitTest(PaneRects(), p, lowest); }

  // Pane index under the last button press (-1 none) and the note shown.
  int m_nPressedPane = -1;
  int m_nNoteId = -1;
  QRect m_ClickRect;

  // Set by the frame: whether tips are shown, and the click report
  // (pane index, right button, icon part).
  std::function<bool()> tipsEnabled;
  std::function<void(int, bool, bool)> onPaneClick;
  // Clicks do nothing while this says so (a print preview is shown).
  std::function<bool()> clicksIgnored;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  bool event(QEvent* e) override;

 private:
  struct Pane {
    unsigned id = 0;
    unsigned style = SBPS_NORMAL;
    int width = 0;
    QPixmap icon;
    QString text;
    QString tip;
    QProgressBar* progress = nullptr;
  };
  bool Valid(int index) const { return index >= 0 && index < GetCount(); }
  void PlaceProgressBars();
  void Changed();

  std::vector<Pane> panes_;
};

}  // namespace tv
