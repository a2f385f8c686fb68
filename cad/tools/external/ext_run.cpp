// Running external transformation programs through their interpreters.
#include "cad/tools/external/ext_run.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include "cad/tools/external/ext_helpers.h"
#include "cad/tools/external/ext_transform.h"
#include "platform/cp932.h"

namespace tv::ext {

ExtInterpreterSettings& ProgramInterpreters() {
  static ExtInterpreterSettings s;
  return s;
}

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

int ExtRunProgramFile(const ExtInterpreterSettings& s, int kind, const std::string& program,
                      const std::vector<std::string>& args) {
  const std::vector<std::string> words = ExtInterpreterWords(s, kind);
  if (words.empty()) return kExtRunNoInterpreter;
  QStringList list;
  for (std::size_t i = 1; i < words.size(); ++i) list << QString::fromStdString(words[i]);
  list << QString::fromStdString(program);
  for (const std::string& a : args) list << QString::fromStdString(cw::Cp932ToUtf8(a));
  // The program finds the interchange files in its own folder.
  const QString before = QDir::currentPath();
  QDir::setCurrent(QFileInfo(QString::fromStdString(program)).absolutePath());
  int code = 0;
  const bool started = tv::ExtRunProcess(QString::fromStdString(words[0]), list, true, &code);
  QDir::setCurrent(before);
  return started ? kExtRunDone : kExtRunFailed;
}

}  // namespace tv::ext
