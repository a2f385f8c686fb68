/*
 * Keeps a conversion log as a UTF-8 text file and counts the numbered messages sent to it. Open
 * zeroes the counters and writes the first line; the two write methods then append to the same
 * file handle and move the state to 10, which tells a log with real entries from one holding only
 * its first line. Close gives up the handle but leaves path and state, so both can still be asked
 * for afterwards.
 */
#include "cad/formats/dxf/dxf_log.h"

#include <cstring>

#include "platform/cp932.h"
#include "platform/temp_dir.h"

namespace tv {

namespace {

// The position in the table is the number callers pass, so the order is fixed: the INSERT reader
// sends 9 for a missing coordinate and 20 for a missing block name.
constexpr std::string_view kMessages[kDxfLogMessages] = {
    "変数がありません",
    "DXFファイルが不完全です",
    "未定義の線種がありました",
    "同じ項目が2度以上現れています",
    "セクションの順序が違います",
    "SECTION が必要です",
    "ENDSEC が必要です",
    "不用なデータ フィールドがあります",
    "セクション名がありません",
    "必要な座標値が欠けています",
    "レイヤ定義にレイヤの名前がありません",
    "レイヤの色が定義されていません",
    "レイヤの線種が定義されていません",
    "TABLE が必要です",
    "ENDTAB が必要です",
    "テーブル名がありません",
    "LAYER が必要です",
    "表現不可能な色なのでシステム白にします",
    "BLOCK が必要です",
    "ENDBLK が必要です",
    "複合図形の名前がありません",
    "円・円弧の半径が定義されていません",
    "角度が定義されていません",
    "表示文字列が定義されていません",
    "文字の高さが定義されていません",
    "文字高を 0.1 にしました",
    "複合図形が再定義されています",
    "ブロックの外で BYBLOCK 属性が使われています",
    "SEQEND が必要です",
    "セクション名が違うか、処理できないセクションです",
    "同じセクションが２度現れています",
    "予期せぬ場所に HEADER セクションがあります",
    "LTYPE が必要です",
    "線種定義に線種の名前がありません",
    "アタッチされる点が定義されていません",
    "楕円の長軸に対する比率が定義されていません",
    "頂点数が定義されていません",
    "開閉フラグが定義されていません",
    "スプライン フラグが定義されていません",
    "押出しコードがデフォルトでありません",
    "オブジェクト(図形)の最小値($EXTMIN)と最大値($EXTMAX)がありません",
};

}  // namespace

std::string_view DxfLogMessageUtf8(int n) {
  if (n < 0 || n >= kDxfLogMessages) return {};
  return kMessages[n];
}

std::filesystem::path DxfLog::DefaultFolder() {
  cw::TempDir* dir = cw::ProcessTempDir();
  if (!dir || !dir->IsValid()) return {};
  std::error_code ec;
  // If the path cannot be made absolute, the folder is returned as the temp object gives it.
  std::filesystem::path p = std::filesystem::absolute(dir->Path(), ec);
  return ec ? dir->Path() : p;
}

bool DxfLog::Open(const std::filesystem::path& path, std::string_view firstLine) {
  Close();
  std::memset(counts_, 0, sizeof counts_);
  if (path.empty()) return false;
  // Binary mode keeps each line end a single \n on every platform.
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) return false;
  path_ = path;
  state_ = 1;
  const std::string line = cw::Cp932ToUtf8(firstLine);
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fputc('\n', file_);
  return true;
}

bool DxfLog::OpenIn(std::string_view fileName, std::string_view firstLine) {
  const std::filesystem::path folder = DefaultFolder();
  if (folder.empty()) {
    Close();
    return false;
  }
  return Open(folder / std::string(fileName), firstLine);
}

void DxfLog::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

void DxfLog::WriteLogLine(std::string_view text) {
  if (state_ == 0 || !file_) return;
  const std::string line = cw::Cp932ToUtf8(text);
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fputc('\n', file_);
  state_ = 10;
}

void DxfLog::WriteLogMessage(int n, long sourceLine) {
  // Counted before the check for an open file, so MessageCount also works for a read without a
  // log.
  if (n >= 0 && n < kDxfLogMessages) ++counts_[n];
  if (state_ == 0 || !file_) return;
  std::string line = std::to_string(sourceLine);
  line += "行目: ";
  line += DxfLogMessageUtf8(n);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), file_);
  state_ = 10;
}

int DxfLog::MessageCount(int n) const {
  return n >= 0 && n < kDxfLogMessages ? counts_[n] : 0;
}

}  // namespace tv
