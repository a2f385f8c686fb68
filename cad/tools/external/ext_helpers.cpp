#include "cad/tools/external/ext_helpers.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cctype>
#include <memory>
#include <utility>
#include <vector>

#include "cad/tools/external/ext_web_hook.h"

namespace tv {

namespace {

constexpr const char* kLinkExtensions[kExtLinkTableSize] = {
    ".pt", ".jwk", ".jws", ".prm", ".op1", ".op2", ".op3", ".op4", ".tmc",
    ".htm", ".bat", ".vbs", ".js", ".pls", ".rb", ".zfx", ".exe", ".lnk"};

constexpr int kKindMacro = 9;
constexpr int kKindPage = 10;
constexpr int kKindShortcut = 18;

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The extension of the last path element ("" when none), as written.
std::string_view ExtensionOf(std::string_view fileName) {
  const auto dot = fileName.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return fileName.substr(dot);
}

// The last element of a path ('/' separated; '\\' too where it cannot be
// the second byte of a double-byte character).
std::string_view LastElement(std::string_view path) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
      ++i;  // a lead byte: its trail byte is no separator
      continue;
    }
    if (c == '/' || c == '\\') start = i + 1;
  }
  return path.substr(start);
}

int g_waiting = 0;

bool IsUserInput(QEvent::Type t) {
  switch (t) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
      return true;
    default:
      return false;
  }
}

// Whether an object is, or belongs to, the modal window on top (its
// widgets, its window handle, and objects they own such as its
// shortcuts).
bool InModalWindow(QObject* o) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal) return false;
  for (; o; o = o->parent()) {
    if (auto* w = qobject_cast<QWidget*>(o)) return w->window() == modal;
    if (auto* win = qobject_cast<QWindow*>(o)) return win == modal->windowHandle();
  }
  return false;
}

// Holds the input that reaches the program while it waits and hands it
// on, in order, once the wait is over.  With passModal the input of the
// modal window on top (the wait's own window) goes through.
class InputHold : public QObject {
 public:
  InputHold() { QCoreApplication::instance()->installEventFilter(this); }
  ~InputHold() override {
    QCoreApplication::instance()->removeEventFilter(this);
    for (auto& [to, e] : held_)
      if (to) QCoreApplication::postEvent(to, e.release());
  }
  bool passModal = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (!IsUserInput(e->type())) return false;
    if (passModal && InModalWindow(watched)) return false;
    held_.emplace_back(QPointer<QObject>(watched), std::unique_ptr<QEvent>(e->clone()));
    return true;
  }

 private:
  std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
};
}  // namespace

const char* ExtLinkExtension(int kind) {
  return kind >= 1 && kind <= kExtLinkTableSize ? kLinkExtensions[kind - 1] : nullptr;
}

bool ExtIsUrl(std::string_view text) {
  const std::string head = Lower(text.substr(0, 8));
  return head.starts_with("http://") || head.starts_with("https://") ||
         head.starts_with("ftp://");
}

int ExtLinkKind(std::string_view link, std::string* name, bool withExt) {
  if (ExtIsUrl(link)) {
    const auto slash = link.find('/');
    const std::string_view tail = link.substr(slash + 1);
    const std::string ext = Lower(ExtensionOf(LastElement(tail)));
    if (ext == ".zfx") {
      if (name) {
        // The text after the first '/'; the extension (lower case) only when asked.
        *name = std::string(tail.substr(0, tail.size() - ext.size()));
        if (withExt) *name += ext;
      }
      return kExtLinkWebScript;
    }
    if (name) *name = std::string(link);
    return kExtLinkUrl;
  }
  const std::string_view file = LastElement(link);
  const std::string_view ext = ExtensionOf(file);
  std::string lowerExt = Lower(ext);
  if (name) {
    *name = std::string(file.substr(0, file.size() - ext.size()));
    if (withExt) *name += lowerExt;
  }
  if (lowerExt.empty()) return kExtLinkUnknown;
  if (lowerExt == ".html") lowerExt = ".htm";
  for (int k = 1; k <= kExtLinkTableSize; ++k)
    if (lowerExt == kLinkExtensions[k - 1]) return k;
  return kExtLinkUnknown;
}

bool ExtRunProcess(const QString& program, const QStringList& args, bool wait, int* exitCode) {
  if (exitCode) *exitCode = -1;
  if (program.isEmpty()) return false;
  if (!wait) return QProcess::startDetached(program, args);
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start(program, args);
  if (!process.waitForStarted(-1)) return false;
  process.closeWriteChannel();
  ++g_waiting;
  InputHold hold;
  // Short slices: the program's own timers and sockets keep running while
  // the user's input stays queued for after the wait.
  while (process.state() != QProcess::NotRunning) {
    if (process.waitForFinished(15)) break;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 15);
  }
  --g_waiting;
  if (exitCode)
    *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return true;
}

bool ExtProcessWaiting() { return g_waiting > 0; }

