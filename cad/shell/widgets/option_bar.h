#pragma once
// The option bar's Qt strip (`CKoDialogBar`): the controls of the strip
// the OptionBarModel (cad/engine/option_bar_model.h) holds, laid out in tab
// order in one row.  The strip mirrors the model (rebuilt on onRebuilt, one
// control refreshed on onControlChanged) and reports the user's actions
// back to it: typing, drop-downs and picks of the combos, clicks, Enter,
// right clicks and tool tips.

#include <QWidget>

#include <map>

namespace tv {

class OptionBarModel;
struct OptionControl;

class CKoDialogBar : public QWidget {
 public:
  // Observes model (which must outlive the strip).
  explicit CKoDialogBar(OptionBarModel& model, QWidget* parent = nullptr);
  ~CKoDialogBar() override;

  // The widget of a control id, null when the strip lacks it.
  QWidget* Control(int id) const;
  // Rebuilds the widgets from the model.
  void Rebuild();
  // Copies one control's state from the model into its widget.
  void Refresh(int id);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  QWidget* Make(const OptionControl& c);
  void Apply(const OptionControl& c, QWidget* w);

  OptionBarModel& model_;
  std::map<int, QWidget*> widgets_;
  bool applying_ = false;
};

}  // namespace tv
