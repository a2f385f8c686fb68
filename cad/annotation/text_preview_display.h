#pragma once
// The frame of the text being typed in an entry dialog, drawn inverting
// over the view's picture at the last cursor position: showing a new frame
// takes the previous one off, showing none only takes it off.
//
//   TextPreviewDisplay preview;
//   preview.SetContext(&dc);
//   preview.SetDevice(&backing);
//   preview.Show(&frame, cursorWorld);  // TextEntry().showPreview
//   preview.Show(nullptr, {});          // erase
#include "cad/annotation/text_entry.h"
#include "cad/engine/recording_device.h"
#include "common/geometry/geo.h"

namespace tv {

class Device;
struct DrawContext;
struct OptionValues;

class TextPreviewDisplay {
 public:
  void SetContext(DrawContext* dc) { m_dc = dc; }
  void SetDevice(Device* device) { m_device = device; }

  // The frame with its anchor at the world point (null: erase only).
  void Show(const TextPreviewFrame* frame, const tagBPOINT& at);
  void Hide() { Show(nullptr, {0, 0}); }
  // The device's picture was drawn anew: the shown frame goes on again.
  void OnPictureRedrawn() const;
  bool Shown() const { return !m_rec.calls.empty(); }
  // The primitives last put on the device.
  const RecordingDevice& Recording() const { return m_rec; }

 private:
  DrawContext* m_dc = nullptr;
  Device* m_device = nullptr;
  RecordingDevice m_rec;
};

// The defaults the entry preview measures with: the document's current
// text format, the bar's line spacing and origin (the text command keeps
// the document's defaults equal to them; a text edit sets them to the
// edited text's), and the bar's angle as a drawing angle (the same the
// text command places with).
TextPreviewParams TextPreviewDefaults(const CDrawDoc& doc, const OptionValues& options);

}  // namespace tv
