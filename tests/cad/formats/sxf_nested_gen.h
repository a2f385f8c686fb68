#pragma once
// Small ".sfc" files of nested sub-figures, made in the tests: "N0" ...
// "N<levels-1>", each placing the next one `fanout` times (side by side),
// the sheet placing "N0" once.  A few kilobytes that expand to
// fanout^levels placements.
#include <string>

namespace tv::testgen {

inline std::string SxfNestedFile(int levels, int fanout, bool lineInEach, int kind = 1) {
  std::string s =
      "ISO-10303-21;\r\nHEADER;\r\nFILE_DESCRIPTION(('x'),'2;1');\r\n"
      "FILE_NAME('n.sfc','2026-01-01T00:00:00',('a'),('o'),'t3','SXF Ver3.1');\r\n"
      "FILE_SCHEMA(('ASSOCIATIVE_DRAUGHTING'));\r\nENDSEC;\r\nDATA;\r\n";
  int id = 1;
  const auto add = [&](const std::string& instance) {
    s += "/*SXF\r\n#" + std::to_string(id++) + " = " + instance + "\r\nSXF*/\r\n";
  };
  add("layer_feature(\\'L1\\','1')");
  add("pre_defined_colour_feature(\\'black\\')");
  add("pre_defined_font_feature(\\'continuous\\')");
  add("width_feature('0.13')");
  for (int i = 0; i < levels; ++i) {
    if (lineInEach) add("line_feature('1','1','1','1','0','0','1','0')");
    if (i + 1 < levels)
      for (int k = 0; k < fanout; ++k)
        add("sfig_locate_feature('0',\\'N" + std::to_string(i + 1) + "\\','" + std::to_string(k) +
            "','0','0','1','1')");
    add("sfig_org_feature(\\'N" + std::to_string(i) + "\\','" + std::to_string(kind) + "')");
  }
  add("sfig_locate_feature('0',\\'N0\\','0','0','0','1','1')");
  add("drawing_sheet_feature(\\'S\\','3','1','0','0')");
  return s + "ENDSEC;\r\nEND-ISO-10303-21;\r\n";
}

}  // namespace tv::testgen
