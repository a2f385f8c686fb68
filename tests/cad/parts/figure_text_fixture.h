#pragma once
// Helpers of the figure text tests: documents, selections, file bytes.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "cad/model/draw_doc.h"
#include "cad/parts/figure_text.h"

namespace tv::pttest {

inline std::string DataFile(const std::string& name) {
  std::ifstream in(std::filesystem::path(CW_TEST_SOURCE_DIR) / "data" / name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every live entity of the document (free lines only).
inline FigureSelection SelectAll(CDrawDoc& doc) {
  FigureSelection s;
  auto all = [](auto& store, std::vector<int>* out) {
    for (int i = 0; i < store.Size(); ++i)
      if (store[i].head.state >= 0) out->push_back(i);
  };
  all(doc.m_Lines, &s.lines);
  all(doc.m_Polylines, &s.polylines);
  all(doc.m_Circles, &s.circles);
  all(doc.m_Ellipses, &s.ellipses);
  all(doc.m_Marks, &s.points);
  all(doc.m_Texts, &s.texts);
  all(doc.m_Dims, &s.dims);
  all(doc.m_AngDims, &s.angDims);
  all(doc.m_Leaders, &s.leaders);
  all(doc.m_Balloons, &s.balloons);
  all(doc.m_Hatches, &s.hatches);
  all(doc.m_Curves, &s.curves);
  return s;
}

// Read options that keep what the file says: file layers unchecked, links
// from the file, no undo.
inline FigureReadOptions Faithful() {
  FigureReadOptions o;
  o.mode = FIGTEXT_READ_NO_UNDO;
  o.keepFileLinks = true;
  o.layerMode = 3;
  return o;
}

inline std::string Write(CDrawDoc& doc, int flag, const FigureSelection& sel) {
  FigureWriteOptions w;
  w.sectionFlag = flag;
  std::string out;
  WriteFigureText(doc, sel, w, &out);
  return out;
}

// LF line ends to the file's CR LF.
inline std::string Crlf(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace tv::pttest
