/*
 * Reads and writes DWG drawings by way of DXF, with an outside converter program doing the
 * translation. DetectDwgConverter puts the converter's kind and path into a DwgRoute, and
 * RegisterDwgType copies that route into the read and write functions of a "dwg" row, so later
 * changes to the route do not reach a registered type. A read converts into the temporary folder,
 * hands the DXF to the reader of the "dxf" row and deletes it; a write makes a DXF, converts it
 * and moves the result over the target. Kinds 3 and 4 take folders instead of files, so their DWG
 * passes through the backup folder.
 */
#include "cad/formats/dwg_route.h"

#include <system_error>
#include <unistd.h>

#include "cad/formats/doc_file_io.h"
#include "cad/formats/dxf/dxf_read.h"
#include "cad/formats/dxf/dxf_write.h"
#include "cad/formats/file_lock.h"
#include "cad/formats/file_types.h"
#include "cad/model/draw_doc.h"
#include "platform/error_report.h"

namespace tv {
namespace fs = std::filesystem;

namespace {

// The regular-file test is needed because access with X_OK also succeeds on a folder that may be
// searched.
bool IsProgram(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

fs::path BackupFolder(const DwgRoute& r) { return r.userFolder / "backup"; }

void RemoveQuietly(const fs::path& p) {
  std::error_code ec;
  fs::remove(p, ec);
}

// Moves from onto to, replacing it in one step; a move across file systems
// goes through a copy beside the target.
bool MoveOnto(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (!ec) return true;
  // The copy lies in the target's folder, so the second rename stays within one file system and
  // the target is not seen half written. On failure from is left for the caller to remove.
  fs::path beside = to;
  beside += ".dwgtmp";
  fs::copy_file(from, beside, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    RemoveQuietly(beside);
    return false;
  }
  fs::rename(beside, to, ec);
  if (ec) {
    RemoveQuietly(beside);
    return false;
  }
  RemoveQuietly(from);
  return true;
}

}  // namespace

std::vector<std::string> DwgConverterNames(int kind) {
  switch (kind) {
    case 1:
      return {"wexlar"};
    case 2:
      return {"WexlarCon"};
    case 3:
      return {"EveryDWG"};
    case 4:
      return {"ODAFileConverter", "TeighaFileConverter"};
    default:
      return {};
  }
}

void DetectDwgConverter(const fs::path& folder, const std::string& pathVariable, DwgRoute* route) {
  route->kind = 0;
  route->program.clear();
  std::vector<fs::path> folders;
  if (!folder.empty()) {
    folders.push_back(folder);
  } else {
    std::size_t start = 0;
    // The bound takes in start == size, which a trailing ':' produces; the part is then empty and
    // skipped. "/a::/b" gives /a and /b.
    while (start <= pathVariable.size()) {
      const std::size_t end = pathVariable.find(':', start);
      const std::string part =
          pathVariable.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (!part.empty()) folders.emplace_back(part);
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  // The kind is the outer loop, so a kind 4 program in the last folder wins over a kind 3 program
  // in the first.
  for (int kind = 4; kind >= 1; --kind) {
    for (const fs::path& f : folders) {
      // A copied Windows folder keeps the ".exe" names.
      for (const std::string& name : DwgConverterNames(kind)) {
        for (const std::string& file : {name, name + ".exe"}) {
          if (IsProgram(f / file)) {
            route->kind = kind;
            route->program = f / file;
            return;
          }
        }
      }
    }
  }
}

std::vector<std::string> DwgVersionLabels(int kind) {
  switch (kind) {
    case 2:
      return {"2000/2002", "R14", "R13", "R12", "GX-5", "GX-Ⅲ"};
    case 3:
      return {"2007", "2004", "2000", "R14", "R13", "R12", "R10", "R9"};
    case 4:
      return {"2010", "2007", "2004", "2000", "R14", "R13", "R12"};
    default:
      return {};
  }
}

int DwgVersionCode(int kind, int index) {
  static const std::vector<int> k2 = {15, 14, 13, 12, 11, 9};
  static const std::vector<int> k3 = {2007, 2004, 2000, 14, 13, 12, 10, 9};
  static const std::vector<int> k4 = {2010, 2007, 2004, 2000, 14, 13, 12};
  // The tables run parallel to DwgVersionLabels, so both must change together: kind 2, index 0 is
  // "2000/2002" and 15. An index out of range gives the first entry; kind 1 has no table and gets
  // 0, which its arguments do not use.
  const std::vector<int>* codes = kind == 2 ? &k2 : kind == 3 ? &k3 : kind == 4 ? &k4 : nullptr;
  if (!codes || codes->empty()) return 0;
  if (index < 0 || index >= static_cast<int>(codes->size())) index = 0;
  return (*codes)[static_cast<std::size_t>(index)];
}

// For kinds 1 and 2 source is a bare file name, which resolves because ConvertDwgToDxf runs the
// program in the DWG file's own folder.
std::vector<std::string> DwgImportArgs(const DwgRoute& r, const std::string& source,
                                       const fs::path& expectedDxf) {
  switch (r.kind) {
    case 1:
      return {source, "DXF", r.tempFolder.string()};
    case 2:
      return {source, expectedDxf.string(), "-acad14", "-dxf"};
    case 3:
    case 4:
      return {BackupFolder(r).string(), r.tempFolder.string(), "ACAD14", "DXF", "0", "0"};
    default:
      return {};
  }
}

std::vector<std::string> DwgExportArgs(const DwgRoute& r) {
  const std::string code = std::to_string(DwgVersionCode(r.kind, r.versionIndex));
  switch (r.kind) {
    case 1:
      return {"temp.dxf", "DWG"};
    case 2:
      return {"temp.dxf", "-acad" + code, "-dwg"};
    case 3:
    case 4:
      return {r.tempFolder.string(), BackupFolder(r).string(), "ACAD" + code, "DWG", "0", "0"};
    default:
      return {};
  }
}

fs::path ConvertDwgToDxf(const DwgRoute& r, const fs::path& dwg) {
  if (r.kind == 0 || !r.run) return {};
  const fs::path folder = dwg.parent_path().empty() ? fs::path(".") : dwg.parent_path();
  const std::string source = dwg.filename().string();
  // Appending to the stem keeps inner dots: "a.b.dwg" is expected as "a.b.dxf".
  fs::path expected = r.tempFolder / dwg.stem();
  expected += ".dxf";
  // A DXF left from an earlier run would pass for this one's result, since the exit code is
  // ignored and the file's presence decides.
  RemoveQuietly(expected);
  fs::path copy;
  if (r.kind >= 3) {
    std::error_code ec;
    fs::create_directories(BackupFolder(r), ec);
    copy = BackupFolder(r) / source;
    fs::copy_file(dwg, copy, fs::copy_options::overwrite_existing, ec);
    if (ec) return {};
  }
  r.run(r.program, DwgImportArgs(r, source, expected), folder);
  if (!copy.empty()) RemoveQuietly(copy);
  std::error_code ec;
  if (!fs::is_regular_file(expected, ec)) return {};
  return expected;
}

bool ConvertDxfToDwg(const DwgRoute& r, const fs::path& target,
                     const std::function<bool(const fs::path&)>& writeDxf,
                     const fs::path& heldByUs) {
  if (r.kind == 0 || !r.run || !writeDxf) return false;
  std::error_code same;
  // A lock held elsewhere refuses the save unless target is the very file this program holds;
  // equivalent compares the files, not the spelling of their paths.
  if (DocFileLock::IsLockedElsewhere(target) &&
      !(!heldByUs.empty() && fs::equivalent(heldByUs, target, same)))
    return false;
  const fs::path temp = r.tempFolder / (r.kind >= 3 ? "temp.dwg" : "temp.dxf");
  const fs::path result = (r.kind >= 3 ? BackupFolder(r) : r.tempFolder) / "temp.dwg";
  std::error_code ec;
  if (r.kind >= 3) fs::create_directories(BackupFolder(r), ec);
  RemoveQuietly(result);
  if (!writeDxf(temp)) {
    RemoveQuietly(temp);
    return false;
  }
  r.run(r.program, DwgExportArgs(r), r.tempFolder);
  RemoveQuietly(temp);
  if (!fs::is_regular_file(result, ec)) return false;
  if (!MoveOnto(result, target)) {
    RemoveQuietly(result);
    return false;
  }
  return true;
}

void RegisterDwgType(FileTypeRegistry& types, const DwgRoute& route) {
  const FileTypeEntry* dxf = types.Find("dxf");
  if (route.kind == 0 || !dxf || !dxf->read || !dxf->write) return;
  FileTypeEntry e;
  e.type = "dwg";
  e.extensions = {"dwg"};
  e.label = "DWG (*.dwg)";
  // The reader is copied out of the row, so the function below does not depend on the dxf pointer
  // once Register has changed the registry.
  const FileReadFn readDxf = dxf->read;
  e.read = [route, readDxf](CDrawDoc& doc, const fs::path& path, DocFileApp& app) {
    const fs::path dxfPath = ConvertDwgToDxf(route, path);
    if (dxfPath.empty()) {
      cw::ReportError(OpenFailedText(), path.string(), cw::ReportIcon::Exclamation);
      return false;
    }
    // The DXF reader takes the drawing for the DWG file while it reads.
    struct SourceScope {
      DocFileApp& app;
      // Clearing in the destructor covers a reader that throws as well as a normal return.
      ~SourceScope() { app.convertedFrom.clear(); }
    } scope{app};
    app.convertedFrom = path;
    const bool ok = readDxf(doc, dxfPath, app);
    RemoveQuietly(dxfPath);
    if (ok) {
      // The drawing is the DWG file, not the converter's temporary DXF,
      // whichever reader the DXF row has.
      doc.m_File.fileName = path.filename().string();
      doc.m_File.fileType = "dwg";
      doc.SetPathAndTitle(path.string(), false);
    }
    return ok;
  };
  // The converter reads text DXF: the DXF settings' binary choice does not
  // apply to the intermediate file.
  e.write = [route](CDrawDoc& doc, const fs::path& path, DocFileApp& app) {
    if (ConvertDxfToDwg(
            route, path, [&](const fs::path& dxfPath) { return WriteDxfForDwg(doc, dxfPath, app); },
            app.lock.Held() ? app.lock.Path() : fs::path()))
      return true;
    cw::ReportError(SaveFailedText(), path.string(), cw::ReportIcon::Exclamation);
    return false;
  };
  types.Register(std::move(e));
}

}  // namespace tv
