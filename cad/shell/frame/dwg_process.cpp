/*
 * Runs a converter program as a child process and fills in the DWG route that uses it. Detection
 * writes to the route first, then come the scratch folder and the run function, and the type is
 * registered last, when those fields are set.
 */
#include "cad/shell/frame/dwg_process.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdlib>

#include "cad/formats/dwg_route.h"
#include "cad/formats/file_types.h"

namespace tv {

int RunProcessAndWait(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::filesystem::path& workDir) {
  QStringList list;
  for (const std::string& a : args) list << QString::fromStdString(a);
  QProcess p;
  p.setProgram(QString::fromStdString(program.string()));
  p.setArguments(list);
  if (!workDir.empty()) p.setWorkingDirectory(QString::fromStdString(workDir.string()));
  p.start();
  if (!p.waitForStarted()) return -1;
  // A converter may take long on a large drawing; it is waited for.
  if (!p.waitForFinished(-1)) return -1;
  // A crash has no usable exit code, so it gives -1 like a failed start; a normal exit with 3
  // returns 3.
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

void SetUpDwgRoute(const std::string& folder, DwgRoute& r) {
  const char* path = std::getenv("PATH");
  DetectDwgConverter(folder, path ? path : "", &r);
  std::error_code ec;
  r.tempFolder = std::filesystem::temp_directory_path(ec) / "tevara7-dwg";
  std::filesystem::create_directories(r.tempFolder, ec);
  r.userFolder = r.tempFolder;
  r.run = RunProcessAndWait;
  RegisterDwgType(FileTypes(), r);
}

}  // namespace tv
