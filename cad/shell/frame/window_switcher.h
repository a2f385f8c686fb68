#pragma once
// The window switcher (Ctrl+Tab): a caption-less list of the running
// instances, most recently used first, with the previous one selected; Tab
// moves the selection while Ctrl is held, releasing the key brings the
// selected instance to the front (restored when minimised).
#include <QString>

#include <functional>
#include <vector>

#include "cad/shell/frame/instance_link.h"
#include "cad/shell/widgets/dialog_base.h"

class QListWidget;

namespace tv {

// The list's rules, without windows.
class SwitcherList {
 public:
  // entries: most recently activated first.  Fewer than two: empty.
  explicit SwitcherList(std::vector<InstanceInfo> entries);
  bool Empty() const { return entries_.empty(); }
  const std::vector<InstanceInfo>& Entries() const { return entries_; }
  int Selected() const { return selected_; }
  // Tab: the next entry, after the last the first.
  void Next();
  const InstanceInfo* Chosen() const;

 private:
  std::vector<InstanceInfo> entries_;
  int selected_ = -1;
};

// The title an instance shows in the list: its window title without the
// " - <program>" suffix.
QString InstanceTitle(const QString& windowTitle, const QString& program);

class CNextDrawDlg : public CBaseDialog {
  Q_OBJECT
 public:
  static constexpr int kTemplate = 597;
  static constexpr int kList = 1243;

  CNextDrawDlg(InstanceLink& link, QWidget* parent = nullptr);
  // Lists the instances; with fewer than two it ends at once (Accepted)
  // without showing.
  int DoModal() override;
  // Builds the list without showing (DoModal does it first).
  bool Prepare();
  SwitcherList& List() { return list_; }
  QListWidget* ListControl() const { return listCtrl_; }
  // Whether Ctrl is still held when the list shows (a key released before
  // the list appeared switches at once).
  std::function<bool()> ctrlHeld;
  // Tab and key releases, as the dialog's key handling sees them.
  void OnTab();
  void OnKeyUp();

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  InstanceLink& link_;
  SwitcherList list_{{}};
  QListWidget* listCtrl_ = nullptr;
  bool done_ = false;
};

// Brings a program window to the front: restored when minimised, else
// raised and activated.
void ActivateProgramWindow(QWidget* window);

// Runs the switcher on the link (command 33265).
void ShowWindowSwitcher(InstanceLink& link, QWidget* parent);

}  // namespace tv