bool ExtWaitForProcess(QProcess& process, const ExtProcessWatch& watch) {
  ++g_waiting;
  bool cancelled = false;
  {
    InputHold hold;
    QElapsedTimer clock;
    clock.start();
    // Quiet at first: a short program ends before anything shows.
    while (process.state() != QProcess::NotRunning) {
      if (watch.show && clock.elapsed() >= watch.quietMs) break;
      if (process.waitForFinished(15)) break;
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 15);
    }
    if (process.state() != QProcess::NotRunning) {
      // The program goes on: the watch shows it and offers to end the
      // wait; the event loop runs, the watch's window takes input.
      QEventLoop loop;
      QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
      std::function<void()> hide = watch.show([&cancelled, &loop] {
        cancelled = true;
        loop.quit();
      });
      hold.passModal = true;
      if (process.state() != QProcess::NotRunning && !cancelled) loop.exec();
      hold.passModal = false;
      if (hide) hide();
    }
  }
  --g_waiting;
  return !cancelled;
}

bool ExtRunAssociationTool(const QStringList& params, const QString& folder) {
  const QString dir = folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
  QString tool = QDir(dir).filePath(QStringLiteral("Sarneth"));
  const QFileInfo info(tool);
  if (!info.isFile() || !info.isExecutable()) {
    // The family's programs lie together; else the one on PATH.
    tool = QStandardPaths::findExecutable(QStringLiteral("Sarneth"));
    if (tool.isEmpty()) return false;
  }
  int code = -1;
  return ExtRunProcess(tool, params, true, &code) && code == 0;
}

bool ExtSafeUrl(const QString& url) {
  const QString scheme = QUrl(url).scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
         scheme == QLatin1String("ftp") || scheme == QLatin1String("mailto");
}

bool ExtShellOpen(const QString& target) {
  if (target.isEmpty()) return false;
  const QUrl url(target);
  // A scheme of one letter is a drive, not an address.
  if (url.scheme().size() > 1 && !QFileInfo::exists(target)) {
    if (!ExtSafeUrl(target)) return false;
    return QDesktopServices::openUrl(url);
  }
  return QDesktopServices::openUrl(QUrl::fromLocalFile(target));
}

unsigned ExtOpenByLink(const std::string& link, const std::string& recordName,
                       const ExtLinkHost& host) {
  std::string title;
  const int kind = ExtLinkKind(link, &title, false);
  unsigned command = 0;
  switch (kind) {
    case kExtLinkUrl:
      if (host.shellOpen) host.shellOpen(link);
      return 0;
    case kKindPage:
    case kKindShortcut:
      // A local page may carry scripts and a shortcut names any program:
      // neither opens unconfirmed.
      if (!host.confirmRun || !host.confirmRun(link)) return 0;
      if (host.shellOpen) host.shellOpen(link);
      return 0;
    case kExtLinkUnknown:
      if (host.openWithAssociation) host.openWithAssociation(link);
      return 0;
    case kExtLinkExecutable:
      // Nothing runs unconfirmed.
      if (!host.confirmRun || !host.confirmRun(link)) return 0;
      if (host.startProgram) host.startProgram(link);
      return 0;
    case 1:
    case 2:
    case 3:
      if (host.setPart) host.setPart(kind - 1, link, title);
      command = kExtCmdOpenPart;
      break;
    case 4:
      if (host.setParametric) host.setParametric(link);
      command = kExtCmdOpenParametric;
      break;
    case 5:
    case 6:
    case 7:
    case 8:
      if (host.setFitting) host.setFitting(link);
      command = kExtCmdFirstFitting + static_cast<unsigned>(kind - 5);
      break;
    case kKindMacro:
      if (host.runMacroFile) host.runMacroFile(link, recordName);
      return 0;
    case kExtLinkWebScript: {
      // Asked as for any other program, before anything is fetched.
      if (!host.confirmRun || !host.confirmRun(link)) return 0;
      std::string local;
      if (!host.downloadWebScript || !host.downloadWebScript(link, &local)) return 0;
      if (host.setExternalProgram) host.setExternalProgram(local, cw::ext::kDownloadedWebScriptName, 5);
      command = kExtCmdExternalProgram;
      break;
    }
    default:
      if (kind >= kExtLinkFirstProgram && kind <= kExtLinkLastProgram) {
        if (!host.confirmRun || !host.confirmRun(link)) return 0;
        std::string fileName;
        ExtLinkKind(link, &fileName, true);
        if (host.setExternalProgram)
          host.setExternalProgram(link, fileName, kind - kExtLinkFirstProgram);
        command = kExtCmdExternalProgram;
        break;
      }
      return 0;
  }
  if (host.macroRecording && host.macroRecording() && host.recordLinkStep)
    host.recordLinkStep(link, recordName);
  if (host.postCommand) host.postCommand(command);
  return command;
}

}  // namespace tv
