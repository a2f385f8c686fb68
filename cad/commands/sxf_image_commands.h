#pragma once
// The scanned-plan image commands: SXF画像の挿入 (33388), の属性 (33389),
// の移動 (33390; with the bar's ｻｲｽﾞ変更 it runs the resize, 33391) and
// の削除 (33392).  The picture itself is cad/formats/sxf/sxf_image.h's.
// Moving and resizing are not undoable (the status bar says so).
//
//   SxfImageCommands images(engine, snap, selection);
//   images.Register(docCommands);

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cad/engine/command_set.h"
#include "common/geometry/geo.h"

struct tagSXFIMAGE;

namespace tv {
class CommandMap;
}

namespace tv {

struct SxfImageHooks {
  std::function<void()> takeOptions;
  // A Yes/No question (UTF-8); unset: Yes.
  std::function<bool(const std::string& text)> askYesNo;
  // The TIFF open dialog starting in folder: the name chosen, or nothing.
  std::function<std::optional<std::string>(const std::string& folder)> chooseTiff;
  // The attribute dialog on the image; true on OK (the record changed).
  std::function<bool(tagSXFIMAGE& image)> editAttributes;
  // The view's top-left corner in drawing coordinates.
  std::function<tagBPOINT()> viewTopLeft;
  // A load message (UTF-8); unset: the program's error reporter.
  std::function<void(const std::string& text)> report;
  // The view drawn again.
  std::function<void()> refresh;
};

class SxfImageCommands : public CommandSet {
 public:
  SxfImageCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);

  SxfImageHooks& Hooks() { return m_hooks; }
  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  void OnInsert();  // 33388
  void OnAttributes();  // 33389
  void OnMove();  // 33390
  void OnResize();  // 33391
  void OnDelete();  // 33392
  void StepMove(int event);
  void StepResize(int event);
  // Loads a dropped ".tif" (its own folder, no replace question).
  bool DropTiff(const std::string& path);
  // Whether the attribute, move and delete commands are enabled.
  bool HasImage();

 private:
  void TakeOptions() {
    if (m_hooks.takeOptions) m_hooks.takeOptions();
  }
  bool Load(const std::string& name, const std::string& folder);
  void Refresh();
  // The corner (0-3) near p, tried top-left, top-right, bottom-right,
  // bottom-left; -1 for none.
  int CornerNear(const tagBPOINT& p);

  SxfImageHooks m_hooks;
  tagBPOINT m_ref{0, 0};
  int m_corner = -1;
};

}  // namespace tv
