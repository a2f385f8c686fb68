/*
 * Turns the calls of DrawDocConnection into blocking D-Bus calls on a child process. Connect has
 * to succeed first; without an interface object the calls return false or 0 at once. The first
 * failure marks the connection broken and keeps its text, after which document calls no longer
 * touch the bus and only Quit and Release still act on the program. ProbeDrawProgramVersion runs
 * through such a connection from start to end to read one number.
 */
#include "browser/app/doc_driver_dbus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QThread>

namespace lm {
namespace {

const char* const kService = "Tevara.Document";
const char* const kPath = "/Tevara/Document";
const char* const kInterface = "Tevara.Document";

}  // namespace

// Two minutes. Connect copies the value into the interface, so a change affects later connections
// only.
int CDrawDocDriver::callTimeoutMs = 120000;

CDrawDocDriver::CDrawDocDriver() = default;

// Runs before child_ is destroyed; QProcess's own destructor would kill a running program without
// asking it to quit.
CDrawDocDriver::~CDrawDocDriver() { Release(); }

// Returns false so that callers can fail in one statement. A later error does not replace the
// first text.
bool CDrawDocDriver::Fail(const QString& what) {
  broken_ = true;
  if (error_.empty()) error_ = what.toStdString();
  return false;
}

// startTimeoutMs is spent twice, once on the process start and again on the wait for the name, so
// the default of 20000 can take about 40 seconds.
bool CDrawDocDriver::Connect(const QString& program, int startTimeoutMs) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return Fail(QStringLiteral("セッション バスに接続できません。"));
  if (program.isEmpty()) return Fail(QStringLiteral("Tevara7 が見つかりません。"));
  child_.setProgram(program);
  child_.setArguments({QStringLiteral("-Automation")});
  child_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child_.start();
  if (!child_.waitForStarted(startTimeoutMs)) return Fail(child_.errorString());
  const qint64 pid = child_.processId();
  QDBusConnectionInterface* names = bus.interface();
  QElapsedTimer timer;
  timer.start();
  while (true) {
    const QDBusReply<bool> has = names->isServiceRegistered(QString::fromLatin1(kService));
    // An invalid reply counts as "not registered yet", and the polling goes on.
    if (has.isValid() && has.value()) {
      const QDBusReply<uint> owner = names->servicePid(QString::fromLatin1(kService));
      // Another program's object is never driven.
      if (!owner.isValid() || static_cast<qint64>(owner.value()) != pid)
        return Fail(QStringLiteral("Tevara.Document は別のプログラムが使用しています。"));
      break;
    }
    // The short waitForFinished at the end of the loop updates this state without an event loop,
    // so a program that ends early is noticed in the next round, not at the timeout.
    if (child_.state() == QProcess::NotRunning) return Fail(QStringLiteral("Tevara7 が終了しました。"));
    if (timer.elapsed() > startTimeoutMs) return Fail(QStringLiteral("Tevara7 が応答しません。"));
    // The program takes its name some tens of milliseconds after its
    // start, and waits for the first call from then on: asking every 2 ms
    // keeps that wait short (each conversion of a batch pays it), at the
    // price of a small question to the bus each time.
    child_.waitForFinished(2);
  }
  iface_ = std::make_unique<QDBusInterface>(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                            QString::fromLatin1(kInterface), bus);
  iface_->setTimeout(callTimeoutMs);
  if (!iface_->isValid()) return Fail(iface_->lastError().message());
  return true;
}

// Quits step by step: the Quit call may take 10 s, the wait for the end another 10, terminate 3
// and kill 3, so about 26 s at worst. A second call finds no running child and returns. The broken
// and quit flags stay set, so an object serves one connection.
void CDrawDocDriver::Release() {
  if (child_.state() == QProcess::NotRunning) {
    iface_.reset();
    return;
  }
  // Remembered here because the interface is dropped before the decision below needs it.
  const bool bound = iface_ != nullptr;
  if (bound && !quitSent_) Quit();
  iface_.reset();
  // A program that never served us is ended at once.
  if (!bound || !child_.waitForFinished(10000)) {
    child_.terminate();
    if (!child_.waitForFinished(3000)) {
      child_.kill();
      child_.waitForFinished(3000);
    }
  }
}

// Leaves the calling function with false or 0 when there is no usable connection or the call
// fails, else declares m for the lines after it. The "return {}" does not fit a void function,
// which is why SetAuthor and SetOrganization write the steps out.
#define CW_CALL(...)                                                      \
  if (!iface_ || broken_) return {};                                      \
  QDBusMessage m = iface_->call(__VA_ARGS__);                             \
  if (m.type() == QDBusMessage::ErrorMessage) {                           \
    Fail(m.errorMessage().isEmpty() ? m.errorName() : m.errorMessage()); \
    return {};                                                            \
  }

bool CDrawDocDriver::Init() {
  CW_CALL(QStringLiteral("Init"));
  return !m.arguments().isEmpty() && m.arguments().front().toBool();
}

int CDrawDocDriver::GetVersion() {
  CW_CALL(QStringLiteral("GetVersion"));
  return m.arguments().isEmpty() ? 0 : m.arguments().front().toInt();
}

// The reply holds the success flag and then a text. Without a second value, or when the call
// itself fails, *message stays as it was; the failure is then found in Error().
bool CDrawDocDriver::Open(const std::string& path, std::string* message) {
  CW_CALL(QStringLiteral("OpenChecked"), QString::fromStdString(path));
  const auto args = m.arguments();
  if (message && args.size() > 1) *message = args[1].toString().toStdString();
  return !args.isEmpty() && args.front().toBool();
}

bool CDrawDocDriver::SaveAs(const std::string& path, std::string* message) {
  CW_CALL(QStringLiteral("SaveAsChecked"), QString::fromStdString(path));
  const auto args = m.arguments();
  if (message && args.size() > 1) *message = args[1].toString().toStdString();
  return !args.isEmpty() && args.front().toBool();
}

bool CDrawDocDriver::TextReplace(const std::string& listPath) {
  CW_CALL(QStringLiteral("TextReplace"), QString::fromStdString(listPath));
  return !m.arguments().isEmpty() && m.arguments().front().toBool();
}

void CDrawDocDriver::SetAuthor(const std::string& name) {
  if (!iface_ || broken_) return;
  QDBusMessage m = iface_->call(QStringLiteral("SetAuthor"), QString::fromStdString(name));
  if (m.type() == QDBusMessage::ErrorMessage) Fail(m.errorMessage());
}

void CDrawDocDriver::SetOrganization(const std::string& name) {
  if (!iface_ || broken_) return;
  QDBusMessage m = iface_->call(QStringLiteral("SetOrganization"), QString::fromStdString(name));
  if (m.type() == QDBusMessage::ErrorMessage) Fail(m.errorMessage());
}

void CDrawDocDriver::Quit() {
  if (!iface_ || quitSent_) return;
  // Set before the call, so a Quit that times out is not sent again. A broken connection does not
  // stop it, as the program may still be running.
  quitSent_ = true;
  // The program may leave before it answers.
  iface_->setTimeout(10000);
  iface_->call(QStringLiteral("Quit"));
}

#undef CW_CALL

// A failed start or bus call gives 0. Init answering false does not: the version is still asked
// for. When Connect fails, the destructor ends the child.
int ProbeDrawProgramVersion(const QString& program) {
  CDrawDocDriver d;
  if (!d.Connect(program)) return 0;
  d.Init();
  const int v = d.GetVersion();
  d.Release();
  return d.Broken() ? 0 : v;
}

}  // namespace lm
