// The main frame's option bar: the model, its strip in the rebar under the
// tool bars, and the wiring to the drawing's command engine.
#include <QToolBar>

#include "cad/engine/number_input.h"
#include "cad/engine/option_bar_model.h"
#include "cad/shell/dialogs/number_keypad.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/view/draw_view.h"
#include "cad/shell/widgets/option_bar.h"
#include "platform/cp932.h"

namespace tv {

void CMainFrame::CreateOptionBar() {
  optionModel_ = std::make_unique<OptionBarModel>();
  OptionBarModel& m = *optionModel_;
  m.hooks.postCommand = [this](int id) { app_.PostCommand(static_cast<unsigned>(id)); };
  m.hooks.sendCommand = [this](int id) { app_.SendCommand(static_cast<unsigned>(id)); };
  m.hooks.sendToView = [this](int id) { app_.SendCommand(static_cast<unsigned>(id)); };
  m.hooks.focusView = [this] {
    if (drawView_) drawView_->setFocus();
  };
  m.hooks.numberInput = [](const std::string& text) -> std::optional<std::string> {
    g_KeypadText = text;
    if (RunNumericKeypad() != 1) return std::nullopt;
    return g_KeypadText;
  };
  m.hooks.statusTip = [this](const std::string& t) {
    SetMessagePaneText(QString::fromStdString(cw::Cp932ToUtf8(t)));
  };
  optionStrip_ = new CKoDialogBar(m, reBar_);
  reBar_->addWidget(optionStrip_);
  const std::string title;
  m.BuildOptionBar(kStripIdle, 0, 0, &title);
}

void CMainFrame::WireOptionBar(CDrawView* view) {
  OptionBarModel& m = *optionModel_;
  CommandEngine& engine = view->Session().engine;
  m.drag = &engine.State().dragConstraints;
  ViewEngineHost& host = view->Host();
  host.buildOptionBar = [this, &engine](int strip, std::intptr_t lo, std::intptr_t hi,
                                        const std::string* text) {
    optionModel_->command = engine.nCommand > 2 ? static_cast<unsigned>(engine.nCommand) : 0;
    optionModel_->BuildOptionBar(strip, lo, hi, text);
  };
  host.readOptionBar = [this](int command) {
    optionModel_->ReadValues(static_cast<unsigned>(command));
  };
}

}  // namespace tv
