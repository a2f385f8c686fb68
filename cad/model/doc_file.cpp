// The document's file operations that need no reader: emptying it before a
// read and taking over a drawing a reader filled.
#include "cad/model/cntr_items.h"
#include "cad/model/doc_summary.h"
#include "cad/model/draw_doc.h"

namespace tv {

// Empties the drawing's records but leaves the path, title, layers, colour tables and current
// settings as they are, so a caller that needs new values must set them itself. SettleFigIndex
// comes first because an index build may still be reading the records that the next steps free.
void CDrawDoc::ResetForLoad() {
  SettleFigIndex();
  FreeScaleAreasAndTextFormats();
  DeleteAllFigs(true);
  SxfImageFreeRecord(&m_SxfImage);
  m_pCntrItems.reset();
  ClearUndoLog();
  NoteFigChange();
}

// Takes the entity stores by move and copies the plain tables and current values, leaving the
// settings, application and status-bar pointers of this document alone. Passing the document
// itself must return at once, since ResetForLoad would empty the source before anything was moved.
void CDrawDoc::TakeDrawingFrom(CDrawDoc& from) {
  if (&from == this) return;
  // The source may have its own index build running over the records about to be moved away, so it
  // is settled as well.
  from.SettleFigIndex();
  ResetForLoad();
  m_Subfigs = std::move(from.m_Subfigs);
  m_nCurSubfig = from.m_nCurSubfig;
  m_Parts = std::move(from.m_Parts);
  m_Groups = std::move(from.m_Groups);
  m_ScaleAreas = std::move(from.m_ScaleAreas);
  m_TextFormats = std::move(from.m_TextFormats);
  m_Lines = std::move(from.m_Lines);
  m_Polylines = std::move(from.m_Polylines);
  m_Circles = std::move(from.m_Circles);
  m_Ellipses = std::move(from.m_Ellipses);
  m_Marks = std::move(from.m_Marks);
  m_Texts = std::move(from.m_Texts);
  m_Dims = std::move(from.m_Dims);
  m_AngDims = std::move(from.m_AngDims);
  m_Leaders = std::move(from.m_Leaders);
  m_Balloons = std::move(from.m_Balloons);
  m_Hatches = std::move(from.m_Hatches);
  m_HatchEdges = std::move(from.m_HatchEdges);
  m_Curves = std::move(from.m_Curves);
  m_SegmentRuns = std::move(from.m_SegmentRuns);
  m_nNextSegment = from.m_nNextSegment;
  m_FreedLines = std::move(from.m_FreedLines);
  m_SxfImage = std::move(from.m_SxfImage);
  m_pCntrItems = std::move(from.m_pCntrItems);
  // The moved items still point at the source document, so their back pointers are redirected here
  // before the source is reset.
  if (m_pCntrItems)
    for (int i = 0; i < m_pCntrItems->Count(); ++i) m_pCntrItems->At(i)->m_pDocument = this;

  for (int i = 0; i < DOC_LAYER_GROUPS; ++i) m_LayerGroups[i] = from.m_LayerGroups[i];
  for (int i = 0; i < DOC_LAYERS; ++i) m_Layers[i] = std::move(from.m_Layers[i]);
  m_nCurLayer = from.m_nCurLayer;
  m_nCurLayerInGroup = from.m_nCurLayerInGroup;
  m_nCurColor = from.m_nCurColor;
  m_nCurLineType = from.m_nCurLineType;
  m_nCurWidth = from.m_nCurWidth;

  m_ColorTable = from.m_ColorTable;
  m_LineTypes = from.m_LineTypes;
  m_WidthMm = from.m_WidthMm;
  m_WidthPx = from.m_WidthPx;
  m_nPaper = from.m_nPaper;
  m_dDisplayScale = from.m_dDisplayScale;
  m_dCurScale = from.m_dCurScale;
  m_Origin = from.m_Origin;
  m_nLengthUnit = from.m_nLengthUnit;
  m_nDimUnit = from.m_nDimUnit;
  m_Grid = from.m_Grid;
  m_DefaultFont = from.m_DefaultFont;
  m_TextFormatSlots = from.m_TextFormatSlots;
  m_ExtMin = from.m_ExtMin;
  m_ExtMax = from.m_ExtMax;
  m_UsedColors = from.m_UsedColors;
  m_UsedLineTypes = from.m_UsedLineTypes;
  m_UsedWidths = from.m_UsedWidths;

  m_File = from.m_File;
  m_Native = from.m_Native;
  m_pSummary = std::move(from.m_pSummary);
  m_strPath = from.m_strPath;
  m_strTitle = from.m_strTitle;
  m_bModified = from.m_bModified;
  m_bChanged = false;
  // The index and work lists still describe this document's former records, so they are dropped
  // rather than taken over.
  m_pFigIndex.reset();
  m_VertexWork.clear();
  m_HatchEdgeLines.clear();
  m_TempLines.clear();
  m_TempCircles.clear();
  m_TempPoints.clear();
  NoteFigChange();
  // Runs last because everything above reads from the source, which ends up without figures and
  // without a summary.
  from.ResetForLoad();
}

}  // namespace tv
