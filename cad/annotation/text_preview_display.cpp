/*
 * Draws the frame of a text being typed by recording it and replaying the recording in inverting
 * mode. Replaying the same recording a second time erases it, so a new frame is shown by replaying
 * the old recording, clearing it, then recording and replaying the new one. The recording
 * therefore has to match what is on the picture.
 */
#include "cad/annotation/text_preview_display.h"

#include <algorithm>

#include "cad/engine/draw_context.h"
#include "cad/engine/drag_display.h"
#include "cad/engine/line_types.h"
#include "cad/engine/option_readback.h"
#include "cad/model/draw_doc.h"

namespace tv {

void TextPreviewDisplay::Show(const TextPreviewFrame* frame, const tagBPOINT& at) {
  ReplayInverting(m_rec, m_device);
  m_rec.Clear();
  // Without a frame the recording stays empty, and Shown() reports false.
  if (!frame || !m_dc || !m_device) return;
  const DevCaps caps = m_device->Caps();
  DevCaps rc = m_rec.Caps();
  rc.width = caps.width;
  rc.height = caps.height;
  m_rec.SetCaps(rc);
  if (!DcPushDC(m_dc, &m_rec)) return;
  DcSetXorMode(m_dc);
  DcSetRotatedBox(m_dc, 1, at.x, at.y, frame->offsetX, frame->offsetY, frame->width / 2,
                  frame->height / 2, frame->angle);
  DcDrawRotatedBox(m_dc);
  DcPopDC(m_dc);
  ReplayInverting(m_rec, m_device);
}

void TextPreviewDisplay::OnPictureRedrawn() const { ReplayInverting(m_rec, m_device); }

TextPreviewParams TextPreviewDefaults(const CDrawDoc& doc, const OptionValues& options) {
  TextPreviewParams p;
  p.format = doc.m_Native.currentTextFormat;
  p.lineSpacing = options.textLineSpacing;
  p.originCode = std::clamp(options.nTextAnchor, 0, 8);
  const IAngleSystem& a = doc.Angles();
  p.angle = a.AngleWithAxis(1, a.AngleToSurvey(options.textAngle));
  return p;
}

}  // namespace tv
