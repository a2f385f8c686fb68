#pragma once
// CSV table of a folder's files (optionally of its whole tree, or one
// table per folder): up to 17 chosen columns of names, paths, size, date,
// time, attributes, version and document information.  Fields are quoted
// as RFC 4180 asks (inner quotes doubled), sizes are 64-bit, line breaks in
// a description become "･･" so that every row stays on one line.  Rows end
// in CR LF; texts are UTF-8.  Files are replaced atomically.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "browser/core/find_files.h"

namespace lm {

struct ViewerSettings;

struct CsvColumn {
  const char* listText;  // text in the dialog's lists ("[1] 連番")
  const char* title;     // title in the first line
  bool quoted;
};
// Columns 1..17 at index 0..16.
extern const CsvColumn kCsvColumns[17];

// The chosen columns from the stored 72 bytes (18 little-endian ints ended
// by 0): numbers outside 1..17 and repeats are dropped, at most 17 read.
std::vector<int> CsvColumnsFromBytes(const std::array<unsigned char, 72>& bytes);
std::array<unsigned char, 72> CsvColumnsToBytes(const std::vector<int>& columns);

// A per-folder file name the export may write: no '/', not "." or "..",
// no NUL, not empty.
bool IsValidCsvName(const std::string& name);

// What a row says of one file.
struct CsvFileFacts {
  std::string folder;  // with the final '/'
  std::string name;    // name and extension
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // seconds since the epoch
  bool readOnly = false;
  bool hidden = false;
  FindInfo info;
};

// One field as written: quoted columns enclosed in '"' with inner quotes
// doubled.
std::string CsvField(int column, const CsvFileFacts& f, int serial, bool year4);
// The title line and a row, each ending in "\r\n".
std::string CsvTitleLine(const std::vector<int>& columns);
std::string CsvRow(const std::vector<int>& columns, const CsvFileFacts& f, int& serial, bool year4);

struct CsvExportOptions {
  std::vector<int> columns;
  bool title = true;
  bool year4 = false;
  int mode = 0;  // 0 the folder, 1 the tree into one file, 2 one file per folder
  std::string perFolderName = "Lumeno.csv";
  bool showHidden = false;
  // Whether a file name is listed (the type filter); null lists all.
  std::function<bool(const std::string& name)> accept;
  // Called before each directory entry; true stops the export.
  WalkPump pump;
};

// The type filter of the settings as an accept function: a single type
// row, all files, or the user's own selection (IsExtensionChosen).
std::function<bool(const std::string& name)> CsvFilterOf(const ViewerSettings& s);
// Whether a lower-case extension without dot is in the user's selection.
bool IsExtensionChosen(const ViewerSettings& s, const std::string& extLower);

// Modes 0 and 1: the table of folder into output.  false with a message
// when the file cannot be written (nothing is replaced then).
bool ExportCsv(const std::string& folder, const std::string& output, const CsvExportOptions& o,
               std::string* error);
// Mode 2: a file named perFolderName in every folder of the tree that
// lists at least one file.  Returns the number of files written.
int ExportCsvPerFolder(const std::string& folder, const CsvExportOptions& o);

}  // namespace lm
