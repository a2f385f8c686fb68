#pragma once
// The status bar's texts: the prompt with its click counter, the notes,
// warnings and hints of the prompt pane, the paper, scale, grid, partial
// drawing and write-layer panes, the zoom pane, and the coordinate panes
// with the lengths in the display unit.  One formatter per document; it
// writes to the document's status bar (CDrawDoc::SetStatusBar) and does
// nothing without one.  Texts are CP932.

#include <optional>
#include <string>

#include "cad/model/draw_doc.h"
#include "common/geometry/geo.h"

namespace tv {

// The prompt line: the prompt's text followed by the click counter,
// " (count/total)", " (count)" without a total, nothing for count 0.
std::string FormatPromptLine(std::string text, int count, int total);

class StatusFormat {
 public:
  explicit StatusFormat(CDrawDoc& doc) : m_doc(doc) {}
  StatusFormat(const StatusFormat&) = delete;
  StatusFormat& operator=(const StatusFormat&) = delete;

  // ---- prompt pane and message pane ---------------------------------------------------
  // Pane 0 when its text differs.
  void StatusSetPrompt(const std::string& text);
  // The prompt pane shows string id up to its first newline with icon 0
  // (note), 1 (warning) or 2 (hint).
  void StatusNote(unsigned id) { m_doc.StatusNotice(id, 0); }
  void StatusWarn(unsigned id) { m_doc.StatusWarn(id); }
  void StatusHint(unsigned id) { m_doc.StatusNotice(id, 2); }
  void StatusProgress(const std::string& text, int step) { m_doc.StatusProgress(text, step); }
  // The document's prompt (DocCommandState::promptId and its click
  // counter): id < 0 repeats it, id 0 clears the counter and shows the idle
  // prompt; the text is the string's first line.
  void ShowPrompt(int id);

  // ---- panes ----------------------------------------------------------------------------
  // The paper, scale, partial-drawing and axis-angle panes (the angle as
  // "%g", icon 1 while the axis angle is on, else 0).
  void UpdatePaperScalePanes();
  // Layer 0-255: the write layer's panes (and the document's current layer
  // in its group).
  void ShowWriteLayer(int layer);
  // A zoom > 0 is remembered with its centre; the zoom pane shows the zoom
  // remembered unless the unit is shown there.
  void ShowZoom(int zoom, tagBPOINT centre);
  void OnToggleUnitDisplay();
  // Mode -1 "X=" "Y=", 0 keep, 1 X Y, 2 x y, 3 length and angle, 4 radius,
  // 5 height, 6 angle, 7 plain x y.
  void ShowCoordinates(int mode, double a, double b);
  // A length in the display unit and its digits (the document's display
  // scale applied).
  std::string FormatLength(double value) const;
  // The texts of panes 110 and 111 (empty optional: the pane keeps its
  // text).
  std::optional<std::string> OnUpdateCoordPane1() const;
  std::optional<std::string> OnUpdateCoordPane2() const;

  bool m_bUnitDisplay = false;
  int m_nZoom = 100;
  tagBPOINT m_ZoomCentre{0, 0};
  int m_nCoordMode = -1;
  std::string m_strCoord1 = "X=";
  std::string m_strCoord2 = "Y=";

 private:
  CDrawDoc& m_doc;
};

}  // namespace tv
