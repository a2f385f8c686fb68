/*
 * Compares the running version with a number published on a web site, and copies text files from
 * the web to disk. Both checks read the first line of the version file strictly and share the
 * comparison and the question to the user. CheckForUpdate blocks in HttpGet, while the background
 * check has its own manager and finishes in a signal handler. DownloadUrlToFile fetches the whole
 * body into memory, evens out its line ends and only then touches the target file.
 */
#include "cad/tools/network/update_check.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "cad/res/res.h"
#include "platform/atomic_file.h"

namespace tv::net {

namespace {

QString Text(unsigned id) {
  const std::string_view s = res::String(id);
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QString WithSlash(QString base) {
  if (!base.endsWith(u'/')) base += u'/';
  return base;
}

std::string_view FirstLine(std::string_view body) {
  const size_t end = body.find_first_of("\r\n");
  return end == std::string_view::npos ? body : body.substr(0, end);
}

// Why a download failed, for the user: the address, then the reason.
QString FetchFailureText(const QUrl& url, const FetchResult& r) {
  // The flags are tested before the status, because an aborted, late or oversized answer may
  // already carry a status such as 200.
  QString why;
  if (r.aborted) why = QStringLiteral("中止しました。");
  else if (r.timedOut) why = QStringLiteral("サーバから応答がありません。");
  else if (r.tooLarge) why = QStringLiteral("ファイルが大きすぎます。");
  else if (r.httpStatus >= 300) why = QStringLiteral("サーバが要求を断りました (HTTP %1)。").arg(r.httpStatus);
  else why = QStringLiteral("サーバに接続できません。");
  return url.toDisplayString() + QStringLiteral("\nダウンロードできませんでした。\n") + why;
}

}  // namespace

int VersionNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  int major = 0;
  const char* p = text.data();
  const char* end = text.data() + text.size();
  auto [q, ec] = std::from_chars(p, end, major);
  // from_chars accepts a minus sign, hence the test for negatives. The upper limit keeps the
  // result within an int: 20000000 * 100 + 99 is 2000000099.
  if (ec != std::errc() || major < 0 || major > 20000000) return -1;
  int minor = 0;
  if (q < end && *q == '.') {
    ++q;
    int digits = 0;
    while (q < end && *q >= '0' && *q <= '9') {
      // Further digits are counted but not used: "7.259" gives minor 25 with digits 3, so the
      // result is 725.
      if (digits < 2) minor = minor * 10 + (*q - '0');
      ++digits;
      ++q;
    }
    // A single digit means tenths: "7.3" gives 3, then 30. "7.03" has two digits and keeps 3, and
    // "7." has none and keeps 0.
    if (digits == 1) minor *= 10;
  }
  return major * 100 + minor;
}

int PublishedVersion(std::string_view firstLine) {
  while (!firstLine.empty() && (firstLine.front() == ' ' || firstLine.front() == '\t'))
    firstLine.remove_prefix(1);
  // A byte-order mark before the number is skipped.
  if (firstLine.substr(0, 3) == "\xEF\xBB\xBF") firstLine.remove_prefix(3);
  int value = 0;
  auto [q, ec] = std::from_chars(firstLine.data(), firstLine.data() + firstLine.size(), value);
  (void)q;
  // Parsing stops at the first character that is no digit, so "726abc" gives 726 here, while
  // ParsePublishedVersion refuses it. A number too large for an int gives 0.
  return ec == std::errc() ? value : 0;
}

bool ParsePublishedVersion(std::string_view firstLine, int* published) {
  while (!firstLine.empty() && (firstLine.front() == ' ' || firstLine.front() == '\t'))
    firstLine.remove_prefix(1);
  if (firstLine.substr(0, 3) == "\xEF\xBB\xBF") firstLine.remove_prefix(3);
  int value = 0;
  const char* end = firstLine.data() + firstLine.size();
  auto [q, ec] = std::from_chars(firstLine.data(), end, value);
  if (ec != std::errc() || q == firstLine.data() || value <= 0) return false;
  // "726 text" passes, but "726.1" and "726<br>" are refused. On each refusal *published keeps its
  // old value.
  if (q != end && *q != ' ' && *q != '\t') return false;
  *published = value;
  return true;
}

QUrl VersionFileUrl(const QString& baseUrl) {
  return QUrl(WithSlash(baseUrl) + QStringLiteral("download/") + Text(0xE000) +
              QStringLiteral(".txt"));
}

QUrl DownloadPageUrl(const QString& baseUrl) {
  return QUrl(WithSlash(baseUrl) + QStringLiteral("download/tevara7.htm"));
}

UpdateState CompareVersions(const std::string& currentVersion, int published) {
  const int current = VersionNumber(currentVersion);
  // VersionNumber gives -1 for an unreadable running version, which counts as Current, so no
  // update is offered. With "7.25" and 726, 725 < 726 gives Newer.
  return current >= 0 && current < published ? UpdateState::Newer : UpdateState::Current;
}

namespace {

int AskAndOpen(const UpdateCheckSetup& setup, const UpdateCheckHost& host, int published) {
  // The message text holds a literal "%.2f" that is replaced as plain text: 726 becomes "7.26" and
  // 703 becomes "7.03", the remainder padded to two digits.
  QString question = Text(855);
  // "%.2f" of the published version over 100, written locale-free.
  question.replace(QStringLiteral("%.2f"),
                   QString::asprintf("%d.%02d", published / 100, published % 100));
  // A hook that is not set counts as a No, and 1 is returned only when openUrl reports success.
  if (host.askYesNo && host.askYesNo(question)) {
    if (host.openUrl && host.openUrl(DownloadPageUrl(setup.baseUrl))) return 1;
  }
  return 0;
}

}  // namespace

int CheckForUpdate(bool interactive, const UpdateCheckSetup& setup, const UpdateCheckHost& host) {
  const QUrl url = VersionFileUrl(setup.baseUrl);
  // For another scheme an empty result stands in; its ok is false, so the failure path below
  // handles it too.
  const FetchResult got = url.scheme() == u"https" || url.scheme() == u"http"
                              ? HttpGet(url, setup.fetch)
                              : FetchResult{};
  if (!got.ok) {
    if (interactive && host.warn) host.warn(Text(856));
    return 0;
  }
  const std::string body = got.body.toStdString();
  int published = 0;
  if (!ParsePublishedVersion(FirstLine(body), &published)) {
    // An answer that is no version file (an error page ...) tells nothing.
    if (interactive && host.warn) host.warn(Text(856));
    return 0;
  }
  if (CompareVersions(setup.currentVersion, published) == UpdateState::Newer)
    return AskAndOpen(setup, host, published);
  if (host.inform) host.inform(Text(857));
  return 0;
}

void CheckForUpdateInBackground(QObject* context, const UpdateCheckSetup& setup,
                                const UpdateCheckHost& host) {
  const QUrl url = VersionFileUrl(setup.baseUrl);
  if (!context || (url.scheme() != u"https" && url.scheme() != u"http")) return;
  // The manager is a child of context and the parent of the reply and the timer. Destroying
  // context therefore ends the request, and the handler is not called for a caller that is gone.
  auto* manager = new QNetworkAccessManager(context);
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
  // This timeout starts again whenever data moves, so a slow trickle could go on for long; the
  // timer below bounds the whole.
  request.setTransferTimeout(setup.fetch.connectTimeoutMs);
  QNetworkReply* reply = manager->get(request);
  // The whole check ends after the total timeout whatever the server does.
  auto* limit = new QTimer(manager);
  limit->setSingleShot(true);
  // The abort makes the reply emit finished, so a timeout goes through the same handler and
  // clean-up as a normal end.
  QObject::connect(limit, &QTimer::timeout, reply, &QNetworkReply::abort);
  limit->start(setup.fetch.totalTimeoutMs);
  // setup and host are captured by copy, because the caller's objects may be gone when the answer
  // arrives.
  QObject::connect(reply, &QNetworkReply::finished, manager, [manager, reply, setup, host] {
    const bool ok = reply->error() == QNetworkReply::NoError && reply->isOpen();
    // Only the first line matters, so 4096 bytes are enough however long the answer is.
    const QByteArray body = ok ? reply->read(4096) : QByteArray();
    // Both deletions are deferred, since this code still runs inside a signal of the reply.
    reply->deleteLater();
    manager->deleteLater();
    if (!ok) return;
    const std::string text = body.toStdString();
    int published = 0;
    if (ParsePublishedVersion(FirstLine(text), &published) &&
        CompareVersions(setup.currentVersion, published) == UpdateState::Newer)
      AskAndOpen(setup, host, published);
  });
}

bool DownloadUrlToFile(const QUrl& url, const std::string& localPath,
                       const std::function<void(const QString&)>& prompt, QString* error,
                       const FetchOptions& options) {
  if (prompt) {
    QString text = Text(860);
    text.replace(QStringLiteral("%s"), url.toDisplayString());
    prompt(text);
  }
  const FetchResult got = HttpGet(url, options);
  if (!got.ok) {
    if (error) *error = FetchFailureText(url, got);
    return false;
  }
  std::error_code ec;
  const std::filesystem::path target(localPath);
  // symlink_status looks at the name itself and not at what it points to. A target that does not
  // exist yet is no link and passes.
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(target, ec))) {
    if (error) *error = QStringLiteral("%1: a symbolic link is not replaced")
                            .arg(QString::fromStdString(localPath));
    return false;
  }
  // Every line followed by "\n", whatever the server's line ends were.
  std::string text;
  text.reserve(static_cast<size_t>(got.body.size()) + 1);
  const QByteArray& b = got.body;
  for (qsizetype i = 0; i < b.size(); ++i) {
    const char c = b[i];
    // "\r\n" becomes one "\n" and a lone "\r" becomes "\n" too: "a\r\nb\rc" ends up as
    // "a\nb\nc\n". An empty body stays empty and gets no line end.
    if (c == '\r') {
      text += '\n';
      if (i + 1 < b.size() && b[i + 1] == '\n') ++i;
    } else {
      text += c;
    }
  }
  if (!text.empty() && text.back() != '\n') text += '\n';

  cw::AtomicFile out;
  cw::CFileException fileError;
  // The steps run in this order and stop at the first failure. Write is not given fileError, hence
  // the fallback to errno when there is no message.
  if (!out.Create(target, &fileError) || !out.Write(text) ||
      !out.Commit(&fileError)) {
    if (error) {
      *error = QString::fromStdString(fileError.GetErrorMessage());
      if (error->isEmpty()) *error = QString::fromLocal8Bit(std::strerror(errno));
    }
    return false;
  }
  return true;
}

}  // namespace tv::net
