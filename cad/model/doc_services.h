#pragma once
// What the document asks of the subsystems built on top of it.  Each is a
// small interface whose base class is a working default (nothing drawn,
// nothing picked, plain text metrics, mathematical angles); the view, the
// text code, the pick lists, the angle settings, the layer bar and the
// application plug their own in with CDrawDoc::SetServices.
//
// DocSettings holds the application's values that the document copies or
// reads (default tables, current marker and hatch settings, options).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "cad/model/dim_records.h"
#include "cad/model/doc_defaults.h"
#include "cad/model/fig_records.h"
#include "cad/model/org_records.h"

namespace tv {

class CDrawDoc;

// Drawing entities into the active view.
class IFigPainter {
 public:
  virtual ~IFigPainter() = default;
  // The view's split display (layer, layer-group or partial-drawing tiles).
  virtual bool IsSplitDisplayOn(const CDrawDoc&) { return false; }
  virtual void BeginViewDraw(CDrawDoc&) {}
  virtual void EndViewDraw(CDrawDoc&) {}
  // Draws (bDraw) in the display colour or erases the entity of kind bit
  // `kind` at index.
  virtual void DrawEntityAt(CDrawDoc&, int /*kind*/, int /*index*/, bool /*bDraw*/) {}
  // Draws the entity in the colour of its own colour index into the current
  // drawing context.
  virtual void DrawEntityOwnColor(CDrawDoc&, int /*kind*/, int /*index*/) {}
  // A re-formed polyline drawn over its segment lines.
  virtual void DrawPolylineOverSegments(CDrawDoc&, int /*index*/) {}
  // The whole drawing redrawn (hatch draw order changed).
  virtual void RedrawAll(CDrawDoc&) {}
  // The raster image: drawn (ownColor: in its own colour), or its screen
  // rectangle invalidated (erased).
  virtual void DrawSxfImage(CDrawDoc&, bool /*ownColor*/) {}
  virtual void InvalidateSxfImage(CDrawDoc&) {}
  // The drawing context's width table from the document's width tables.
  virtual void ResetWidthTable(CDrawDoc&) {}
};

// Text measures.  The default takes a half-width character as half the
// format's character width, a full-width one as the width, the format's
// spacing between characters and its height per line.
class ITextMetrics {
 public:
  virtual ~ITextMetrics() = default;
  // Sets attr->width to the width of the widest of its CR LF separated
  // lines, measured with `format` (null: the format its index names; no
  // such format: width 0).
  virtual void RecomputeWidth(const CDrawDoc& doc, tagTEXTATTR* attr, const tagTEXTFORMAT* format);
  // The closed frame of the text (corner 0 bottom-left, 1 bottom-right,
  // 2 top-right, 3 top-left, 4 = 0) from its position, alignment, angle,
  // longest-line width and the height of all its lines.
  virtual void GetFrame(const CDrawDoc& doc, const tagTEXTATTR* attr, tagBPOINT out[5]);
};

// Pick lists, selection and the group-member bookkeeping.
class IPickHost {
 public:
  virtual ~IPickHost() = default;
  virtual void PickEntityAt(CDrawDoc&, int /*kind*/, int /*index*/) {}
  virtual bool HasPickedEntities(const CDrawDoc&) { return false; }
  // Whether a live item is picked; unlike HasPickedEntities it changes nothing.
  virtual bool AnythingPicked(const CDrawDoc&) const { return false; }
  virtual void ClearAllPicks(CDrawDoc&, bool /*bErase*/) {}
  virtual void UpdateGroupMembers(CDrawDoc&) {}
  virtual void ClearPreviousFigures(CDrawDoc&) {}
};

// Angle conventions and the axis angle.  The default keeps the surveying
// flag and the axis angle itself.
class IAngleSystem {
 public:
  virtual ~IAngleSystem() = default;
  virtual int SurveyConvention() const { return m_bSurvey; }
  virtual void SetSurveyConvention(int bSurvey) { m_bSurvey = bSurvey ? 1 : 0; }
  // a in the mathematical convention; in the surveying convention 90 - a,
  // less 360 above 180.
  virtual double AngleToSurvey(double a) const;
  // Without an axis angle GeoReduceAngle(a); with one a + axis when
  // bFromAxis differs from the surveying flag, else a - axis (reduced).
  virtual double AngleWithAxis(int bFromAxis, double a) const;
  // A partial drawing's stored axis angle applied on becoming the write
  // partial drawing (0 switches the axis angle off).
  virtual void ApplyStoredAxisAngle(CDrawDoc&, double angle);

  bool m_bAxisOn = false;
  double m_dAxisAngle = 0;

