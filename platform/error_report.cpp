/*
 * Turns failures of the file layer into Japanese sentences and delivers them to the user. An errno
 * value is mapped to a cause, the exception carries both, and GetErrorMessage picks the sentence
 * from the pair. ReportException joins that sentence with the file name and passes them to
 * ReportError, which calls the installed reporter or prints to standard error. The reporter
 * pointer is process-wide and atomic, so it can be swapped while other threads report.
 */
#include "platform/error_report.h"

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace cw {

// ---------------------------------------------------------------------------
// Exceptions

const char* CException::what() const noexcept {
  try {
    // GetErrorMessage returns a temporary, so the text is kept in what_ for the returned pointer
    // to refer to; the next what() on this object overwrites it. Building the string can throw,
    // which a noexcept function must not let out.
    what_ = GetErrorMessage();
  } catch (...) {
    return "file error";
  }
  return what_.c_str();
}

int CFileException::OsErrorToCause(int os_error) {
  switch (os_error) {
    case 0:
      return none;
    case ENOENT:
      return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return badPath;
    case EMFILE:
    case ENFILE:
      return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
      return accessDenied;
    case EBADF:
      return invalidFile;
    case ESPIPE:
    case EOVERFLOW:
      return badSeek;
    case EIO:
      return hardIO;
    case EBUSY:
    case ETXTBSY:
    case EALREADY:
      return sharingViolation;
    case EDEADLK:
    case ENOLCK:
      return lockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return diskFull;
    // EINVAL lands here too, and GetErrorMessage relies on it arriving with genericException.
    default:
      return genericException;
  }
}

CFileException CFileException::FromErrno(int os_error, std::string file_name) {
  return CFileException(OsErrorToCause(os_error), os_error, std::move(file_name));
}

std::string CFileException::GetErrorMessage() const {
  // Causes the numbered ones put together, told apart by the system's
  // reason.
  switch (m_lOsError) {
    case EALREADY:  // see AtomicFile::Create
      return "ファイルは他のプログラムが保存しているところです。";
    case EISDIR:
      return "この名前はフォルダーです。ファイルではありません。";
    case EFBIG:
      return "ファイルが大きすぎます。";
    case EINVAL:
      // CFile::Seek throws EINVAL with badSeek; testing the cause lets that case fall through to
      // the seek message below.
      if (m_cause == genericException) return "通常のファイルではありません。";
      break;
    default:
      break;
  }
  switch (m_cause) {
    case fileNotFound:
      return "ファイルが見つかりません。";
    case badPath:
      return "ファイルのパスが正しくありません。";
    case tooManyOpenFiles:
      return "開いているファイルが多すぎます。";
    case accessDenied:
      return "ファイルへのアクセスが拒否されました。";
    case invalidFile:
      return "ファイルを正しく扱えませんでした。";
    case removeCurrentDir:
      return "現在のフォルダーは削除できません。";
    case directoryFull:
      return "フォルダーにこれ以上ファイルを作れません。";
    case badSeek:
      return "ファイル内の位置を移動できませんでした。";
    case hardIO:
      return "ファイルの読み書き中に入出力エラーが発生しました。";
    case sharingViolation:
      return "ファイルは他のプログラムが使用中です。";
    case lockViolation:
      return "ファイルの一部がロックされています。";
    case diskFull:
      return "ディスクの空き容量が足りません。";
    case endOfFile:
      return "ファイルの終わりを越えて読もうとしました。";
    // Reached for none and genericException, and for a number outside the enum, since m_cause is a
    // plain int.
    default:
      return "ファイルの処理中に不明なエラーが発生しました。";
  }
}

std::string CArchiveException::GetErrorMessage() const {
  switch (m_cause) {
    case readOnly:
      return "読み込み用に開いたファイルに書き込もうとしました。";
    case endOfFile:
      return "ファイルが途中で終わっています。";
    case writeOnly:
      return "書き込み用に開いたファイルから読み込もうとしました。";
    case badIndex:
      return "ファイル形式が違います。";
    case badClass:
      return "ファイルに予期しない種類のデータがあります。";
    case badSchema:
      return "ファイルのデータの版が違います。";
    default:
      return "ファイルの読み書き中に不明なエラーが発生しました。";
  }
}

// ---------------------------------------------------------------------------
// Reporting

namespace {

std::atomic<ErrorReporter*> g_reporter{nullptr};

const char* IconName(ReportIcon icon) {
  switch (icon) {
    case ReportIcon::Information:
      return "information";
    case ReportIcon::Question:
      return "question";
    case ReportIcon::Stop:
      return "error";
    default:
      return "warning";
  }
}

}  // namespace

std::string FormatErrorReport(const ErrorReportEntry& entry) {
  if (entry.file.empty() || entry.message.find(entry.file) != std::string::npos) {
    return entry.message;
  }
  return entry.file + "\n" + entry.message;
}

ErrorReporter* SetErrorReporter(ErrorReporter* reporter) { return g_reporter.exchange(reporter); }

ErrorReporter* GetErrorReporter() { return g_reporter.load(); }

void ReportError(std::string_view message, std::string_view file, ReportIcon icon) {
  ErrorReportEntry entry{std::string(message), std::string(file), icon};
  // One load serves both the null test and the call, so a swap by another thread cannot come
  // between them. The reporter gets message and file separately; only the fallback below joins
  // them.
  if (ErrorReporter* reporter = g_reporter.load()) {
    reporter->Report(entry);
    return;
  }
  std::fprintf(stderr, "%s: %s\n", IconName(icon), FormatErrorReport(entry).c_str());
}

void ReportException(const CException& e) {
  std::string file;
  // CException has no file name of its own, so the two types that carry one are tried in turn; for
  // other types file stays empty.
  if (auto* fe = dynamic_cast<const CFileException*>(&e)) {
    file = fe->m_strFileName;
  } else if (auto* ae = dynamic_cast<const CArchiveException*>(&e)) {
    file = ae->m_strFileName;
  }
  ReportError(e.GetErrorMessage(), file, ReportIcon::Exclamation);
}

}  // namespace cw
