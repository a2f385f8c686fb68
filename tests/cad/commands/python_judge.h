#pragma once
// The outside judges of the command tests (python3 with shapely or
// ezdxf): whether a module is there, numbers written to the last digit,
// and a judge script asked questions one a line, answered one number each.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace tv::cmdtest {

// Whether python3 imports module; why says what is missing when not.
inline bool PythonModuleThere(const char* module, std::string* why) {
  int status = -1;
  const std::string out =
      cw::test::RunProgram({CW_PYTHON, "-c", std::string("import ") + module}, &status);
  if (status != 0) *why = std::string(CW_PYTHON) + " with " + module + " is not there: " + out;
  return status == 0;
}

inline std::string Num(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// Runs script (in the test source folder) on the questions; one number
// per question.
inline std::vector<double> AskJudge(const char* script, const std::vector<std::string>& questions) {
  cw::test::TempFolder dir("cw-judge");
  const std::filesystem::path in = dir.Path() / "q.txt", out = dir.Path() / "a.txt";
  {
    std::ofstream f(in);
    for (const std::string& q : questions) f << q << '\n';
  }
  int status = -1;
  const std::string said = cw::test::RunProgram(
      {CW_PYTHON, std::string(CW_TEST_SOURCE_DIR) + "/" + script, in.string(), out.string()},
      &status);
  EXPECT_EQ(status, 0) << said;
  std::vector<double> answers;
  std::ifstream f(out);
  for (double x; f >> x;) answers.push_back(x);
  EXPECT_EQ(answers.size(), questions.size());
  return answers;
}

}  // namespace tv::cmdtest