 protected:
  int m_bSurvey = 0;
};

// The layer and layer-group bars.
class ILayerBar {
 public:
  virtual ~ILayerBar() = default;
  virtual void RefreshGroupButtons(CDrawDoc&) {}
  virtual void RefreshLayerButtons(CDrawDoc&) {}
};

// The status bar's panes.  Texts are CP932.  A document without a status
// bar holds none and its status helpers do nothing.
class IStatusBar {
 public:
  virtual ~IStatusBar() = default;
  virtual std::string GetMessagePaneText() const = 0;
  virtual void SetMessagePaneText(const std::string& text) = 0;
  // icon 0 note, 1 warning, 2 hint.
  virtual void SetPromptPane(const std::string& text, int icon) = 0;
  // step 0 starts a 10-step progress, 1..10 set it, negative ends it.
  virtual void SetProgress(const std::string& text, int step) = 0;
  virtual void SetPaneTextById(int pane, const std::string& text) = 0;
  virtual void SetPaneTip(int pane, const std::string& text) = 0;
  virtual void ShowLayerPanes(int group, const std::string& groupName, int layer,
                              const std::string& layerName) = 0;
  virtual void ShowGridPitchPane(const std::string& text, int icon) = 0;
  // The partial-drawing pane names partial drawings (else numbers them).
  virtual bool NamesPartialDrawings() const { return true; }
};

// The application's part of the document's life and of the undo command.
class IAppHost {
 public:
  virtual ~IAppHost() = default;
  // The application's two scale options (the write scale and the dimension
  // scale): value >= 0 sets both (readers of foreign drawings set theirs),
  // a negative value restores the user's own (a new drawing).
  virtual void SetScaleOptions(CDrawDoc&, int /*value*/) {}
  // The unit and digit count shown in the zoom pane.
  virtual void UpdateNumberFormat(CDrawDoc&) {}
  // The CP932 text of string-table id (the whole entry, "status\ntip"
  // included); empty when none.  The default knows the texts the document
  // itself shows (DocStringText).
  virtual std::string LoadString(unsigned id) const;
  // Adds a path to the recent-file list.
  virtual void AddToRecentFileList(const std::string& /*path*/) {}
  // Releases the view's mouse capture and restores the suspended command
  // (after the area-zoom pseudo command).
  virtual void RestoreSuspendedCommand(CDrawDoc&) {}
  // Invalidates the pending two-click snap marker in the view.
  virtual void InvalidateSnapMarker(CDrawDoc&) {}
  // Whether Alt is held now.
  virtual bool IsAltKeyDown() const { return false; }
  // Runs the step routine named `routine` ("CDrawDoc::StepTwoPointLine")
  // of the running command with `event`.
  virtual void RunStepRoutine(CDrawDoc&, std::string_view /*routine*/, int /*event*/) {}
};

// The application's settings the document copies at a reset or reads.
struct DocSettings {
  // Default tables copied into a new drawing.
  std::array<std::uint32_t, 256> colorTable = kDefaultColorTable;  // RGB, -1 a free extended slot
  std::array<tagLINETYPE, 15> lineTypes{};
  std::array<double, 17> widthMm = kDefaultLineWidthsMm;
  std::array<std::int32_t, 17> widthPx{};
  int defaultWidth = 1;
  bool blackBackground = false;  // draw on black: white is the default colour
  bool reverseColors = false;  // store the background colour inverted
  std::uint32_t backgroundColor = 0xFFFFFF;
  LOGFONTA defaultFont = DocDefaultTextFont();  // the font of new text formats
  std::string author;  // CP932; empty: none

  // Current settings of the drawing commands.
  int markerKind = 0;
  std::array<double, 8> markerSizes{1, 1, 1, 1, 1, 1, 1, 1};
  int textAlignCode = 0;
  double lineSpacing = 0;
  int hatchNumber = 1;
  double hatchPitch1 = 0;
  double hatchPitch2 = 0;
  double hatchAngle = 0;

  // Options.
  bool layersShownReadable = false;  // "表示ﾚｲﾔも読取り可能にする"
  bool layersShownEditable = false;  // "表示ﾚｲﾔも編集可能にする"
  bool checkLayersPerOp = false;  // "操作ごとにﾚｲﾔのﾃﾞｰﾀ有無をﾁｪｯｸする"
  bool keyPlanFollowsShown = false;  // the key plan shows the shown layers
  bool keepScaleOnSubfig = false;  // the write partial drawing keeps the current scale
  bool fixedDecimals = false;  // lengths with a fixed number of decimals
  int decimals = 3;
};

// The texts of the string table that the document shows itself (CP932);
// empty for any other id.
std::string DocStringText(unsigned id);

// The colour-table index of an RGB value in `table`: -1 for the value -1,
// 0 when the colour is not in the table.
int AttrColorIndexOf(const std::array<std::uint32_t, 256>& table, std::uint32_t rgb);

}  // namespace tv
