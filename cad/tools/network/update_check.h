#pragma once
// The update check against the maker's site and the download of a text file
// from an address.
//
// The site publishes "<base>download/Tevara7.txt" whose first line is the
// newest version times 100 ("726" for 7.26); versions compare as integers
// ("7.03" → 703).  The check from the about box waits for the answer and
// reports every outcome; the check at start-up runs in the background and
// stays silent unless a newer version exists.
#include <QString>
#include <QUrl>

#include <functional>
#include <string>
#include <string_view>

#include "cad/tools/network/http_fetch.h"

class QObject;

namespace tv::net {

// "7.25" → 725, "7.03" → 703, "7.3" → 730, "7" → 700; digits after the
// second decimal are dropped; -1 for a text that is no version.
int VersionNumber(std::string_view text);
// The leading decimal integer of the version file's first line; 0 when the
// line holds no number (the running version then counts as newest).
int PublishedVersion(std::string_view firstLine);
// The version file's first line read strictly: a positive decimal number,
// alone or followed by a blank and more text.  false for anything else (an
// error page the site answered with, an empty answer): the check could not
// tell.
bool ParsePublishedVersion(std::string_view firstLine, int* published);

// "<base>download/Tevara7.txt" and "<base>download/tevara7.htm"; base gets
// a '/' appended when it lacks one.
QUrl VersionFileUrl(const QString& baseUrl);
QUrl DownloadPageUrl(const QString& baseUrl);

struct UpdateCheckSetup {
  QString baseUrl;  // the maker's site (a setting)
  std::string currentVersion;  // the running program's version text
  FetchOptions fetch;  // timeouts
};

// What the check shows and opens; texts are the program's messages.
struct UpdateCheckHost {
  std::function<bool(const QString& question)> askYesNo;
  std::function<void(const QString& text)> inform;
  std::function<void(const QString& text)> warn;
  std::function<bool(const QUrl& url)> openUrl;
};

enum class UpdateState { Newer, Current, Failed };
// The outcome of the version file's first line against the running version.
UpdateState CompareVersions(const std::string& currentVersion, int published);

// The check from the about box: the question 855 when the site has a newer
// version (Yes opens the download page), else message 857; 856 when the
// version file cannot be read or holds no version and interactive is set.
// Returns 1 when the download page was opened.
int CheckForUpdate(bool interactive, const UpdateCheckSetup& setup, const UpdateCheckHost& host);

// The check at start-up: asks in the background and calls host.askYesNo
// only when a newer version exists (failures are silent).  The request is
// owned by context and dropped with it.
void CheckForUpdateInBackground(QObject* context, const UpdateCheckSetup& setup,
                                const UpdateCheckHost& host);

// Copies the text file at url into localPath (line ends become "\n"; the
// file is replaced atomically).  prompt shows message 860 with the address
// while it runs.  error (may be null) receives why it failed, in the
// user's words.  options may
// cap the size and poll an abort request.
bool DownloadUrlToFile(const QUrl& url, const std::string& localPath,
                       const std::function<void(const QString&)>& prompt, QString* error,
                       const FetchOptions& options = {});

}  // namespace tv::net
