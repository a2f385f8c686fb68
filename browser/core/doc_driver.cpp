/*
 * Runs batches over a list of drawing files: text replacement and conversion through a
 * DrawDocConnection, or conversion by an external program. Each batch loop reports progress, works
 * out the target, asks about overwriting where needed, does the work and collects the outcome in a
 * BatchResult. A failure of one file goes into skipped and the loop moves on, while a broken
 * connection or a cancel ends the batch. The overwrite answer is carried from file to file in the
 * ask flag of the running loop. The remaining functions prepare input for these runs: replace-list
 * lines, converter detection and arguments, and target extensions.
 */
#include "browser/core/doc_driver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <strings.h>

#include "platform/cp932.h"

namespace lm {
namespace {

bool Exists(const std::string& p) {
  struct stat st {};
  return stat(p.c_str(), &st) == 0;
}

bool IsProgramFile(const std::string& p) {
  struct stat st {};
  return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(p.c_str(), X_OK) == 0;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Asks before replacing an existing target; false when the file is to be
// skipped, and sets stop on "キャンセル".
bool MayWrite(const std::string& target, bool& ask, const BatchUi& ui, bool& stop) {
  // Without a question to ask, the target may be written: this covers a new file, an earlier "yes
  // to all" and a caller that gave no askOverwrite.
  if (!ask || !Exists(target) || !ui.askOverwrite) return true;
  switch (ui.askOverwrite(target)) {
    case OverwriteAnswer::Yes: return true;
    // ask belongs to the calling loop, so clearing it silences the question for the rest of the
    // batch.
    case OverwriteAnswer::YesToAll: ask = false; return true;
    case OverwriteAnswer::No: return false;
    case OverwriteAnswer::Cancel: stop = true; return false;
  }
  return false;
}

bool Cancelled(const BatchUi& ui) { return ui.cancelled && ui.cancelled(); }

enum class TargetStep { kGo, kSkip, kStop };

// The steps before one file of a conversion: the progress line, the
// overwrite question, the skip of an up-to-date target (by date) and the
// cancel check.  *target is the file to write.
TargetStep PrepareTarget(const std::string& source, const ConvertJob& job, const BatchUi& ui, int n,
                         bool& ask, std::string* target) {
  // The target is formed by plain concatenation, so job.targetFolder needs its final '/' and
  // job.targetExt its dot.
  const PathParts parts = SplitPath(source);
  *target = job.targetFolder + parts.name + job.targetExt;
  if (ui.progress) ui.progress(parts.name + parts.ext, parts.name + job.targetExt, n);
  bool stop = false;
  if (!MayWrite(*target, ask, ui, stop)) return stop ? TargetStep::kStop : TargetStep::kSkip;
  if (job.byDate) {
    struct stat s {}, t {};
    // Equal times count as up to date. If either stat fails, for example because the target does
    // not exist yet, the file is converted.
    if (stat(target->c_str(), &t) == 0 && stat(source.c_str(), &s) == 0 && s.st_mtime <= t.st_mtime)
      return TargetStep::kSkip;
  }
  return Cancelled(ui) ? TargetStep::kStop : TargetStep::kGo;
}

}  // namespace

// Gives "search"=replacement in CP932. A search text containing '"' is enclosed in '%' instead, so
// a"b becomes %a"b%=new; with both marks in it no delimiter is left and nullopt is returned. Line
// breaks are refused because an entry is one line.
std::optional<std::string> ReplaceListLine(const std::string& search, const std::string& replacement) {
  if (search.empty()) return std::nullopt;
  for (const std::string* s : {&search, &replacement})
    if (s->find_first_of("\r\n") != std::string::npos) return std::nullopt;
  const bool quote = search.find('"') != std::string::npos;
  if (quote && search.find('%') != std::string::npos) return std::nullopt;
  const char mark = quote ? '%' : '"';
  return cw::Utf8ToCp932(std::string(1, mark) + search + mark + "=" + replacement) + "\r\n";
}

bool IsListFileValid(const std::string& path) {
  // Also keeps size() - 4 below from wrapping around. A bare "a.txt" has 5 characters and is
  // refused; "/a.txt" passes.
  if (path.size() <= 5) return false;
  if (strcasecmp(path.c_str() + path.size() - 4, ".txt") != 0) return false;
  return Exists(path);
}

// folder + name + ext always gives path back. "/a/b.tar.gz" splits into "/a/", "b.tar" and ".gz";
// a leading dot starts no extension, so ".profile" is all name.
PathParts SplitPath(const std::string& path) {
  PathParts p;
  const auto slash = path.rfind('/');
  p.folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto dot = file.rfind('.');
  if (dot == std::string::npos || dot == 0) {
    p.name = file;
  } else {
    p.name = file.substr(0, dot);
    p.ext = file.substr(dot);
  }
  return p;
}

BatchResult RunTextReplace(DrawDocConnection& c, const std::vector<std::string>& paths,
                           const std::string& targetFolder, const std::string& listFile, bool saveUnchanged,
                           const BatchUi& ui) {
  BatchResult r;
  bool ask = true;
  int n = 1;
  for (const std::string& source : paths) {
    const PathParts parts = SplitPath(source);
    const std::string target = targetFolder + parts.name + parts.ext;
    if (ui.progress) ui.progress(parts.name + parts.ext, parts.name + parts.ext, n);
    if (Cancelled(ui)) {
      r.stopped = true;
      break;
    }
    std::string message;
    if (!c.Open(source, &message)) {
      // A broken connection would fail for the following files too, so the loop ends here and the
      // error is fetched once after it.
      if (c.Broken()) break;
      r.skipped.push_back(source + ": " + message);
      continue;
    }
    // Open succeeded, so a message here is a warning: the file is still processed, but listed as
    // incomplete.
    if (!message.empty()) r.incomplete.push_back(source + ": " + message);
    const bool replaced = c.TextReplace(listFile);
    if (c.Broken()) break;
    // An unchanged document is saved only as a copy to another path, and only when saveUnchanged
    // asks for it. Testing this before MayWrite spares the user a question about a file that would
    // not be written.
    if (!replaced && !(target != source && saveUnchanged)) continue;
    bool stop = false;
    if (!MayWrite(target, ask, ui, stop)) {
      if (stop) {
        r.stopped = true;
        break;
      }
      continue;
    }
    if (!c.SaveAs(target, &message)) {
      if (c.Broken()) break;
      r.skipped.push_back(target + ": " + message);
      continue;
    }
    if (ui.progress) ui.progress(source, target, n);
    // Advances on success only, so skipped files do not move the progress number.
    ++n;
    ++r.written;
  }
  if (c.Broken()) r.error = c.Error();
  return r;
}

BatchResult RunConvertAutomation(DrawDocConnection& c, const std::vector<std::string>& paths, const ConvertJob& job,
                                 const BatchUi& ui) {
  BatchResult r;
  // In date mode older targets are replaced without a question, since PrepareTarget already skips
  // those that are up to date.
  bool ask = !job.byDate;
  int n = 1;
  for (const std::string& source : paths) {
    std::string target;
    const TargetStep step = PrepareTarget(source, job, ui, n, ask, &target);
    if (step == TargetStep::kStop) {
      r.stopped = true;
      break;
    }
    if (step == TargetStep::kSkip) continue;
    std::string message;
    if (!c.Open(source, &message)) {
      if (c.Broken()) break;
      r.skipped.push_back(source + ": " + message);
      continue;
    }
    if (!message.empty()) r.incomplete.push_back(source + ": " + message);
    if (job.version >= 600) {
      if (job.useSxfAuthor) {
        c.SetAuthor(job.sxfAuthor);
        c.SetOrganization(job.sxfOrganization);
      } else {
        c.SetAuthor(job.author);
      }
    }
    if (!c.SaveAs(target, &message)) {
      if (c.Broken()) break;
      r.skipped.push_back(target + ": " + message);
      continue;
    }
    if (ui.progress) ui.progress(source, target, n);
    ++n;
    ++r.written;
  }
  if (c.Broken()) r.error = c.Error();
  return r;
}

int DetectConverter(const std::string& folder, std::string* program) {
  if (folder.empty()) return 0;
  std::string f = folder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  f += '/';
  // Order is priority: with both programs in the folder, kind 2 wins. For each, the plain name is
  // tried before ".exe".
  const struct {
    int kind;
    const char* name;
  } kNames[] = {{2, "WexlarCon"}, {1, "wexlar"}};
  for (const auto& k : kNames)
    for (const std::string& file : {std::string(k.name), std::string(k.name) + ".exe"})
      if (IsProgramFile(f + file)) {
        if (program) *program = f + file;
        return k.kind;
      }
  return 0;
}

std::vector<std::string> ConverterArgs(int kind, const std::string& source, const std::string& target,
                                       bool toDwg, const std::string& targetFolder, const std::string& curFolder) {
  if (kind == 1) {
    std::vector<std::string> a = {source, toDwg ? "DWG" : "DXF"};
    // Kind 1 gets no target name, only a folder, and that only when it differs from curFolder. The
    // texts are compared before slashes are stripped, so both need the same form.
    if (targetFolder != curFolder) {
      std::string t = targetFolder;
      while (t.size() > 1 && t.back() == '/') t.pop_back();
      a.push_back(t);
    }
    return a;
  }
  return {source, target, toDwg ? "-dwg" : "-dxf"};
}

// An empty result means that the caller should use the original: the header already names a code
// page, or the copy could not be made. Otherwise the caller owns the copy and deletes it.
// tempFolder must not be the source's folder, as the copy has the same base name.
std::string PatchDwgCodePage(const std::string& dxf, const std::string& tempFolder) {
  std::ifstream in(dxf, std::ios::binary);
  if (!in) return {};
  std::vector<std::string> lines;
  std::string line;
  bool inHeader = true;
  while (std::getline(in, line)) {
    std::string bare = line;
    if (!bare.empty() && bare.back() == '\r') bare.pop_back();
    if (inHeader) {
      if (bare == "$DWGCODEPAGE") return {};
      // The variable counts only in the header, so the search ends with the first section; later
      // lines are just collected.
      if (bare == "ENDSEC") inHeader = false;
    }
    lines.push_back(bare);
  }
  std::string folder = tempFolder;
  if (folder.empty() || folder.back() != '/') folder += '/';
  const std::string copy = folder + SplitPath(dxf).name + ".dxf";
  std::ofstream out(copy, std::ios::binary | std::ios::trunc);
  if (!out) return {};
  bool inserted = false;
  for (const std::string& l : lines) {
    out << l << "\r\n";
    // The entry goes directly after the section name, once. In DXF, group code 9 introduces a
    // header variable and the next pair holds its value.
    if (!inserted && l == "HEADER") {
      out << "  9\r\n$DWGCODEPAGE\r\n  3\r\ndos932\r\n";
      inserted = true;
    }
  }
  // Flushing first brings late write errors, such as a full disk, into the check below, so that no
  // partial copy is handed on.
  out.flush();
  if (!out) {
    out.close();
    unlink(copy.c_str());
    return {};
  }
  return copy;
}

BatchResult RunConvertConverter(const std::vector<std::string>& paths, const ConvertJob& job, int kind,
                                const std::string& program, const std::string& curFolder,
                                const std::string& tempFolder, const ProgramRunner& run, const BatchUi& ui) {
  BatchResult r;
  bool ask = !job.byDate;
  int n = 1;
  const bool toDwg = Lower(job.targetExt) == ".dwg";
  for (const std::string& source : paths) {
    std::string target;
    const TargetStep step = PrepareTarget(source, job, ui, n, ask, &target);
    if (step == TargetStep::kStop) {
      r.stopped = true;
      break;
    }
    if (step == TargetStep::kSkip) continue;
    // The converter reads a patched copy under the source's name, so its
    // output names stay those of the source.
    std::string input = source;
    std::string patched;
    if (toDwg) {
      patched = PatchDwgCodePage(source, tempFolder);
      if (!patched.empty()) input = patched;
    }
    std::string inputTarget = target;
    // For kind 1 a patched copy makes the temporary folder the current one. With source and target
    // both in /a/ and the copy in /tmp/, the folders now differ and "/a" is passed; with the
    // original curFolder it would be left out.
    const int code = run(program, ConverterArgs(kind, input, inputTarget, toDwg, job.targetFolder,
                                                kind == 1 && !patched.empty() ? SplitPath(input).folder : curFolder));
    // Done before the exit code is looked at, so the copy is also removed after a failed run.
    if (!patched.empty()) unlink(patched.c_str());
    if (code != 0) {
      r.skipped.push_back(source + ": " + (code < 0 ? std::string("not started") : "exit " + std::to_string(code)));
      continue;
    }
    if (ui.progress) ui.progress(source, target, n);
    ++n;
    ++r.written;
  }
  return r;
}

// Results are upper case without the dot, and the source's own type is left out. DWG is offered
// for a DXF source only when a converter was detected.
std::vector<std::string> TargetExtensions(const std::string& sourceExt, int converterKind) {
  const std::string src = Lower(sourceExt);
  if (src == ".dwg") return {"DXF"};
  static const char* const kTargets[] = {".tvd", ".sfc", ".p21", ".dxf", ".jwc", ".pdf", ".nvd", ".emf", ".svg", ".htm"};
  std::vector<std::string> out;
  for (const char* t : kTargets) {
    if (src == t) continue;
    std::string u = std::string(t).substr(1);
    for (char& ch : u) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    out.push_back(u);
  }
  if (converterKind != 0 && src == ".dxf") out.push_back("DWG");
  return out;
}

// The match is exact and case-sensitive: "P21" gives 1, "p21" gives -1.
int AuthorIndex(const std::string& choice) {
  static const char* const kAuthors[] = {"SFC", "P21", "TVD", "NVD", "PDF", "DWF"};
  for (int i = 0; i < 6; ++i)
    if (choice == kAuthors[i]) return i;
  return -1;
}

}  // namespace lm
