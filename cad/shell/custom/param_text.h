#pragma once
// The parameter text of a command: its option settings as one blank-free
// word of comma-separated numbers, in the order and format of the
// command's row.  One call converts either way and maps the many ids of a
// command family to the id whose settings the text describes.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <variant>

namespace tv {

struct ProgramSettings;

// The settings a parameter text names, by slot ("<row id>.<position>", or
// a shared name where commands share a setting).  A slot bound to an
// owner's setting reads and writes it there; the others are kept here.
class ParamValues {
 public:
  double Get(const std::string& slot) const;
  void Set(const std::string& slot, double v);
  bool Has(const std::string& slot) const;
  void BindInt(const std::string& slot, int* p) { bound_[slot] = p; }
  void BindDouble(const std::string& slot, double* p) { bound_[slot] = p; }
  // A setting reached through its owner's accessors.
  void BindFunctions(const std::string& slot, std::function<double()> get,
                     std::function<void(double)> set) {
    bound_[slot] = Accessors{std::move(get), std::move(set)};
  }
  bool IsBound(const std::string& slot) const { return bound_.count(slot) != 0; }
  // The slot keeps its value here again.
  void Unbind(const std::string& slot) { bound_.erase(slot); }
  // Binds the slots of the program's option values (and the commands'
  // settings the option bar shows beside them) to those of program; a
  // second call for the same program does nothing.
  void BindProgram(ProgramSettings& program);

 private:
  struct Accessors {
    std::function<double()> get;
    std::function<void(double)> set;
  };
  std::map<std::string, double> own_;
  std::map<std::string, std::variant<int*, double*, Accessors>> bound_;
  const ProgramSettings* boundProgram_ = nullptr;
};

// Where the settings live while no owner holds them, and the few values of
// the application the exchange reads and writes.
struct ParamContext {
  // The values of the commands (the owners' option structs where they
  // exist, else this table's own values); null: ownValues.
  ParamValues* values = nullptr;
  // The values of the slots no settings owner holds, kept for this context
  // (its program's slots bound on first use).
  ParamValues ownValues;
  // The program's settings whose option values and command settings
  // (shapes, corners, edits, measuring) the program's slots name; null:
  // those slots keep their values in the table.
  ProgramSettings* program = nullptr;
  // Has the option bar of a command store its values (produce only).
  std::function<void(unsigned id)> readOptionBar;
  // The current text-format number (0-9) and its setter.
  std::function<int()> textFormat;
  std::function<void(int)> setTextFormat;
  // Set to -1 first; a leading text-format number 0-9 that was loaded.
  int replayTextFormat = -1;
  // "Displays" "Hatting_Scale", the drawing scale of the active document,
  // and whether the current hatch pattern is pattern 8.
  std::function<bool()> hatchScaleOn;
  std::function<double()> drawingScale;
  std::function<bool()> hatchPattern8;
};

// The slot of a command's value at a position of its text ("" when none):
// where the value is kept and which commands share it.
std::string ParamSlot(unsigned id, int position);

// The canonical id of a command (the id itself when it is not mapped), 0
// when the command has no parameter text.
unsigned ParamCanonicalId(unsigned id);

// text null: produces the text of *id's settings (after its option bar is
// read).  text given: loads it into the settings and returns "".  Either
// way a mapped *id becomes its canonical id.  An id outside the table
// gives "" and keeps *id.
std::string CmdExchangeParamText(const char* text, unsigned* id, ParamContext& ctx);

}  // namespace tv
