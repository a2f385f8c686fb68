#pragma once
// Fakes of the status bar and the application's strings shared by the
// tests of the document's notices and of the status formatter.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cad/model/draw_doc.h"

namespace tv::test {

struct RecordingStatusBar : IStatusBar {
  std::string message;
  int messageSets = 0;
  std::vector<std::pair<std::string, int>> prompts;
  std::map<int, std::string> panes;
  std::map<int, std::string> tips;
  std::vector<std::pair<std::string, int>> progress;
  std::string layerPanes;
  bool names = true;
  std::string GetMessagePaneText() const override { return message; }
  void SetMessagePaneText(const std::string& t) override {
    message = t;
    ++messageSets;
  }
  void SetPromptPane(const std::string& t, int icon) override { prompts.emplace_back(t, icon); }
  void SetProgress(const std::string& t, int step) override { progress.emplace_back(t, step); }
  void SetPaneTextById(int pane, const std::string& t) override { panes[pane] = t; }
  void SetPaneTip(int pane, const std::string& t) override { tips[pane] = t; }
  void ShowLayerPanes(int g, const std::string& gn, int l, const std::string& ln) override {
    layerPanes = std::to_string(g) + ":" + gn + "/" + std::to_string(l) + ":" + ln;
  }
  int axisIcon = -1;
  void ShowGridPitchPane(const std::string& t, int icon) override {
    panes[-1] = t;
    axisIcon = icon;
  }
  bool NamesPartialDrawings() const override { return names; }
};

// String 700 ("点を指定\nTip") and the document's own texts.
struct Strings : IAppHost {
  std::string LoadString(unsigned id) const override {
    if (id == 700) return "\x93\x5f\x82\xf0\x8e\x77\x92\xe8\nTip";  // 点を指定
    return IAppHost::LoadString(id);
  }
};

}  // namespace tv::test
