#pragma once
// What the drawing's properties sheet lists: the file details, the entity
// counts of every store and the header of a loaded check overlay.  The rows
// are display texts in UTF-8 (the summary's CP932 texts converted).
#include <cstdint>
#include <string>
#include <vector>

namespace tv {

class CDrawDoc;
struct CheckOverlay;

struct PropertyRow {
  std::string label, value;
};

struct CountRow {
  std::string label;
  long long count = 0;  // live records
  long long records = 0;  // records in the store, deleted ones included
};

// What the detail rows need beyond the document.
struct DocDetailFacts {
  std::uint64_t fileSize = 0;
  // The life-cycle text, serial number, drawing kind, drawing number and
  // revision of a file title that is a drafting-standard file name; empty
  // for any other name.
  std::vector<std::string> standardName;
};

// The shown file name: the document's title with " (V%d)" of the native
// version it was read from, when it was read from a native drawing.
std::string DocShownFileName(const CDrawDoc& doc);
// The folder of the document's path ("" without a path).
std::string DocFolder(const CDrawDoc& doc);

// "ファイル名", the five parts of a drafting-standard name when there are
// any, "保存場所", "表題", "作成日時", "最終保存日時", "最終保存者",
// "ファイルサイズ" ("12,345 Bytes"), "改版数", "編集時間", "最終印刷日時".
std::vector<PropertyRow> DocDetailRows(CDrawDoc& doc, const DocDetailFacts& facts);

// The two count lists of the sheet, from the live counts of the last
// used-item pass (CDrawDoc::MarkUsedItems).  objects: the picture items;
// memory in MB.
void DocCountRows(const CDrawDoc& doc, int objects, std::uint64_t memoryUsedMb,
                  std::uint64_t memoryTotalMb, std::vector<CountRow>* figures,
                  std::vector<CountRow>* others);

// The overlay's header under the labels of the detail page.
std::vector<PropertyRow> OverlayHeaderRows(const CheckOverlay& overlay);

}  // namespace tv
