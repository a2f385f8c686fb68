#pragma once
// CDrawDocDriver: one connection to an invisible Tevara7 over the session
// bus.  Connect starts the program with "-Automation" as a child process,
// waits for the name "Tevara.Document" and accepts it only when the child
// owns it; every call waits at most callTimeoutMs; Release asks the
// program to quit and reaps the child (killing it when it does not end).
#include <QProcess>
#include <QString>
#include <memory>
#include <string>

#include "browser/core/doc_driver.h"

class QDBusInterface;

namespace lm {

class CDrawDocDriver : public DrawDocConnection {
 public:
  CDrawDocDriver();
  ~CDrawDocDriver() override;

  // Starts program and binds to its automation object; false with Error().
  bool Connect(const QString& program, int startTimeoutMs = 20000);
  // Quit, then the child is reaped.
  void Release();

  bool Init() override;
  int GetVersion() override;
  bool Open(const std::string& path, std::string* message) override;
  bool SaveAs(const std::string& path, std::string* message) override;
  bool TextReplace(const std::string& listPath) override;
  void SetAuthor(const std::string& name) override;
  void SetOrganization(const std::string& name) override;
  void Quit() override;
  bool Broken() const override { return broken_; }
  std::string Error() const override { return error_; }

  static int callTimeoutMs;

 private:
  bool Fail(const QString& what);
  QProcess child_;
  std::unique_ptr<QDBusInterface> iface_;
  bool broken_ = false;
  bool quitSent_ = false;
  std::string error_;
};

// The probe before a dialog: Init, GetVersion, Quit; 0 when the program
// cannot be reached.
int ProbeDrawProgramVersion(const QString& program);

}  // namespace lm
