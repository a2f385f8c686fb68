#pragma once
// The leader, balloon and arrow commands: "引出し線" and "バルーン" (two
// points, or with "連続指定する" any number of vertices, then a text from
// the one-line entry dialog), "矢印" (an arrow line of the start and end
// kinds, a plain line when both are none) and its point mode (an arrowhead
// on the nearer end of a line or arc, which is shortened under the filled
// kinds).  "連続指定する" (ContinuousLeader) and "XY" are read from the
// dimension settings (dim_settings.h).  Each build is one undo step; a step back at the first step takes
// the last build of the command back.
//
//   LeaderCommands leaders(engine, snap, selection);
//   leaders.Register(docCommands);

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "cad/annotation/dim_command_set.h"

namespace tv {

class CommandMap;

// The direction class of the segment: its angle truncated toward zero and
// divided by 45: 0 gives right (1), 1 or 2 up (2), -1 or -2 down (3), any
// other left (0).
int LeaderDirectionClass(const tagBLINE& segment);
// p moved by length in the direction of the class (left 180, right 0, up
// 90, down 270 degrees), turned by the axis angle.
tagBPOINT LeaderPointInDirection(double length, int directionClass, const tagBPOINT& p,
                                 double axisAngle = 0);
// The default origin code of the text of a leader (nine-position code) by
// Text_L and the direction class; balloons always 4 (centre).
int LeaderTextOrigin(int textL, int directionClass, bool balloon);

struct LeaderCommandHooks {
  // The default origin code of new texts (the document's), preset while
  // the text dialog runs.  Null: not preset.
  int* textOrigin = nullptr;
};

class LeaderCommands : public DimCommandSet {
 public:
  LeaderCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);

  LeaderCommandHooks& LeaderHooks() { return m_leaderHooks; }

  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

 private:
  void OnLeader();
  void OnBalloon();
  void OnLeaderContinuous();
  void OnBalloonContinuous();
  void OnArrowLine();
  void OnArrowAtEndPoint();
  void StepLeader(int event, bool balloon);
  void StepLeaderContinuous(int event, bool balloon);
  void StepArrowLine(int event);
  void StepArrowAtEndPoint(int event);

  void PromptLeader(bool balloon);
  void PromptArrowLine();
  // The text dialog and the build of the picked vertices (vertex 0 is the
  // arrow end); true when a record or its primitives were written.
  bool EnterAndBuild(bool balloon, bool continuous, int directionClass, int origin,
                     const std::vector<tagBPOINT>& vertices, const tagBPOINT& balloonCentre);
  void ClearWork();
  // 33141 on a line or arc: the arrowhead and the shortening; true when
  // something was written.
  bool ArrowheadOnLine(int index, const tagBPOINT& click);
  bool ArrowheadOnArc(int index, const tagBPOINT& click);

  LeaderCommandHooks m_leaderHooks;
  std::vector<tagBPOINT> m_vertices;  // the picked vertices
  bool m_justBuilt = false;  // the last event built (33140: a step back returns to step 2)
  tagBPOINT m_lineStart{};  // 33140: the start of the last build
};

}  // namespace tv
