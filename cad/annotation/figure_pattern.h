#pragma once
// Figure-pattern tiling: the lines and circles of a part file's figure are
// laid as a tile in rows and columns over a prepared hatch outline, turned
// by the pattern angle about the base point, and cut at the outline; the
// pieces inside become ordinary lines and arcs of one new group, logged as
// one undo step.

#include <functional>
#include <string>
#include <vector>

#include "cad/annotation/figure_pattern_clip.h"
#include "cad/annotation/hatch_engine.h"
#include "cad/model/fig_records.h"
#include "common/geometry/geo.h"
#include "common/geometry/geo_matrix.h"

namespace tv {

class CDrawDoc;

// Messages of the tiling.
inline constexpr const char* kFigurePatternTooNarrow =
    "図形幅<1mm\n他の図形ファイルを指定してください。";
inline constexpr const char* kFigurePatternTooLow =
    "図形高<1mm\n他の図形ファイルを指定してください。";
inline constexpr const char* kFigurePatternWorking =
    "図形パターンを作成しています...  Alt+Ctrlで中止";

// The tile: line and circle records relative to the figure's base point
// (0, 0), the figure's extents (xMin..xMax, yMin..yMax) before scaling, and
// the placement factors (a figure-pattern uses one factor for both).
struct FigurePatternFigure {
  std::vector<tagFIGLINE> lines;
  std::vector<tagFIGCIRC> circles;
  double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
  double xFactor = 1, yFactor = 1;
};

// Where the tiling reports: a status warning (messages 901 and 902) and the
// prompt shown while it runs.  Either may be empty.
struct FigurePatternReport {
  std::function<void(const std::string&)> warn;
  std::function<void(const std::string&)> prompt;
};

// What one tiling made.
struct FigurePatternStats {
  int group = 0;  // the new group (0: none was made)
  int lines = 0;  // line pieces appended
  int arcs = 0;  // circle and arc pieces appended
  int tiles = 0;  // tiles placed
  std::vector<tagBPOINT> origins;  // each tile's placement origin, in the pattern's frame
};

class FigurePatternTiler {
 public:
  FigurePatternTiler(CDrawDoc& doc, HatchEngine& engine) : m_doc(doc), m_engine(engine) {}

  // Tiles `figure` over the prepared outline with its base point at `base`
  // and the pattern turned by `angle` degrees (drawing terms, about base);
  // the figure's factors scale it.  False when the tile
  // is narrower or lower than 1 (nothing added, no group) or the tiling
  // was aborted (what was made stays, in the same undo step).  When
  // `keepOrigins` is set, stats->origins lists the tiles.
  bool TileFigurePattern(const FigurePatternFigure& figure, const tagBPOINT& base, double angle,
                         const FigurePatternReport& report, FigurePatternStats* stats = nullptr,
                         bool keepOrigins = false);

  // One copy of the figure (scaled by the factors) at `origin`, turned by `turn` when
  // given; every record's head already set for the group.
  void PlaceFigurePatternTile(const std::vector<tagFIGLINE>& lines,
                              const std::vector<tagFIGCIRC>& circles, const tagBPOINT& origin,
                              const tagGEOMATRIX* turn);
  // Cut one line or circle at the outline and append the inside pieces;
  // false when an append failed.
  bool ClipPatternLine(const tagFIGLINE& line);
  bool ClipPatternCircle(const tagGEOMATRIX* turn, const tagFIGCIRC& circle);

 private:
  CDrawDoc& m_doc;
  HatchEngine& m_engine;
  double m_xFactor = 1, m_yFactor = 1;
  FigurePatternStats* m_stats = nullptr;
  std::vector<ArcPiece> m_pieces;
};

}  // namespace tv
