#pragma once
// 正投影図: picked figures of one view saved as a DXF for 3D programs
// (範囲投影, around a clicked reference point, in the plane chosen on the
// bar), and the rising positions (ﾚｲﾔ投影) that tie each elevation layer to
// a reference line of the plan, saved as one assembled DXF (保存).  The
// files are written by cad/formats/dxf/dxf_ortho.h.
//
//   OrthoCommands ortho(engine, snap, selection);
//   ortho.Register(docCommands);

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cad/engine/command_set.h"
#include "cad/formats/dxf/dxf_ortho.h"

namespace tv {

class CommandEngine;
class CommandMap;
class DocSelection;
class SnapEngine;

struct OrthoHooks {
  // The bar's values into the program's option values (projection mode
  // and plane).
  std::function<void()> takeOptions;
  // The "DXF3" settings, read where a step uses them.  Unset: the
  // defaults.
  std::function<OrthoSettings()> loadSettings;
  // The DXF save settings, read as a save starts.  Unset: the defaults.
  std::function<DxfSaveSettings()> saveSettings;
  // The DXF save dialog on a proposed path: the chosen path, or nothing
  // when cancelled.  Unset: the proposed path is taken.
  std::function<std::optional<std::string>(const std::string& proposed)> askFileName;
  // A message when a file could not be written.
  std::function<void(const std::string& path)> writeFailed;
  // Shows or hides the bar's save button (shown only at the first step).
  std::function<void(bool shown)> showSaveButton;
  // The vertex input of continuous lines for the click: the point and its
  // snap kind.  Unset: the ordinary snapped point.
  std::function<void(tagBPOINT* point, int* kind)> snapVertex;
};

class OrthoCommands : public CommandSet {
 public:
  OrthoCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);

  OrthoHooks& Hooks() { return m_hooks; }
  // The "DXF3" settings as the hook gives them now.
  OrthoSettings Settings() const {
    return m_hooks.loadSettings ? m_hooks.loadSettings() : OrthoSettings{};
  }
  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  void OnOrthographicView();  // 33498
  void OnOrthographicLayerProjection();  // 33499
  void OnSaveOrthographicAssembly();  // 33500
  void StepOrthographicView(int event);
  void StepOrthographicLayerProjection(int event);

  // The picked lines, polylines, circles, ellipses and curves.
  std::vector<tagFIGREF> PickedFigures();

 private:
  void TakeOptions() {
    if (m_hooks.takeOptions) m_hooks.takeOptions();
  }
  std::optional<std::string> AskName(const std::string& proposed);
  DxfSaveSettings SaveSettings() const {
    return m_hooks.saveSettings ? m_hooks.saveSettings() : DxfSaveSettings{};
  }
  void PromptView();
  void PromptRising();

  OrthoHooks m_hooks;
  tagBPOINT m_start{0, 0};  // the reference line's start
};

}  // namespace tv
