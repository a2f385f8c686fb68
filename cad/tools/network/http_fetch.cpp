/*
 * Runs one HTTP request at a time to its end and returns the outcome as a value. The public calls
 * check the address, build the request and hand the reply to Run, which collects the body in a
 * local event loop while a timer watches for abort and timeouts. A stop sets its flag in the
 * result first and then aborts the reply, whose finished signal ends the loop. The flags
 * afterwards decide the error text. The helpers at the end compare origins and read a charset from
 * a header.
 */
#include "cad/tools/network/http_fetch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace tv::net {

namespace {

QNetworkAccessManager& Manager() {
  // One manager, owned by the application object so that it goes before
  // the application does; the program asks from its main thread.
  static QPointer<QNetworkAccessManager> manager;
  // The QPointer turns null when the application object deletes the manager, so a later call makes
  // a new one instead of using a dangling pointer.
  if (!manager) manager = new QNetworkAccessManager(QCoreApplication::instance());
  return *manager;
}

QNetworkRequest MakeRequest(const QUrl& url, const FetchOptions& options) {
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       options.followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                               : QNetworkRequest::ManualRedirectPolicy);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                       QNetworkRequest::AlwaysNetwork);
  request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Tevara7"));
  return request;
}

FetchResult Run(QNetworkReply* reply, const FetchOptions& options) {
  FetchResult result;
  // Declared before the loop, so it runs after the loop is destroyed and the handlers tied to it
  // are disconnected. They capture locals of this function and must not fire later.
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> guard(
      reply, [](QNetworkReply* r) { r->deleteLater(); });
  QEventLoop loop;
  bool headerSeen = false;
  QElapsedTimer clock;
  clock.start();

  QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] { headerSeen = true; });
  QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
    headerSeen = true;
    // Reading the data as it arrives lets the cap act during the transfer. The body may exceed
    // maxBytes by part of the last chunk before the abort.
    result.body += reply->readAll();
    if (result.body.size() > options.maxBytes) {
      result.tooLarge = true;
      reply->abort();
    }
  });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

  QTimer poll;
  poll.setInterval(100);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (reply->isFinished()) return;
    if (options.abortRequested && options.abortRequested()) {
      result.aborted = true;
      reply->abort();
      return;
    }
    const qint64 elapsed = clock.elapsed();
    // With the defaults, a server that sends no header is given up at the first tick after 15000
    // ms; one that has begun to answer has until 60000 ms.
    if ((!headerSeen && elapsed > options.connectTimeoutMs) || elapsed > options.totalTimeoutMs) {
      result.timedOut = true;
      reply->abort();
    }
  });
  poll.start();
  // If the reply has already finished, its signal will not come again and nothing would end the
  // loop.
  if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  poll.stop();

  // An aborted reply is closed: nothing is left to read from it.
  if (!result.tooLarge && reply->isOpen()) result.body += reply->readAll();
  // The read after the loop bypasses the check in the readyRead handler, so the cap is tested once
  // more.
  if (result.body.size() > options.maxBytes) result.tooLarge = true;
  result.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
  result.finalUrl = reply->url();
  // An abort also leaves an error in the reply, so our own flags are tested first to give the real
  // reason.
  if (result.aborted) {
    result.error = QStringLiteral("aborted");
  } else if (result.timedOut) {
    result.error = QStringLiteral("timed out");
  } else if (result.tooLarge) {
    result.error = QStringLiteral("answer too large");
  } else if (reply->error() != QNetworkReply::NoError) {
    result.error = reply->errorString();
  } else if (result.httpStatus != 0 && (result.httpStatus < 200 || result.httpStatus > 299)) {
    // With redirects not followed, a 302 arrives without a network error; this test makes it a
    // failure.
    result.error = QStringLiteral("HTTP %1").arg(result.httpStatus);
  } else {
    result.ok = true;
  }
  // A partial body or an error page is not handed on.
  if (!result.ok) result.body.clear();
  return result;
}

}  // namespace

FetchResult HttpGet(const QUrl& url, const FetchOptions& options) {
  if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https")) {
    FetchResult r;
    r.error = QStringLiteral("not an http or https address");
    return r;
  }
  return Run(Manager().get(MakeRequest(url, options)), options);
}

FetchResult HttpPost(const QUrl& url, const QByteArray& body, const QByteArray& contentType,
                     const FetchOptions& options) {
  if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https")) {
    FetchResult r;
    r.error = QStringLiteral("not an http or https address");
    return r;
  }
  QNetworkRequest request = MakeRequest(url, options);
  request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
  return Run(Manager().post(request, body), options);
}

bool SameOrigin(const QUrl& a, const QUrl& b) {
  if (!a.isValid() || !b.isValid()) return false;
  const auto defPort = [](const QUrl& u) {
    return u.port(u.scheme() == u"https" ? 443 : u.scheme() == u"http" ? 80 : -1);
  };
  return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
         a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && defPort(a) == defPort(b);
}

QByteArray CharsetOf(const QByteArray& contentType) {
  const QByteArray lower = contentType.toLower();
  const int at = lower.indexOf("charset=");
  if (at < 0) return {};
  QByteArray v = lower.mid(at + 8);
  const int end = v.indexOf(';');
  if (end >= 0) v.truncate(end);
  v = v.trimmed();
  // The size test leaves a lone quote alone, since it both starts and ends the text.
  if (v.startsWith('"') && v.endsWith('"') && v.size() >= 2) v = v.mid(1, v.size() - 2);
  return v;
}

}  // namespace tv::net
