// The frame's key commands, option-bar activation and dropped files,
// driven through the hooks without windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/shell/frame/frame_input.h"

namespace {

using tv::FrameInput;
using tv::TabStopControl;

// A frame input whose hooks write what they are asked into a log.
struct Recorder {
  FrameInput in;
  // Indices 0 to 9 are the digits and 10 to 35 the letters; the shifted assignments have a table
  // of their own.
  std::array<int, 36> keys{};
  std::array<int, 36> shiftKeys{};
  std::vector<std::string> log;
  // The hooks read these fields when they are called, so a test may change them between two calls.
  bool shift = false;
  int tab = 0;
  // What the list hooks answer: true ends the handling of the key, false lets the next candidate
  // have it.
  bool customTakes = false;
  bool launcherTakes = false;
  // Returned for whatever control number is asked for.
  TabStopControl control;
  int strip = 0;
  bool textImports = true;

  // The hooks capture this and the frame input points at the two arrays, so a Recorder has to stay
  // where it was built; a copy would still log into the original.
  Recorder() {
    in.keys = &keys;
    in.shiftKeys = &shiftKeys;
    // Sending and posting log different words, because the tests tell a command run at once from
    // one that is only queued.
    in.sendCommand = [this](unsigned id) {
      log.push_back("send " + std::to_string(id));
      return true;
    };
    in.postCommand = [this](unsigned id) { log.push_back("post " + std::to_string(id)); };
    in.shiftDown = [this] { return shift; };
    in.commandTreeTab = [this] { return tab; };
    // Logged before the answer is given, so a refused attempt shows up too and the log gives the
    // order of the tries. A "+" stands for Shift.
    in.runCustomCommandKey = [this](char c, bool s) {
      log.push_back(std::string("custom ") + c + (s ? "+" : ""));
      return customTakes;
    };
    in.runLauncherKey = [this](char c, bool s) {
      log.push_back(std::string("launcher ") + c + (s ? "+" : ""));
      return launcherTakes;
    };
    in.sendToDrawView = [this](unsigned id) { log.push_back("view " + std::to_string(id)); };
    in.hasOptionBar = [] { return true; };
    in.optionStripId = [this] { return strip; };
    in.optionCopyFlag = [] { return false; };
    in.enableCountField = [this](bool on) { log.push_back(on ? "count on" : "count off"); };
    in.tabStopControl = [this](int) { return control; };
    in.numberInputOnTabStop = [this](int n) { log.push_back("number " + std::to_string(n)); };
    in.dropDownTabStopCombo = [this](int n) { log.push_back("dropdown " + std::to_string(n)); };
    in.clickTabStopControl = [this](int n) { log.push_back("click " + std::to_string(n)); };
    in.setPartFile = [this](int kind, const std::filesystem::path& p, const std::string& name) {
      log.push_back("part " + std::to_string(kind) + " " + p.string() + " " + name);
    };
    in.setParametricFile = [this](const std::filesystem::path& p) {
      log.push_back("parametric " + p.string());
    };
    in.setOptionSetFile = [this](int kind, const std::filesystem::path& p) {
      log.push_back("option set " + std::to_string(kind) + " " + p.string());
    };
    in.placeImage = [this](const std::filesystem::path& p) {
      log.push_back("image " + p.string());
    };
    in.startInstance = [this](const std::filesystem::path& p) {
      log.push_back("instance " + p.string());
    };
    in.importText = [this](const std::filesystem::path& p) {
      log.push_back("text " + p.string());
      return textImports;
    };
    in.setObjectFile = [this](const std::filesystem::path& p) {
      log.push_back("object " + p.string());
    };
  }
};

using Log = std::vector<std::string>;

TEST(FrameKeys, KeyIndices) {
  struct Case {
    int vk;
    int digit;
    int letter;
  };
  // The keypad digits 96 to 105 share their codes with lower-case letters, so some codes have both
  // indices: 101 is keypad 5 and also 'e', which is 10 + 4 = 14. The code alone cannot settle it;
  // DigitKey and LetterKeyUp each use their own reading. '@', '[' and 47 lie just outside the
  // ranges and give -1 for both.
  const Case cases[] = {{'0', 0, -1},  {'9', 9, -1},  {96, 0, -1},   {101, 5, 14},  {105, 9, 18},
                        {106, -1, 19}, {'A', -1, 10}, {'Z', -1, 35}, {'a', 1, 10}, {'z', -1, 35},
                        {'@', -1, -1}, {'[', -1, -1}, {47, -1, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(tv::DigitKeyIndex(c.vk), c.digit) << c.vk;
    EXPECT_EQ(tv::LetterKeyIndex(c.vk), c.letter) << c.vk;
  }
  EXPECT_EQ(tv::KeyIndexChar(0), '0');
  EXPECT_EQ(tv::KeyIndexChar(9), '9');
  EXPECT_EQ(tv::KeyIndexChar(10), 'A');
  EXPECT_EQ(tv::KeyIndexChar(35), 'Z');
}

TEST(FrameKeys, NumericPadFiveRunsTheKeyFiveCommand) {
  Recorder r;
  r.keys[5] = 32812;
  r.shiftKeys[5] = 32813;
  // Keypad 5 and the 5 of the digit row share index 5, so both use the same assignment.
  EXPECT_TRUE(r.in.DigitKey(101));
  r.shift = true;
  EXPECT_TRUE(r.in.DigitKey('5'));
  // A key that is no digit is reported as not handled and logs nothing.
  EXPECT_FALSE(r.in.DigitKey('A'));
  EXPECT_EQ(r.log, (Log{"send 32812", "send 32813"}));
}

TEST(FrameKeys, LetterKeyUpPostsTheKeyCommandWhichRunsTheTableEntry) {
  Recorder r;
  r.keys[11] = 32800;  // B
  r.shiftKeys[35] = 32801;  // Shift+Z
  r.in.LetterKeyUp('b');
  r.shift = true;
  r.in.LetterKeyUp('Z');
  // Not a letter, so nothing is posted.
  r.in.LetterKeyUp('1');
  // Posted ids are 1225 plus the index, and 1261 plus the index with Shift: B gives 1225 + 11 =
  // 1236 and Shift+Z gives 1261 + 35 = 1296.
  EXPECT_EQ(r.log, (Log{"post 1236", "post 1296"}));
  r.log.clear();
  // Shift still counts as held here, yet 1236 runs the plain entry: the posted id alone picks the
  // table, so releasing or pressing Shift before the command arrives changes nothing.
  EXPECT_TRUE(r.in.OnKeyCommandId(1236));
  EXPECT_TRUE(r.in.OnKeyCommandId(1296));
  // One past the last id, which belongs to Shift+Z.
  EXPECT_FALSE(r.in.OnKeyCommandId(1297));
  EXPECT_EQ(r.log, (Log{"send 32800", "send 32801"}));
}

TEST(FrameKeys, TabDecidesBetweenAssignedCustomAndLauncher) {
  struct Case {
    int tab;
    int assigned;
    bool customTakes;
    bool launcherTakes;
    Log expect;
  };
  // A log with two entries means that the first candidate refused. On tab 1 with a command
  // assigned, the custom list is tried first and the command is sent only after it declines; the
  // launcher is then not asked at all.
  const Case cases[] = {
      {0, 32812, true, true, {"send 32812"}},
      {0, 0, false, true, {"custom C", "launcher C"}},
      {0, 0, true, false, {"custom C"}},
      {1, 32812, true, false, {"custom C"}},
      {1, 32812, false, false, {"custom C", "send 32812"}},
      {1, 0, false, false, {"custom C", "launcher C"}},
      {2, 32812, false, true, {"launcher C"}},
      {2, 32812, false, false, {"launcher C", "send 32812"}},
      {2, 0, false, false, {"launcher C", "custom C"}},
  };
  for (const Case& c : cases) {
    Recorder r;
    r.tab = c.tab;
    r.customTakes = c.customTakes;
    r.launcherTakes = c.launcherTakes;
    // Index 12 is the letter C, 10 + 2.
    r.in.KeyCommand(12, static_cast<unsigned>(c.assigned), false);
    EXPECT_EQ(r.log, c.expect) << c.tab << " " << c.assigned;
  }
}

TEST(FrameKeys, TreeTabCommands) {
  struct Case {
    int tab;
    unsigned command;
    Log expect;
  };
  const Case cases[] = {
      // Another tab is selected at once, whatever the tab.
      {0, 33110, {"send 33110"}},
      {2, 33109, {"send 33109"}},
      {1, 33251, {"send 33251"}},
      // The tab already shown: an unassigned key of that tab.
      {1, 33110, {"custom 7+", "launcher 7+"}},
      {0, 33109, {"custom 7+", "launcher 7+"}},
      {2, 33111, {"launcher 7+", "custom 7+"}},
  };
  for (const Case& c : cases) {
    Recorder r;
    r.tab = c.tab;
    // Index 7 is the digit 7, and the Shift flag appears as "+" in the log. Both lists refuse by
    // default, so the rows for the tab already shown log both tries, in that tab's order.
    r.in.KeyCommand(7, c.command, true);
    EXPECT_EQ(r.log, c.expect) << c.tab << " " << c.command;
  }
}

TEST(FrameOptionControls, ActivationByControlKind) {
  using K = TabStopControl::Kind;
  struct Case {
    int strip;
    TabStopControl control;
    Log expect;
  };
  // The strip matters as much as the control: a plain control is just clicked on strip 400, gets
  // 32773 sent to the view first on 553, and is clicked with the count field switched on around it
  // on 438. On 510 the second flag leaves out the click but not the switching. An edit combo goes
  // to number input only when its first flag is set, and is clicked otherwise.
  const Case cases[] = {
      {400, {K::DropDownList, false, false}, {"view 32773", "dropdown 3"}},
      {400, {K::Other, false, false}, {"click 3"}},
      {400, {K::EditCombo, false, false}, {"click 3"}},
      {400, {K::EditCombo, true, false}, {"view 32773", "number 3"}},
      {400, {K::None, false, false}, {}},
      {438, {K::Other, false, false}, {"count on", "click 3", "count off"}},
      {510, {K::Other, false, true}, {"count on", "count off"}},
      {553, {K::Other, false, false}, {"view 32773", "click 3"}},
  };
  for (const Case& c : cases) {
    Recorder r;
    r.strip = c.strip;
    r.control = c.control;
    r.in.ActivateOptionControl(3);
    EXPECT_EQ(r.log, c.expect) << c.strip << " " << static_cast<int>(c.control.kind);
  }
}

TEST(FrameOptionControls, NothingWithoutOptionBar) {
  Recorder r;
  r.in.hasOptionBar = [] { return false; };
  // A drop-down list would log two entries if there were a bar, so the empty log comes from the
  // missing bar alone.
  r.control = {TabStopControl::Kind::DropDownList, false, false};
  r.in.ActivateOptionControl(3);
  EXPECT_TRUE(r.log.empty());
}

TEST(FrameDrop, Dispatch) {
  struct Case {
    std::vector<std::filesystem::path> files;
    Log expect;
  };
  // Drawings each start an instance and the loop goes on, while the first file of another kind
  // ends it: after door.pt the drawing behind it is not opened. Extensions match in any case, and
  // a part's name is its file name without extension. For option sets the digit in the name picks
  // the command, 33113 plus the digit, so 3.rx7 sends 33116; 5.rx7 and door.opt are set but send
  // nothing.
  const Case cases[] = {
      {{"/d/plan.jww", "/p/door.JWK"},
       {"instance /d/plan.jww", "part 1 /p/door.JWK door", "send 32918"}},
      {{"/p/door.pt", "/d/plan.jww"}, {"part 0 /p/door.pt door", "send 32918"}},
      {{"/o/3.rx7"}, {"option set 4 /o/3.rx7", "send 33116"}},
      {{"/o/1.opt"}, {"option set 1 /o/1.opt", "send 33114"}},
      // Only the kind digits 1-4 start a command.
      {{"/o/4.rx7"}, {"option set 4 /o/4.rx7", "send 33117"}},
      {{"/o/5.rx7"}, {"option set 4 /o/5.rx7"}},
      {{"/o/door.opt"}, {"option set 1 /o/door.opt"}},
      {{"/a.tvd", "/b.DXF", "/c.jws"},
       {"instance /a.tvd", "instance /b.DXF", "part 2 /c.jws c", "send 32918"}},
      {{"/q/x.prm", "/q/y.prm"}, {"parametric /q/x.prm", "send 32971"}},
      {{"/i/scan.tif", "/d/plan.jww"}, {"image /i/scan.tif"}},
      {{"/t/memo.txt"}, {"text /t/memo.txt"}},
      {{"/x/sheet.ods", "/d/plan.jww"}, {"object /x/sheet.ods", "send 57856"}},
      {{"/x/it's \"odd\".jww"}, {"instance /x/it's \"odd\".jww"}},
  };
  for (const Case& c : cases) {
    Recorder r;
    // A new Recorder for each case keeps its log apart from the one before.
    r.in.DropFiles(c.files);
    EXPECT_EQ(r.log, c.expect) << c.files.front();
  }
}

TEST(FrameDrop, RefusedTextIsInsertedAsObject) {
  Recorder r;
  // The import hook now reports failure, so the same file is handed on as an object and the insert
  // command follows. It still counts as the one file handled: other.txt is never touched.
  r.textImports = false;
  r.in.DropFiles({"/t/memo.txt", "/t/other.txt"});
  EXPECT_EQ(r.log, (Log{"text /t/memo.txt", "object /t/memo.txt", "send 57856"}));
}

}  // namespace
