// The external transformation's hooks that the drawing's session serves.
#include <filesystem>

#include "cad/commands/align_commands.h"
#include "cad/commands/delete_commands.h"
#include "cad/commands/paper_scale_commands.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/drag_display.h"
#include "cad/model/draw_doc.h"
#include "cad/parts/figure_text.h"
#include "cad/parts/part_placement.h"
#include "cad/session/draw_session.h"
#include "cad/tools/external/ext_transform.h"
#include "common/geometry/paper.h"

namespace tv::ext {

namespace {

// The result figures are written relative to input 0's point and placed
// back at it.
class ShiftPlacement : public FigurePlacement {
 public:
  explicit ShiftPlacement(const tagBPOINT& origin) : m_origin(origin) {}
  tagBPOINT MapPoint(const tagBPOINT& p) const override {
    // With the origin at (100, 50) a figure point (-10, 5) lands at (90, 55).
    return {p.x + m_origin.x, p.y + m_origin.y};
  }

 private:
  tagBPOINT m_origin;
};

}  // namespace

void ConnectExtTransformSession(ExtTransformCommands& ext, DrawSession& session) {
  ExtTransformHooks& h = ext.Hooks();
  CDrawDoc& doc = session.doc;
  h.writeFigureFile = [&session](const std::string& path, const tagBPOINT& origin) {
    // The picks are read when the hook is called, so the file holds the selection of that moment.
    FigureSelection sel = FigureSelectionFromPicks(session.selection.lists);
    FigureWriteOptions o;
    o.sectionFlag = FIGTEXT_SECTION_FIGURES;
    o.base = origin;
    return WriteFigureTextFile(session.doc, sel, o, std::filesystem::path(path)).ok;
  };
  // The settings are held by reference: later changes count, and the session must outlive the
  // hooks.
  h.placeFigureFile = [&doc, &dims = session.settings.dim](const std::string& path,
                                                           const tagBPOINT& origin) {
    ShiftPlacement place(origin);
    FigureReadOptions o;
    o.dim = dims;
    o.mode = FIGTEXT_READ_JOIN;
    // The placement lives on this stack frame, so the options must not be kept beyond the read.
    o.placement = &place;
    o.keepFileLinks = true;
    o.layerMode = 2;
    return ReadFigureText(std::filesystem::path(path), doc, o).opened;
  };
  h.copyFilePath = [&session] { return session.settings.part.CopyFilePath; };
  // Without these commands the hook is left as it is, and the capture is a plain pointer that does
  // not keep them alive.
  if (session.deleteCommands) {
    DeleteCommands* del = session.deleteCommands.get();
    h.deletePicked = [del](int newStep) { return del->DeletePicked(newStep); };
  }
  h.paperCorner = [&doc] { return DocPaperRect(doc).p1; };
  if (session.paperScaleCommands) {
    PaperScaleCommands* papers = session.paperScaleCommands.get();
    h.applyPaper = [papers, &doc](int paper) {
      int rotated = 0;
      const int position = PaperSplitIndex(paper, &rotated);
      // A paper with no known position leaves the drawing's paper unchanged.
      if (position == PAPER_POSITION_UNSPECIFIED) return;
      papers->ApplyPaper(doc.m_Native.originPosition, rotated, position);
    };
  }
  h.currentTextFormat = [&doc] { return static_cast<int>(doc.m_Native.currentTextFormat); };
  h.layersChanged = [&doc] { doc.UpdateLayersInUse(true); };
  h.dragFields = &session.drag.fields;
  // A "#pt" program runs once the figure memory has written the copy file.
  if (session.alignCommands) {
    auto& write = session.alignCommands->Hooks().writeCopyFile;
    // The earlier hook is kept inside the new one and runs first, since the program needs the
    // finished copy file. Connecting a session twice would nest the wrapper, so connect once.
    write = [prev = write, &ext, &engine = session.engine](const tagBPOINT& origin) {
      const bool ok = prev && prev(origin);
      // The phase tells a copy made for a program from an ordinary one, which starts nothing.
      if (ok && engine.nExternalTransformPhase == kExchangeCopyFile) ext.RunCopyFileProgram();
      return ok;
    };
  }
}

}  // namespace tv::ext
