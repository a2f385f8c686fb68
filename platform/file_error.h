#pragma once
// The exceptions of the file layer: CFileException (a failed open, read,
// write, seek or close, with its cause and the file's name) and
// CArchiveException (a binary archive that ends early or holds something it
// must not).  Both derive from CException, whose GetErrorMessage gives the
// standard message shown to the user (UTF-8).
//
// File names are kept as UTF-8 path texts.
#include <exception>
#include <string>

namespace cw {

class CException : public std::exception {
 public:
  ~CException() override = default;
  // The message the user sees for this exception (UTF-8).
  virtual std::string GetErrorMessage() const = 0;
  const char* what() const noexcept override;

 protected:
  mutable std::string what_;
};

class CFileException : public CException {
 public:
  // Causes, numbered as the class library numbers them.
  enum Cause {
    none = 0,
    genericException = 1,
    fileNotFound = 2,
    badPath = 3,
    tooManyOpenFiles = 4,
    accessDenied = 5,
    invalidFile = 6,
    removeCurrentDir = 7,
    directoryFull = 8,
    badSeek = 9,
    hardIO = 10,
    sharingViolation = 11,
    lockViolation = 12,
    diskFull = 13,
    endOfFile = 14,
  };

  CFileException() = default;
  CFileException(int cause, int os_error, std::string file_name)
      : m_cause(cause), m_lOsError(os_error), m_strFileName(std::move(file_name)) {}

  // The cause that fits a POSIX errno value.
  static int OsErrorToCause(int os_error);
  // An exception for errno value os_error on file_name.
  static CFileException FromErrno(int os_error, std::string file_name);

  std::string GetErrorMessage() const override;

  int m_cause = none;
  int m_lOsError = 0;  // errno, 0 when none
  std::string m_strFileName;  // UTF-8
};

class CArchiveException : public CException {
 public:
  enum Cause {
    none = 0,
    genericException = 1,
    readOnly = 2,  // tried to write into an archive opened for loading
    endOfFile = 3,  // reached the end of the file while reading
    writeOnly = 4,  // tried to read from an archive opened for storing
    badIndex = 5,  // invalid file format
    badClass = 6,  // an object of an unexpected class
    badSchema = 7,  // an object of an unsupported version
  };

  CArchiveException() = default;
  explicit CArchiveException(int cause, std::string file_name = {})
      : m_cause(cause), m_strFileName(std::move(file_name)) {}

  std::string GetErrorMessage() const override;

  int m_cause = none;
  std::string m_strFileName;  // UTF-8
};

}  // namespace cw
