#pragma once
// An FTP client over libcurl for opening drawings from FTP sites.
//
// Passive mode unless active is chosen; "ftpes://" servers (or a required
// TLS setting) use explicit FTPS with the certificate verified.  Folder
// listings ask MLSD and fall back to LIST.  Account and password go to curl
// as options, never inside the address.  The server's own reply text is
// kept for the user when a request fails.
//
// Remote paths are UTF-8: "" is the folder the login starts in, "/a/b" a
// folder below it.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cw {
class AtomicFile;
}

namespace tv::net {

struct FtpEntry {
  std::string name;  // UTF-8
  bool isFolder = false;
  long long size = -1;  // -1 unknown
  std::string modified;  // "YYYY/MM/DD HH:MM", empty unknown
};

struct FtpOptions {
  bool activeMode = false;
  bool requireTls = false;  // explicit FTPS also for plain "ftp://" servers
  std::string caFile;  // extra trusted certificates (PEM), empty: the system's
  long connectTimeoutSec = 15;
  long stallTimeoutSec = 60;  // a transfer slower than 1 byte/s this long ends
};

// The server text of a site: "host", "host:port", "ftp://host[:port][/]" or
// "ftpes://host" (explicit FTPS).  ok false for another scheme or a text
// that is no address.
struct FtpServer {
  bool ok = false;
  std::string host;
  int port = 21;
  bool tls = false;
};
FtpServer ParseFtpServer(std::string_view server);

// The entries of an MLSD or a LIST answer ("." and ".." left out).
std::vector<FtpEntry> ParseMlsd(std::string_view text);
std::vector<FtpEntry> ParseList(std::string_view text);

// A remote name reduced to a plain base name: the part after the last '/'
// or '\\'; empty when that is "", "." or ".." or holds a control character.
std::string PlainRemoteName(std::string_view name);

// "1234567" → "1,234,567".
std::string ThousandsSeparated(long long value);

// Why a request failed, for the user's message.
enum class FtpFailure {
  None,
  BadRequest,  // no connection, a bad server or remote name
  NoConnection,  // the server cannot be reached or broke the connection
  LoginRefused,  // account or password refused
  Secure,  // TLS could not be set up or the certificate is not trusted
  TimedOut,  // no answer, or a transfer that stalled
  Refused,  // the server refused the request (a missing file, no access ...)
  Partial,  // the transfer ended before the whole file came
  Unchecked,  // no size to check the transfer against; the local file kept
  LocalFile,  // the local file could not be written
  Other,
};

class FtpClient {
 public:
  FtpClient();
  ~FtpClient();
  FtpClient(const FtpClient&) = delete;
  FtpClient& operator=(const FtpClient&) = delete;

  // Logs in; false with LastError() on failure.
  bool Connect(const FtpServer& server, const std::string& account, const std::string& password,
               const FtpOptions& options);
  bool Connected() const { return connected_; }
  void Close();

  // Entries of folder, or false with LastError().
  bool List(const std::string& folder, std::vector<FtpEntry>* out);
  // Fetches folder/name in binary into a new file beside localPath that
  // replaces localPath only once the whole file came; on failure the new
  // file is removed and what was at localPath stays as it was.  The bytes
  // that came are held against every size known: the server's answer to
  // SIZE and listedSize (the folder listing's, -1 unknown); a transfer of
  // another length is Partial.  Where no size is known and a file exists
  // at localPath, replaceUnchecked decides whether it is replaced (without
  // it, it is not: Unchecked).
  bool Download(const std::string& folder, const std::string& name, const std::string& localPath,
                long long listedSize = -1,
                const std::function<bool()>& replaceUnchecked = {});

  // Whether the last Download's transfer could be held against a size
  // (false: no one gave one, so a transfer cut short cannot be told).
  bool SizeChecked() const { return sizeChecked_; }

  // The server's reply to the failed request, or curl's text.
  const std::string& LastError() const { return error_; }
  // What kind of failure that was.
  FtpFailure Failure() const { return failure_; }
  // The server's own reply to the failed request (empty when it gave none).
  const std::string& ServerReply() const { return reply_; }
  // For a LocalFile failure: the file layer's message (UTF-8).
  const std::string& LocalFileError() const { return localError_; }

 private:
  struct Impl;
  bool Perform(const std::string& url, bool mlsd, std::string* body, cw::AtomicFile* file);
  void Fail(FtpFailure failure, std::string text);
  Impl* impl_;
  bool connected_ = false;
  bool sizeChecked_ = false;
  std::string error_;
  FtpFailure failure_ = FtpFailure::None;
  std::string reply_;
  std::string localError_;
};

}  // namespace tv::net
