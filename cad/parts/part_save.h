#pragma once
// The producers of figure text files in the drawing: the command
// "部品を保存" (32969), which writes a group as a part file and makes the
// group's entities that part, and the copy file "_copys_.pt" behind the
// rectangle copy, the figure memory, the free copy and the outside cut
// (CopyRectToFigureFile, WriteCopyFile, ReplaceFiguresFromCopyFile).
//
// Save part checks that the file can be made before it creates the part,
// and the part's creation and the relinking of the group's entities (each
// replaced by a copy linked to the part) form one undo step: undoing it
// brings the group back with no entity left pointing at a removed part.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cad/engine/command_set.h"
#include "common/geometry/geo.h"

namespace tv {

class CommandMap;

// The save dialog (CPartSaveDlg): in, the folder it opens in and the
// folder history; out, the chosen path and comment, or the history folder
// chosen before Cancel.
struct PartSaveDlgData {
  std::string folder;  // UTF-8
  std::vector<std::string> history;
  std::string path;  // OK: the chosen file (UTF-8)
  std::string comment;  // OK: "コメント(&C):" (CP932)
  std::string historyChoice;  // Cancel: the folder chosen in "フォルダの履歴(&H):", or empty
};

struct PartSaveHooks {
  // Runs the save dialog: 1 OK, 2 Cancel.  Unset: Cancel.
  std::function<int(PartSaveDlgData&)> runSaveDialog;
  // The part folder history, newest first (UTF-8), and its update: the
  // folder to the front, the saved file to the recent parts.  Unset: an
  // empty history, nothing kept.
  std::function<std::vector<std::string>()> folderHistory;
  std::function<void(const std::string& folder, const std::string& file)> rememberFolder;
  // Told after a part file was written: its path, title and comment (the
  // remembered part, the settings' PartPath / PartName and the drawing's part
  // comment, kind 0).
  std::function<void(const std::string& path, const std::string& title, const std::string& comment)>
      partSaved;
  // A file that could not be made: the file error's message (UTF-8).
  // Unset: the host's message box.
  std::function<void(const std::string& message)> reportFileError;
  // The full path of the copy file (the program's part settings);
  // empty: no copy file.
  std::function<std::string()> copyFilePath;
  // The picked parts made groups ("部品をグループ化"), the picked
  // dimensions, leaders and balloons dissolved, the picked hatches turned
  // into their pattern lines, each in the open undo step; false on
  // failure.  Unset: those entities are left as they are.
  std::function<bool()> groupPickedParts;
  std::function<bool()> explodePickedDimensions;
  std::function<bool()> convertPickedHatchesToLines;
  // Told after the copy file was written with the links it holds
  // (the next paste keeps them).
  std::function<void()> copyFileWritten;
  // The drawing's drag size and angle: the copy file written at a base
  // point sets them to its extents' width and height and angle 0 (the box
  // a paste drags when figures are not shown).  Unset: nothing kept.
  std::function<void(double width, double height, double angle)> setDragSize;
};

class PartSaveCommands : public CommandSet {
 public:
  PartSaveCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);

  PartSaveHooks& Hooks() { return m_hooks; }

  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  // ---- the copy file -----------------------------------------------------------------
  // Writes what lies inside the rectangle to the copy file: parts inside
  // or crossing made groups (includeParts) or kept whole when inside;
  // polylines, dimensions, leaders, balloons, hatches and curves inside or
  // crossing dissolved; lines, polylines, circles and ellipses crossing cut
  // at the border; then everything inside (without includeParts only on
  // editable layers) written relative to base (the extents' centre when
  // none) with the size factors.  rectCopy: the groups and parts sections
  // only, never the partial drawings.  The conversions stay in the undo
  // log (the caller steps back over them); the selection is left empty.
  // False when nothing was selected or the file could not be written.
  bool CopyRectToFigureFile(const tagBPOINT outline[5], bool includeParts, const tagBPOINT* base,
                            const std::optional<std::array<double, 4>>& sizeFactors, bool rectCopy);
  // The rectangle copy: the rectangle of two corners (turned by the axis
  // angle when that is on) written with the parts as groups relative to
  // origin; the drawing is left as it was (its conversions undone).
  bool WriteRectCopyFile(const tagBPOINT& corner1, const tagBPOINT& corner2,
                         const tagBPOINT& origin);
  // The picked entities (with their groups and parts and the partial
  // drawings) written to the copy file relative to origin.
  bool WriteCopyFile(const tagBPOINT& origin);
  // The outside cut's second half: the copy file read back where its
  // figures were, first into a staging drawing; only when that read is
  // complete the document's entities are replaced by it (partial
  // drawings, layers and tables stay).  False: nothing changed.
  bool ReplaceFiguresFromCopyFile();

  // The base point of the last copy file written.
  const tagBPOINT& CopyFileBase() const { return m_copyBase; }

 private:
  void OnSavePart();
  void StepSavePart(int event);
  void SavePartPrompt();
  // The dialog loop and the save at the base point; true when the part
  // was saved.
  bool SaveAtBase(const tagBPOINT& base);
  // Replaces each picked entity by a copy linked to link, in the open
  // undo step; false when an append failed.
  bool RelinkPicked(int link);
  bool WritePickedTo(const std::string& path, const tagBPOINT& base, int sectionFlag,
                     const std::optional<std::array<double, 4>>& sizeFactors);

  PartSaveHooks m_hooks;
  int m_groupLink = 0;  // the group being saved
  tagBPOINT m_copyBase{0, 0};
  double m_copyAxis = 0;  // the axis angle the copy file was written in (degrees)
};

}  // namespace tv
