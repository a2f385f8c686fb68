#pragma once
// Error reporting to the user.
//
// Code below the shell never shows a window: it hands a message and, where
// one is concerned, a file name to the installed ErrorReporter.  The program
// installs one that shows a message box; tests install a CollectingReporter.
// With none installed, reports go to standard error.
//
// Messages and file names are UTF-8.
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_error.h"

namespace cw {

// The icon of the message box that shows a report.
enum class ReportIcon { Exclamation, Information, Question, Stop };

struct ErrorReportEntry {
  std::string message;
  std::string file;  // empty when no file is concerned
  ReportIcon icon = ReportIcon::Exclamation;
};

// The text of a report as shown to the user: the file name (when there is
// one) on its own first line, then the message.  A message that already
// names the file is shown as it is.
std::string FormatErrorReport(const ErrorReportEntry& entry);

class ErrorReporter {
 public:
  virtual ~ErrorReporter() = default;
  virtual void Report(const ErrorReportEntry& entry) = 0;
};

// Installs reporter (nullptr: standard error) and returns the previous one.
// The reporter is not owned; it must outlive its installation.
ErrorReporter* SetErrorReporter(ErrorReporter* reporter);
ErrorReporter* GetErrorReporter();

// Hands one report to the installed reporter.
void ReportError(std::string_view message, std::string_view file = {},
                 ReportIcon icon = ReportIcon::Exclamation);

// Reports a caught exception with its standard message and the exclamation
// icon (the catch clauses of readers and writers use this, then treat the
// operation as failed).
void ReportException(const CException& e);

// Keeps every report (tests).
class CollectingReporter : public ErrorReporter {
 public:
  void Report(const ErrorReportEntry& entry) override { entries.push_back(entry); }
  std::vector<ErrorReportEntry> entries;
};

// Installs a reporter for the lifetime of the object.
class ScopedErrorReporter {
 public:
  explicit ScopedErrorReporter(ErrorReporter* reporter) : previous_(SetErrorReporter(reporter)) {}
  ~ScopedErrorReporter() { SetErrorReporter(previous_); }
  ScopedErrorReporter(const ScopedErrorReporter&) = delete;
  ScopedErrorReporter& operator=(const ScopedErrorReporter&) = delete;

 private:
  ErrorReporter* previous_;
};

}  // namespace cw
