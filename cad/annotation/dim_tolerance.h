#pragma once
// "寸法許容差": writes a tolerance onto dimension value texts that are plain
// text entities, either appended as "±" and the deviation, or as two more
// texts, the upper deviation above and the lower one below the line along
// the top of the picked text (which is moved to be centred on that line).
// The value of a dimension figure is not touched.
//
// The dialog "寸法許容差" keeps its data and OK rule here; cad/shell shows
// it through DimToleranceHooks::runDialog (tests answer the hook).  The
// deviation texts last as long as the command family (one per drawing),
// the sign mode as long as the program.  Texts are CP932 byte strings.
//
//   DimToleranceCommands tol(engine, snap, selection);
//   tol.Hooks().runDialog = [](DimToleranceDlgData& d, const tagBPOINT& near) { ... };
//   tol.Register(docCommands);

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "cad/engine/command_set.h"
#include "common/geometry/geo.h"

namespace tv {

class CommandMap;

// The fields of the dialog that get the focus when refused.
inline constexpr int kDimTolFieldUpper = 1;  // "(&1) ＋"
inline constexpr int kDimTolFieldLower = 2;  // "(&2) －"

// The data and the OK rule of the dialog "寸法許容差".
struct DimToleranceDlgData {
  std::string upper;  // CP932
  std::string lower;  // CP932
  int signMode = 0;  // 0-3

  // The lower box is offered except with "±を記入".
  bool LowerEnabled() const { return signMode != 1; }
  // The sign mode names of the combo (UTF-8), in item order.
  static std::vector<std::string> SignModeNames();
  // OK: the upper text must not be empty, nor the lower one unless the
  // mode is 1; a refused field beeps and its id is returned (the dialog
  // stays).  Otherwise each text that is a decimal number enters the
  // millimetre history and 0 is returned.
  int OnOK(const std::function<void()>& beep);
};

// The two deviation texts as they are written (CP932): mode 0 "+" and "-",
// but a single blank for a deviation "0"; mode 2 "+" and "-"; mode 3 the
// texts as typed.  Mode 1 gives "±" + upper as `up` and an empty `down`.
struct DimToleranceTexts {
  std::string up;
  std::string down;
};
DimToleranceTexts DimToleranceSigned(int mode, const std::string& upper, const std::string& lower);

struct DimToleranceHooks {
  // The dialog over its data, opened next to the world point `near` (the
  // point clicked last).  true for OK.  Unset: cancelled.
  std::function<bool(DimToleranceDlgData&, const tagBPOINT& near)> runDialog;
};

class DimToleranceCommands : public CommandSet {
 public:
  DimToleranceCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);

  DimToleranceHooks& Hooks() { return m_hooks; }
  // The last deviation texts (the dialog starts from them).
  const std::string& Upper() const { return m_upper; }
  const std::string& Lower() const { return m_lower; }

  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  // Writes the tolerance onto the text records in order, as one undo step
  // (the texts written so far stay when an append fails).  The count of
  // texts changed.
  int Apply(const std::vector<int>& texts, int mode, const std::string& upper,
            const std::string& lower);

 private:
  void OnDimensionTolerance();
  void StepDimensionTolerance(int event);
  void Prompt();
  std::vector<int> LivePickedTexts();

  DimToleranceHooks m_hooks;
  std::string m_upper;
  std::string m_lower;
};

}  // namespace tv
