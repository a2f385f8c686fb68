#pragma once
// Blocking HTTP requests for the commands that need an answer before they
// go on (the update check from the about box, downloads of the web
// transformation).  Each call runs a local event loop (user input held
// back) over QNetworkAccessManager, polls an abort request every 100 ms and
// ends on a connect timeout (no answer header yet), a total timeout or when
// the body grows beyond a cap.
#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

namespace tv::net {

struct FetchOptions {
  int connectTimeoutMs = 15000;  // until the answer's header arrives
  int totalTimeoutMs = 60000;  // the whole request
  qint64 maxBytes = 64LL << 20;  // larger bodies end the request
  bool followRedirects = true;  // same scheme or safer only
  // Polled every 100 ms; true ends the request (aborted set).
  std::function<bool()> abortRequested;
};

struct FetchResult {
  bool ok = false;  // a 2xx answer with its whole body
  int httpStatus = 0;
  QByteArray body;
  QByteArray contentType;  // the answer's Content-Type header
  QUrl finalUrl;  // after redirects
  QString error;  // why it failed (empty when ok)
  bool aborted = false;
  bool timedOut = false;
  bool tooLarge = false;
};

FetchResult HttpGet(const QUrl& url, const FetchOptions& options = {});
// contentType: the body's type ("application/x-www-form-urlencoded" ...).
FetchResult HttpPost(const QUrl& url, const QByteArray& body, const QByteArray& contentType,
                     const FetchOptions& options = {});

// Whether two addresses share scheme, host and port.
bool SameOrigin(const QUrl& a, const QUrl& b);

// The charset named by a Content-Type header ("text/html; charset=Shift_JIS"
// → "shift_jis", lower case); empty when none.
QByteArray CharsetOf(const QByteArray& contentType);

}  // namespace tv::net
