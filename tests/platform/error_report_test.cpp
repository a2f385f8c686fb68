// Error reporting and the file exceptions.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/error_report.h"
#include "platform/file_error.h"

// Checks that errors reach whoever is listening, with the right text, file name and icon. A
// collector is installed for the length of a scope, so reports made inside land in its entries in
// call order. The other tests take errno values through the mapping to causes, causes through
// their messages, and whole exceptions through the same collector. The installed reporter is
// shared state, so a collector has to outlive the scope object that installs it.
TEST(ErrorReport, CollectorReceivesReports) {
  cw::CollectingReporter collector;
  {
    cw::ScopedErrorReporter scope(&collector);
    EXPECT_EQ(cw::GetErrorReporter(), &collector);
    cw::ReportError("ファイル形式が違います。", "/tmp/a.jww");
    cw::ReportError("info", "", cw::ReportIcon::Information);
  }
  // Leaving the scope puts back what was installed before, here no reporter.
  EXPECT_EQ(cw::GetErrorReporter(), nullptr);
  ASSERT_EQ(collector.entries.size(), 2u);
  EXPECT_EQ(collector.entries[0].message, "ファイル形式が違います。");
  EXPECT_EQ(collector.entries[0].file, "/tmp/a.jww");
  EXPECT_EQ(collector.entries[0].icon, cw::ReportIcon::Exclamation);
  EXPECT_EQ(collector.entries[1].icon, cw::ReportIcon::Information);
  EXPECT_EQ(cw::FormatErrorReport(collector.entries[0]), "/tmp/a.jww\nファイル形式が違います。");
  EXPECT_EQ(cw::FormatErrorReport(collector.entries[1]), "info");
  // The message already names the file, so the path is not put in front of it a second time.
  EXPECT_EQ(cw::FormatErrorReport({"/x/y.dxf を開けません。", "/x/y.dxf", {}}),
            "/x/y.dxf を開けません。");
  // Without a reporter the report goes to standard error.
  cw::ReportError("no reporter installed", "f");
}

TEST(ErrorReport, ErrnoCauses) {
  using E = cw::CFileException;
  // Several errno values may share a cause: EACCES, EROFS and EISDIR all end as accessDenied.
  const struct {
    int os_error;
    int cause;
  } cases[] = {
      {0, E::none},
      {ENOENT, E::fileNotFound},
      {ENOTDIR, E::badPath},
      {ENAMETOOLONG, E::badPath},
      {EMFILE, E::tooManyOpenFiles},
      {EACCES, E::accessDenied},
      {EROFS, E::accessDenied},
      {EISDIR, E::accessDenied},
      {EBADF, E::invalidFile},
      {ESPIPE, E::badSeek},
      {EIO, E::hardIO},
      {ETXTBSY, E::sharingViolation},
      {ENOLCK, E::lockViolation},
      {ENOSPC, E::diskFull},
      {EDQUOT, E::diskFull},
      {EPROTO, E::genericException},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(E::OsErrorToCause(c.os_error), c.cause) << c.os_error;
  }
  const E e = E::FromErrno(ENOSPC, "/d/f.jwc");
  EXPECT_EQ(e.m_cause, E::diskFull);
  EXPECT_EQ(e.m_lOsError, ENOSPC);
  EXPECT_EQ(e.m_strFileName, "/d/f.jwc");
}

TEST(ErrorReport, EveryCauseHasAMessage) {
  for (int cause = 0; cause <= 15; ++cause) {
    const cw::CFileException f(cause, 0, "f");
    EXPECT_FALSE(f.GetErrorMessage().empty());
    EXPECT_STREQ(f.what(), f.GetErrorMessage().c_str());
    // Archive causes are tried from 0 to 8; above that the loop passes 1, so that it can run on to
    // 15 for the file causes.
    const cw::CArchiveException a(cause > 8 ? 1 : cause, "f");
    EXPECT_FALSE(a.GetErrorMessage().empty());
  }
  EXPECT_EQ(cw::CArchiveException(cw::CArchiveException::badIndex).GetErrorMessage(),
            "ファイル形式が違います。");
}

TEST(ErrorReport, ExceptionsAreReportedWithTheirFile) {
  cw::CollectingReporter collector;
  cw::ScopedErrorReporter scope(&collector);
  cw::ReportException(cw::CFileException(cw::CFileException::diskFull, ENOSPC, "/d/out.jwc"));
  cw::ReportException(cw::CArchiveException(cw::CArchiveException::endOfFile, "/d/in.jww"));
  ASSERT_EQ(collector.entries.size(), 2u);
  EXPECT_EQ(collector.entries[0].file, "/d/out.jwc");
  EXPECT_EQ(collector.entries[0].message, "ディスクの空き容量が足りません。");
  EXPECT_EQ(collector.entries[0].icon, cw::ReportIcon::Exclamation);
  EXPECT_EQ(collector.entries[1].file, "/d/in.jww");
  EXPECT_EQ(collector.entries[1].message, "ファイルが途中で終わっています。");
  // Thrown and caught as the common base.
  try {
    throw cw::CFileException(cw::CFileException::fileNotFound, ENOENT, "x");
  } catch (const cw::CException& e) {
    // The derived text comes through the base reference, so a handler for CException needs no
    // cast.
    EXPECT_EQ(e.GetErrorMessage(), "ファイルが見つかりません。");
  }
}
