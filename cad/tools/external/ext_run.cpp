// Running external transformation programs through their interpreters.
#include "cad/tools/external/ext_run.h"

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "cad/tools/external/ext_helpers.h"
#include "cad/tools/external/ext_transform.h"
#include "platform/cp932.h"

namespace tv::ext {

// Starts a program file under the interpreter configured for its kind, waits for it and reports
// how it ended. ExtRunProgramFile splits the interpreter command here, starts the first word with
// the other words, the file and the arguments behind it, and waits under the caller's watch.
// Meanwhile KeepErrorOutput gathers the error output in a bounded buffer, from which
// ExtErrorOutputTail makes the lines to show. A wait ended by the watch leads to StopProgramGroup,
// which relies on the group that the child makes before the interpreter starts.
std::vector<std::string> ExtInterpreterWords(const ExtInterpreterSettings& s, int kind) {
  std::vector<std::string> words;
  if (kind < 0 || kind >= static_cast<int>(s.command.size())) return words;
  std::string cur;
  for (char c : s.command[static_cast<std::size_t>(kind)]) {
    if (c == ' ' || c == '\t') {
      if (!cur.empty()) words.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) words.push_back(cur);
  return words;
}

namespace {

// The error output kept of a run: its end, enough for the last lines.
constexpr std::size_t kErrorKeep = 16 * 1024;
constexpr std::size_t kErrorLineChars = 200;

void KeepErrorOutput(std::string* kept, const QByteArray& more) {
  kept->append(more.constData(), static_cast<std::size_t>(more.size()));
  if (kept->size() <= kErrorKeep) return;
  // Cut at a line end where there is one, so that no character is cut
  // in two.
  const std::size_t cut = kept->size() - kErrorKeep;
  // With 20000 bytes kept the cut is at 3616, and the rest of that line goes too, so less than 16
  // KiB may remain.
  const std::size_t nl = kept->find('\n', cut);
  kept->erase(0, nl == std::string::npos ? cut : nl + 1);
}

// Stops the program's process group: asked first, then forced; what it
// started and left behind goes with it.
void StopProgramGroup(QProcess& process) {
  const auto group = static_cast<pid_t>(process.processId());
  // An id of 0 means that nothing runs, and kill with 0 would signal the application's own group.
  if (group <= 0) return;
  ::kill(-group, SIGTERM);
  if (!process.waitForFinished(1000)) {
    ::kill(-group, SIGKILL);
    process.waitForFinished(3000);
    return;
  }
  ::kill(-group, SIGKILL);
}

}  // namespace

std::string ExtErrorOutputTail(std::string_view bytes, int maxLines) {
  const QByteArray raw(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QString text = QString::fromUtf8(raw);
  // A replacement character shows that the bytes were not UTF-8; the whole text is then converted
  // again, not single lines.
  if (text.contains(QChar::ReplacementCharacter))
    text = QString::fromStdString(cw::Cp932ToUtf8(std::string(bytes)));
  std::vector<QString> lines;
  for (QString line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
    line = line.trimmed();
    if (line.isEmpty()) continue;
    if (line.size() > static_cast<qsizetype>(kErrorLineChars))
      line = line.left(static_cast<qsizetype>(kErrorLineChars)) + QStringLiteral("…");
    lines.push_back(line);
  }
  // With 14 lines and maxLines 10 the tail starts at index 4.
  const std::size_t first =
      lines.size() > static_cast<std::size_t>(maxLines) ? lines.size() - maxLines : 0;
  QStringList tail;
  for (std::size_t i = first; i < lines.size(); ++i) tail << lines[i];
  return tail.join(QLatin1Char('\n')).toStdString();
}

ExtRunResult ExtRunProgramFile(const ExtInterpreterSettings& s, int kind,
                               const std::string& program, const std::vector<std::string>& args,
                               const ExtProcessWatch& watch) {
  ExtRunResult out;
  const std::vector<std::string> words = ExtInterpreterWords(s, kind);
  if (words.empty()) {
    out.status = kExtRunNoInterpreter;
    return out;
  }
  const QFileInfo file(QString::fromStdString(program));
  QStringList list;
  // "wine cmd /c" starts wine with "cmd" and "/c" before the file.
  for (std::size_t i = 1; i < words.size(); ++i) list << QString::fromStdString(words[i]);
  // Absolute, because the child runs in another folder and a relative path would be looked up
  // there.
  list << file.absoluteFilePath();
  for (const std::string& a : args) list << QString::fromStdString(cw::Cp932ToUtf8(a));
  QProcess process;
  // The program finds the interchange files in its own folder.
  process.setWorkingDirectory(file.absolutePath());
  process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
  // A group of its own: stopping the program reaches what it started.
  process.setChildProcessModifier([] { ::setpgid(0, 0); });
  std::string errors;
  QObject::connect(&process, &QProcess::readyReadStandardError, &process,
                   [&] { KeepErrorOutput(&errors, process.readAllStandardError()); });
  process.start(QString::fromStdString(words[0]), list);
  if (!process.waitForStarted(-1)) {
    out.status = kExtRunFailed;
    return out;
  }
  // A program that reads its standard input gets end of file instead of waiting for ever.
  process.closeWriteChannel();
  if (!ExtWaitForProcess(process, watch)) {
    StopProgramGroup(process);
    out.status = kExtRunCancelled;
    return out;
  }
  // Takes what arrived after the last signal was handled.
  KeepErrorOutput(&errors, process.readAllStandardError());
  out.status = kExtRunDone;
  // A crash has no usable exit code; -1 stands for it, and the caller words its message by the
  // sign.
  out.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  out.errorOutput = ExtErrorOutputTail(errors);
  return out;
}

}  // namespace tv::ext
