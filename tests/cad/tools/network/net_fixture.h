#pragma once
// Loopback servers the network tests start: each runs a Python fixture on
// 127.0.0.1 with a port the system chose and is stopped with the object.
#include <QByteArray>
#include <QApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace tv::net::test {

// The widget tests need a QApplication (offscreen under the tests'
// environment).
inline QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "test_tools_network";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app =
      QCoreApplication::instance() ? QCoreApplication::instance() : new QApplication(argc, argv);
  return *app;
}

class Fixture {
 public:
  // script: a file of this test folder; args follow it.  Waits until the
  // fixture printed its port.
  Fixture(const QString& script, const QStringList& args) {
    App();
    proc_.setProgram(QStringLiteral(CW_PYTHON));
    proc_.setArguments(QStringList{QString::fromUtf8(CW_TEST_SOURCE_DIR) + QStringLiteral("/") + script} + args);
    proc_.setProcessChannelMode(QProcess::SeparateChannels);
    proc_.start();
    if (!proc_.waitForStarted(5000)) return;
    while (!proc_.canReadLine() && proc_.waitForReadyRead(10000)) {
    }
    port_ = proc_.readLine().trimmed().toInt();
  }
  ~Fixture() {
    proc_.kill();
    proc_.waitForFinished(3000);
  }
  int Port() const { return port_; }
  QString StdErr() { return QString::fromLocal8Bit(proc_.readAllStandardError()); }

 private:
  QProcess proc_;
  int port_ = 0;
};

}  // namespace tv::net::test
