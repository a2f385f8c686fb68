/*
 * Turns a document, or the header of a check overlay, into label and value rows ready for display.
 * The functions keep no state between calls and take what the document does not hold, such as the
 * file size, memory figures and object count, from the caller. Summary and overlay texts stored in
 * CP932 are converted to UTF-8 on the way out. The figures in the count rows are as fresh as the
 * stores' live counters, so the pass that updates those has to run first.
 */
#include "cad/model/doc_properties.h"

#include <cstdio>

#include "cad/model/check_overlay.h"
#include "cad/model/doc_summary.h"
#include "cad/model/draw_doc.h"
#include "common/geometry/num.h"
#include "platform/cp932.h"

namespace tv {

namespace {

// The comparison is case-sensitive and relies on fileType being kept in lower case without the
// dot.
bool IsNativeType(const std::string& type) { return type == "tvd" || type == "tvb" || type == "tvt"; }

// The largest 64-bit value has 20 digits and needs 6 separators, so the buffer leaves ample room
// for the insertion made in place.
std::string SizeText(std::uint64_t bytes) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(bytes));
  NumInsertThousandsSeparators(buf, sizeof buf);
  return std::string(buf) + " Bytes";
}

template <class Store>
CountRow Row(const char* label, const Store& store) {
  return {label, store.live, store.Size()};
}

}  // namespace

std::string DocShownFileName(const CDrawDoc& doc) {
  std::string name = doc.GetTitle();
  if (IsNativeType(doc.m_File.fileType) && doc.m_Native.fileVersion != 0)
    name += " (V" + std::to_string(doc.m_Native.fileVersion) + ")";
  return name;
}

std::string DocFolder(const CDrawDoc& doc) {
  const std::string& path = doc.GetPathName();
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return std::string();
  // Keeps the slash when it is the first character, so "/b.tvd" gives "/" and not an empty text,
  // while "/a/b.tvd" gives "/a".
  return path.substr(0, slash == 0 ? 1 : slash);
}

std::vector<PropertyRow> DocDetailRows(CDrawDoc& doc, const DocDetailFacts& facts) {
  std::vector<PropertyRow> rows;
  rows.push_back({"ファイル名", DocShownFileName(doc)});
  // The five labels are paired with the parts by index, so any other number of parts leaves these
  // rows out.
  if (facts.standardName.size() == 5) {
    static const char* const kParts[5] = {" ライフサイクル", " 整理番号", " 図面種類", " 図面番号",
                                          " 改定履歴"};
    for (int i = 0; i < 5; ++i) rows.push_back({kParts[i], " " + facts.standardName[i]});
  }
  rows.push_back({"保存場所", DocFolder(doc)});
  // The summary can be null, for instance after TakeDrawingFrom has moved it away. Its rows are
  // then still added with empty values, which keeps the layout of the list the same.
  const CDocSummaryProps* s = doc.Summary();
  const auto text = [](const std::string& cp932) { return cw::Cp932ToUtf8(cp932); };
  rows.push_back({"表題", s ? text(s->GetTitle()) : std::string()});
  rows.push_back({"作成日時", s ? s->GetCreateDate() : std::string()});
  rows.push_back({"最終保存日時", s ? s->GetSaveDate() : std::string()});
  rows.push_back({"最終保存者", s ? text(s->GetLastAuthor()) : std::string()});
  rows.push_back({"ファイルサイズ", SizeText(facts.fileSize)});
  rows.push_back({"改版数", s ? text(s->GetRevision()) : std::string()});
  rows.push_back({"編集時間", s ? s->GetEditTime() : std::string()});
  rows.push_back({"最終印刷日時", s ? s->GetPrintDate() : std::string()});
  return rows;
}

// Replaces the contents of both lists, and neither pointer may be null. The memory row uses the
// two number columns differently from the stores: used memory stands under count and total memory
// under records.
void DocCountRows(const CDrawDoc& doc, int objects, std::uint64_t memoryUsedMb,
                  std::uint64_t memoryTotalMb, std::vector<CountRow>* figures,
                  std::vector<CountRow>* others) {
  *figures = {Row("線分", doc.m_Lines),         Row("ポリライン", doc.m_Polylines),
              Row("円(弧)", doc.m_Circles),     Row("楕円(弧)", doc.m_Ellipses),
              Row("文字属性", doc.m_TextFormats), Row("文字", doc.m_Texts),
              Row("寸法", doc.m_Dims),          Row("角度寸法", doc.m_AngDims),
              Row("引出し線", doc.m_Leaders),   Row("バルーン", doc.m_Balloons),
              Row("ハッチング", doc.m_Hatches), Row("点", doc.m_Marks),
              Row("曲線", doc.m_Curves)};
  // Tests for exactly 1 because a document without an image has state -1, which a plain non-zero
  // test would count as an image.
  const long long image = doc.m_SxfImage.head.state == 1 ? 1 : 0;
  *others = {Row("部品", doc.m_Parts),
             Row("グループ", doc.m_Groups),
             Row("縮尺領域", doc.m_ScaleAreas),
             {"オブジェクト", objects, objects},
             {"SXF画像", image, image},
             {"レイヤグループ", 16, 16},
             {"レイヤ", 256, 256},
             Row("部分図", doc.m_Subfigs),
             {"メモリ(MB)", static_cast<long long>(memoryUsedMb),
              static_cast<long long>(memoryTotalMb)}};
}

// The cp932 flag marks the header texts that need conversion; the file name and folder are passed
// through unchanged.
std::vector<PropertyRow> OverlayHeaderRows(const CheckOverlay& overlay) {
  static const struct {
    const char* label;
    int header;
    bool cp932;
  } kRows[] = {{"ファイル名", OVERLAY_FILE_NAME, false}, {"保存場所", OVERLAY_FOLDER, false},
               {"表題", OVERLAY_TITLE, true},          {"副題", OVERLAY_SUBTITLE, true},
               {"作成者", OVERLAY_AUTHOR, true},       {"作成日時", OVERLAY_CREATED, true},
               {"最終保存日時", OVERLAY_SAVED, true},  {"最終保存者", OVERLAY_SAVED_BY, true},
               {"ファイルサイズ", OVERLAY_FILE_SIZE, true}, {"改版数", OVERLAY_REVISION, true}};
  std::vector<PropertyRow> rows;
  for (const auto& r : kRows) {
    const std::string& v = overlay.header[static_cast<std::size_t>(r.header)];
    rows.push_back({r.label, r.cp932 ? cw::Cp932ToUtf8(v) : v});
  }
  return rows;
}

}  // namespace tv
