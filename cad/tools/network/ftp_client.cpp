/*
 * Talks to FTP servers through libcurl: it parses a typed server address, logs in, reads folder
 * listings into entries and downloads files. Connect must succeed before List or Download, because
 * it sets up the one curl handle that later requests reuse. Those three send their requests
 * through Perform, which picks the sink for the bytes and turns a failure into a failure kind, a
 * text and the server's reply. List asks for the machine-readable listing first and falls back to
 * the plain one, each with its own parser. Download writes to a temporary file and commits it
 * after the size checks.
 */
#include "cad/tools/network/ftp_client.h"

#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "platform/atomic_file.h"
#include "platform/file_error.h"
#include "platform/shared_library.h"

namespace tv::net {

namespace {

// The ends are treated differently: CR and LF are stripped at the back only, which takes the line
// end off a server reply. The result is a view into the caller's text and must not outlive it.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// Accepts LF and CRLF endings and a last line without any ending. Empty lines are dropped, so the
// parsers can rely on at least one character in each line. The views point into text.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) out.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

// True only when the whole of s is a number: "12a" and "" fail. With no leading digits *v keeps
// its old value, which ParseList relies on when it tries a month name as a size.
bool ParseLong(std::string_view s, long long* v) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *v);
  return ec == std::errc() && p == s.data() + s.size();
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// "YYYYMMDDHHMMSS" → "YYYY/MM/DD HH:MM".
std::string MlsdTime(std::string_view t) {
  // Twelve digits reach down to the minutes; seconds and fractions after them are ignored.
  // "20240131093000" gives "2024/01/31 09:30", with no time zone conversion. Too short or
  // non-numeric input gives an empty text.
  if (t.size() < 12) return {};
  for (size_t i = 0; i < 12; ++i)
    if (t[i] < '0' || t[i] > '9') return {};
  std::string out;
  out.append(t.substr(0, 4)).append("/").append(t.substr(4, 2)).append("/");
  out.append(t.substr(6, 2)).append(" ").append(t.substr(8, 2)).append(":");
  out.append(t.substr(10, 2));
  return out;
}

// libcurl and the TLS, LDAP and SSH libraries it depends on are loaded the
// first time an FTP connection is made, not with the program: linked, they
// cost every start of Tevara7 about 40 ms for a feature most sessions never
// use.  Only the calls below are used; the header gives their types.
#define CW_CURL_CALLS(X)                                                                 \
  X(curl_global_init) X(curl_easy_init) X(curl_easy_setopt) X(curl_easy_perform)        \
  X(curl_easy_cleanup) X(curl_easy_strerror) X(curl_easy_escape) X(curl_free)           \
  X(curl_easy_getinfo)
CW_LIBRARY_CALLS(CurlCalls, CW_CURL_CALLS);

// libcurl's calls, its global set-up done once; null when it cannot be
// loaded.
const CurlCalls* Curl() {
  // The static is initialised once, even with several threads calling. A failed load is remembered
  // as well, so later calls return null without trying again.
  static const CurlCalls* const calls = [] {
    const CurlCalls* c = cw::LoadLibraryCalls<CurlCalls>("libcurl.so.4");
    if (c) c->curl_global_init(CURL_GLOBAL_DEFAULT);
    return c;
  }();
  return calls;
}

}  // namespace

FtpServer ParseFtpServer(std::string_view server) {
  FtpServer s;
  server = Trim(server);
  const size_t scheme = server.find("://");
  if (scheme != std::string_view::npos) {
    const std::string name = Lower(server.substr(0, scheme));
    // "ftpes" turns TLS on, plain "ftp" does not, and other schemes are refused. An address
    // without "://" is taken as plain FTP.
    if (name == "ftpes") {
      s.tls = true;
    } else if (name != "ftp") {
      return s;
    }
    server.remove_prefix(scheme + 3);
  }
  // A path after the host is dropped, not refused; folders are given to List and Download
  // separately.
  const size_t slash = server.find('/');
  if (slash != std::string_view::npos) server = server.substr(0, slash);
  if (server.find('@') != std::string_view::npos) return s;  // accounts go apart
  std::string_view host = server;
  // An IPv6 address has colons of its own, so it needs brackets to set the port apart.
  // "[::1]:2121" gives host "[::1]", brackets kept, and port 2121.
  if (!host.empty() && host.front() == '[') {
    const size_t close = host.find(']');
    if (close == std::string_view::npos) return s;
    std::string_view rest = host.substr(close + 1);
    host = host.substr(0, close + 1);
    // After the closing bracket there may be nothing or a colon with a port from 1 to 65535;
    // anything else refuses the address.
    if (!rest.empty()) {
      long long port = 0;
      if (rest.front() != ':' || !ParseLong(rest.substr(1), &port) || port < 1 || port > 65535)
        return s;
      s.port = static_cast<int>(port);
    }
  } else if (const size_t colon = host.rfind(':'); colon != std::string_view::npos) {
    long long port = 0;
    if (!ParseLong(host.substr(colon + 1), &port) || port < 1 || port > 65535) return s;
    s.port = static_cast<int>(port);
    host = host.substr(0, colon);
  }
  if (host.empty()) return s;
  // The host goes unescaped into the base URL, so characters that would end or alter the host part
  // there are refused, as are blanks and control characters.
  for (char c : host)
    if (static_cast<unsigned char>(c) <= ' ' || c == '\\' || c == '?' || c == '#') return s;
  s.host = std::string(host);
  s.ok = true;
  return s;
}

// A line looks like "type=file;size=120;modify=20240131093000; a b.txt". Lines without a space
// have no name and are skipped; unknown facts are ignored.
std::vector<FtpEntry> ParseMlsd(std::string_view text) {
  std::vector<FtpEntry> out;
  for (std::string_view line : Lines(text)) {
    // The first space ends the facts. The name is all that follows, so its own spaces are kept: "a
    // b.txt" above.
    const size_t sp = line.find(' ');
    if (sp == std::string_view::npos) continue;
    FtpEntry e;
    e.name = std::string(line.substr(sp + 1));
    std::string_view facts = line.substr(0, sp);
    std::string type;
    while (!facts.empty()) {
      const size_t semi = facts.find(';');
      std::string_view fact = facts.substr(0, semi);
      facts = semi == std::string_view::npos ? std::string_view() : facts.substr(semi + 1);
      const size_t eq = fact.find('=');
      if (eq == std::string_view::npos) continue;
      // Fact names and the type value are compared in lower case, since servers may write
      // "Type=Dir".
      const std::string key = Lower(fact.substr(0, eq));
      const std::string_view value = fact.substr(eq + 1);
      if (key == "type") type = Lower(value);
      else if (key == "size") ParseLong(value, &e.size);
      else if (key == "modify") e.modified = MlsdTime(value);
    }
    // The entries for the folder itself and its parent are left out, whether marked by type or by
    // name.
    if (type == "cdir" || type == "pdir" || e.name == "." || e.name == "..") continue;
    // Anything whose type is not exactly "dir" is listed as a file, including entries with no type
    // fact.
    e.isFolder = type == "dir";
    if (e.isFolder) e.size = -1;
    out.push_back(std::move(e));
  }
  return out;
}

// Handles two layouts, told apart by the first word of each line: the MS-DOS one with a leading
// date and the Unix one with a leading mode string. Neither carries a time zone, so times are
// shown as the server wrote them.
std::vector<FtpEntry> ParseList(std::string_view text) {
  static constexpr const char* kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                            "jul", "aug", "sep", "oct", "nov", "dec"};
  std::time_t now = std::time(nullptr);
  std::tm tmNow{};
  gmtime_r(&now, &tmNow);
  std::vector<FtpEntry> out;
  for (std::string_view line : Lines(text)) {
    // Split the first fields off; the name is the rest of the line.
    std::string_view rest = line;
    // Takes the next blank-separated word off rest. At the end of the line it returns an empty
    // view, so missing columns come out empty.
    const auto next = [&rest]() {
      rest = Trim(rest);
      const size_t sp = rest.find_first_of(" \t");
      std::string_view w = rest.substr(0, sp);
      rest = sp == std::string_view::npos ? std::string_view() : rest.substr(sp);
      return w;
    };
    FtpEntry e;
    std::string_view first = next();
    if (first.size() >= 8 && first[2] == '-' && first[5] == '-') {
      // MS-DOS form: "12-01-23  10:00AM  <DIR>  name".
      std::string_view time = next(), sizeOrDir = next();
      e.name = std::string(Trim(rest));
      e.isFolder = sizeOrDir == "<DIR>";
      if (!e.isFolder) ParseLong(sizeOrDir, &e.size);
      int yy = (first[6] - '0') * 10 + (first[7] - '0');
      // A four-digit year is used as it is. Two digits are split at 70: 23 becomes 2023 and 85
      // becomes 1985.
      if (first.size() >= 10) yy = std::atoi(std::string(first.substr(6, 4)).c_str());
      else yy += yy < 70 ? 2000 : 1900;
      int hh = std::atoi(std::string(time.substr(0, 2)).c_str());
      // Converts the 12-hour clock: "10:00PM" gives 22, "12:15PM" stays 12 and "12:15AM" becomes
      // 0. Without a suffix the hour is taken as 24-hour time.
      if (time.size() >= 7 && (time[5] == 'P' || time[5] == 'p') && hh < 12) hh += 12;
      if (time.size() >= 7 && (time[5] == 'A' || time[5] == 'a') && hh == 12) hh = 0;
      char buf[40];
      std::snprintf(buf, sizeof buf, "%04d/%.2s/%.2s %02d:%.2s", yy, first.data(),
                    first.data() + 3, hh, time.size() >= 5 ? time.data() + 3 : "00");
      e.modified = buf;
    } else {
      // Skips the "total" line and other lines whose first word is shorter than the ten characters
      // of a mode string.
      if (first.size() < 10 || Lower(first) == "total") continue;
      next();  // links
      next();  // owner
      std::string_view group = next();
      std::string_view size = next();
      // Some servers leave out the group column: the size then stands
      // where the group would, and the month where the size would.
      std::string_view mon;
      // In "-rw-r--r-- 1 ftp 512 Jan 31 09:30 a.txt" the word read as size is "Jan", which does
      // not parse. The size 512 then comes from group and "Jan" serves as the month.
      if (ParseLong(size, &e.size)) {
        mon = next();
      } else {
        ParseLong(group, &e.size);
        mon = size;
      }
      std::string_view day = next(), yearOrTime = next();
      std::string name(Trim(rest));
      // Zero means the month name was not recognised; the entry is then still listed, with its
      // time left empty.
      int month = 0;
      for (int m = 0; m < 12; ++m)
        if (Lower(mon) == kMonths[m]) month = m + 1;
      if (month > 0) {
        char buf[40];
        const int d = std::atoi(std::string(day).c_str());
        if (yearOrTime.find(':') != std::string_view::npos) {
          int year = tmNow.tm_year + 1900;
          // The form with a clock time has no year. A month later than the current UTC month must
          // belong to last year: read in March 2024, "Nov 20 10:15" becomes 2023/11/20 10:15.
          if (month > tmNow.tm_mon + 1) --year;
          std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %.5s", year, month, d,
                        std::string(yearOrTime).c_str());
        } else {
          // The other form gives a year in place of the time, so midnight fills the time part.
          std::snprintf(buf, sizeof buf, "%04d/%02d/%02d 00:00",
                        std::atoi(std::string(yearOrTime).c_str()), month, d);
        }
        e.modified = buf;
      }
      // A symbolic link shows its target after the name: "docs -> /pub/docs" is cut to "docs". The
      // link is listed as a file even when it leads to a folder.
      if (first[0] == 'l') {
        const size_t arrow = name.find(" -> ");
        if (arrow != std::string::npos) name.resize(arrow);
      }
      e.isFolder = first[0] == 'd';
      if (e.isFolder) e.size = -1;
      e.name = std::move(name);
    }
    if (e.name.empty() || e.name == "." || e.name == "..") continue;
    out.push_back(std::move(e));
  }
  return out;
}

// Keeps what follows the last slash or backslash, so "../a/b.txt" gives "b.txt". The result is
// empty when nothing usable remains, as for "a/" or "..", and Download treats that as a bad
// request.
std::string PlainRemoteName(std::string_view name) {
  const size_t cut = name.find_last_of("/\\");
  if (cut != std::string_view::npos) name.remove_prefix(cut + 1);
  if (name.empty() || name == "." || name == "..") return {};
  // A control character refuses the whole name instead of being removed. Bytes from 0x80 up pass,
  // so names in other encodings work.
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return {};
  return std::string(name);
}

std::string ThousandsSeparated(long long value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  std::string out;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    out += digits[i];
    // A comma follows a digit when the number of digits still to come is a multiple of three. In
    // 1234567 six follow the 1 and three follow the 4: "1,234,567". The second test prevents a
    // comma at the end.
    if ((n - i - 1) % 3 == 0 && i + 1 < n) out += ',';
  }
  return value < 0 ? "-" + out : out;
}

// State tied to one connection. The curl handle keeps a pointer to lastReply, so the handle has to
// be cleaned up before this object is deleted.
struct FtpClient::Impl {
  CURL* curl = nullptr;
  std::string base;  // "ftp://host:port/"
  std::string lastReply;  // the last 4xx/5xx reply of the server
  // Set once the server has refused MLSD, so later listings skip the attempt; Close clears it for
  // the next server.
  bool noMlsd = false;
};

namespace {

// libcurl passes its protocol trace here. Just the received reply lines matter, and a later error
// reply replaces an earlier one, for example "550 No such file".
int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  if (type != CURLINFO_HEADER_IN) return 0;
  std::string_view line = Trim(std::string_view(data, size));
  if (line.size() >= 3 && (line[0] == '4' || line[0] == '5'))
    *static_cast<std::string*>(user) = std::string(line);
  return 0;
}

size_t ToString(char* data, size_t size, size_t count, void* user) {
  auto* s = static_cast<std::string*>(user);
  // Returning fewer bytes than offered makes libcurl abort with a write error. The limit is tested
  // before appending, so the text may pass 64 MiB by one block.
  if (s->size() > (64u << 20)) return 0;  // a listing this large is refused
  s->append(data, size * count);
  return size * count;
}

// A download's bytes go to the new file beside the target.
struct FileSink {
  cw::AtomicFile* file = nullptr;
  int error = 0;  // errno of a failed write
};

size_t ToFile(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<FileSink*>(user);
  // Cleared first so that an old errno is not blamed for this write; a failure that sets none is
  // reported as EIO.
  errno = 0;
  if (!sink->file || !sink->file->Write(std::string_view(data, size * count))) {
    sink->error = errno != 0 ? errno : EIO;
    return 0;
  }
  return size * count;
}

// Groups libcurl's codes into the kinds callers distinguish. serverReplied matters just for codes
// not named here: an error reply from the server then counts as a refusal.
FtpFailure Classify(CURLcode rc, bool serverReplied) {
  switch (rc) {
    case CURLE_LOGIN_DENIED:
      return FtpFailure::LoginRefused;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_PORT_FAILED:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      return FtpFailure::NoConnection;
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
      return FtpFailure::Secure;
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_ACCEPT_TIMEOUT:
      return FtpFailure::TimedOut;
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_FTP_COULDNT_SET_TYPE:
    case CURLE_QUOTE_ERROR:
      return FtpFailure::Refused;
    case CURLE_PARTIAL_FILE:
      return FtpFailure::Partial;
    default:
      return serverReplied ? FtpFailure::Refused : FtpFailure::Other;
  }
}

// Escapes each folder name on its own so that the separating slashes survive: "a b//c" gives
// "a%20b/c/". The final slash makes libcurl treat the URL as a folder. An empty folder gives an
// empty text, meaning the start folder.
std::string Escaped(CURL* curl, const std::string& folder) {
  std::string out;
  std::string_view rest = folder;
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    std::string_view seg = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (seg.empty()) continue;
    char* e = Curl()->curl_easy_escape(curl, seg.data(), static_cast<int>(seg.size()));
    if (e) {
      out += e;
      out += '/';
      Curl()->curl_free(e);
    }
  }
  return out;
}

}  // namespace

FtpClient::FtpClient() : impl_(new Impl) {}

// Close comes first because the curl handle still refers to memory inside impl_.
FtpClient::~FtpClient() {
  Close();
  delete impl_;
}

void FtpClient::Fail(FtpFailure failure, std::string text) {
  failure_ = failure;
  error_ = std::move(text);
}

// May be called with no connection open. It leaves the failure kind and text alone, so the reason
// for a failed Connect can still be read afterwards.
void FtpClient::Close() {
  if (impl_->curl) Curl()->curl_easy_cleanup(impl_->curl);
  impl_->curl = nullptr;
  impl_->noMlsd = false;
  connected_ = false;
}

// Ends any earlier connection, sets the options that hold for the handle's whole life, then logs
// in with a request that transfers nothing. On failure the client is closed again.
bool FtpClient::Connect(const FtpServer& server, const std::string& account,
                        const std::string& password, const FtpOptions& options) {
  Close();
  Fail(FtpFailure::None, {});
  reply_.clear();
  localError_.clear();
  if (!server.ok) {
    Fail(FtpFailure::BadRequest, "bad server");
    return false;
  }
  if (!Curl()) {
    Fail(FtpFailure::Other, "libcurl.so.4");
    return false;
  }
  CURL* c = impl_->curl = Curl()->curl_easy_init();
  if (!c) {
    Fail(FtpFailure::Other, "curl");
    return false;
  }
  // A bare IPv6 address is put in brackets, or its colons would be read as the start of the port.
  const std::string host =
      server.host.find(':') != std::string::npos && server.host.front() != '['
          ? "[" + server.host + "]"
          : server.host;
  impl_->base = "ftp://" + host + ":" + std::to_string(server.port) + "/";
  Curl()->curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
  Curl()->curl_easy_setopt(c, CURLOPT_USERNAME, account.empty() ? "anonymous" : account.c_str());
  Curl()->curl_easy_setopt(c, CURLOPT_PASSWORD, password.c_str());
  Curl()->curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSec);
  Curl()->curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, options.connectTimeoutSec);
  // Together with the next option this ends a transfer that stays below one byte per second for
  // the stall time. A slow transfer that keeps moving has no overall time limit.
  Curl()->curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  Curl()->curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, options.stallTimeoutSec);
  // Keeps libcurl from using signals for its timeouts, which is needed when requests run in a
  // program with several threads.
  Curl()->curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // "-" lets libcurl choose the local address the server connects back to. Without this option the
  // transfer is passive.
  if (options.activeMode) Curl()->curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
  if (server.tls || options.requireTls) {
    // The session starts on the plain FTP port and must switch to TLS for both commands and data;
    // if the server cannot, the request fails instead of going on unencrypted.
    Curl()->curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    Curl()->curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to match the host name, in addition to the chain check
    // above.
    Curl()->curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty()) Curl()->curl_easy_setopt(c, CURLOPT_CAINFO, options.caFile.c_str());
  }
  // The debug callback is called only in verbose mode, so lastReply would stay empty without this.
  Curl()->curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
  Curl()->curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, OnDebug);
  Curl()->curl_easy_setopt(c, CURLOPT_DEBUGDATA, &impl_->lastReply);
  // Logging in needs no data connection: the start folder is only looked
  // at, not listed.
  Curl()->curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  connected_ = true;
  const bool ok = Perform(impl_->base, false, nullptr, nullptr);
  // Options stay on the handle. Left on, this one would make later listings and downloads arrive
  // without content.
  Curl()->curl_easy_setopt(c, CURLOPT_NOBODY, 0L);
  if (!ok) {
    const std::string why = error_;
    Close();
    error_ = why;
    return false;
  }
  return true;
}

// Runs one request on the shared handle. Since options persist from one request to the next,
// everything that varies is set again here. With body the bytes go to that text, otherwise to
// file; Connect passes neither because it expects no data.
bool FtpClient::Perform(const std::string& url, bool mlsd, std::string* body,
                        cw::AtomicFile* file) {
  CURL* c = impl_->curl;
  impl_->lastReply.clear();
  FileSink sink{file};
  Curl()->curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  // Null restores libcurl's own command, a plain listing for a folder URL and a retrieval for a
  // file URL. Otherwise MLSD would carry over to the next request.
  Curl()->curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, mlsd ? "MLSD" : nullptr);
  // Binary mode keeps line ends unchanged, so the byte count can be compared with the size the
  // server states.
  Curl()->curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 0L);
  if (body) {
    Curl()->curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, ToString);
    Curl()->curl_easy_setopt(c, CURLOPT_WRITEDATA, body);
  } else {
    Curl()->curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, ToFile);
    Curl()->curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  }
  const CURLcode rc = Curl()->curl_easy_perform(c);
  // The sink lives only for this request.
  Curl()->curl_easy_setopt(c, CURLOPT_WRITEDATA, nullptr);
  if (rc == CURLE_OK) return true;
  reply_ = impl_->lastReply;
  Fail(Classify(rc, !reply_.empty()), !reply_.empty() ? reply_ : Curl()->curl_easy_strerror(rc));
  // A failed local write reaches libcurl as a general write error. It replaces the classification
  // just made, so the user is told about the disk and not about the server.
  if (rc == CURLE_WRITE_ERROR && file && sink.error != 0) {
    localError_ = cw::CFileException::FromErrno(sink.error, file->Target().string())
                      .GetErrorMessage();
    Fail(FtpFailure::LocalFile, file->Target().string() + ": " + std::strerror(sink.error));
  }
  return false;
}

// Tries MLSD unless this connection is known to refuse it, then the plain listing. *out is emptied
// first, so it holds no old entries after a failure.
bool FtpClient::List(const std::string& folder, std::vector<FtpEntry>* out) {
  Fail(FtpFailure::None, {});
  reply_.clear();
  localError_.clear();
  out->clear();
  if (!connected_) {
    Fail(FtpFailure::BadRequest, "not connected");
    return false;
  }
  const std::string url = impl_->base + Escaped(impl_->curl, folder);
  std::string body;
  if (!impl_->noMlsd) {
    if (Perform(url, true, &body, nullptr)) {
      *out = ParseMlsd(body);
      return true;
    }
    // Only a refused command falls back; a refused login or folder does not.
    const std::string reply = impl_->lastReply;
    // These codes say that the command is unknown, malformed or not supported. A reply such as
    // "550" concerns the folder itself, and the plain listing would fail there too.
    if (reply.rfind("500", 0) != 0 && reply.rfind("501", 0) != 0 && reply.rfind("502", 0) != 0 &&
        reply.rfind("504", 0) != 0)
      return false;
    impl_->noMlsd = true;
    body.clear();
  }
  if (!Perform(url, false, &body, nullptr)) return false;
  *out = ParseList(body);
  return true;
}

// A negative listedSize means the size is unknown, while 0 is a known size. replaceUnchecked is
// asked just when no size is known and the target exists.
bool FtpClient::Download(const std::string& folder, const std::string& name,
                         const std::string& localPath, long long listedSize,
                         const std::function<bool()>& replaceUnchecked) {
  Fail(FtpFailure::None, {});
  reply_.clear();
  localError_.clear();
  sizeChecked_ = false;
  // The name is reduced to its last part before it goes into the URL; the folder has to come
  // through its own parameter.
  const std::string plain = PlainRemoteName(name);
  if (!connected_ || plain.empty()) {
    Fail(FtpFailure::BadRequest, connected_ ? "bad name" : "not connected");
    return false;
  }
  // The bytes go to a new file beside the target, which replaces the
  // target only once the whole file came: a failed transfer leaves the
  // user's file as it was.
  cw::AtomicFile out;
  cw::CFileException fileError;
  if (!out.Create(localPath, &fileError)) {
    localError_ = fileError.GetErrorMessage();
    Fail(FtpFailure::LocalFile, localPath + ": " + std::strerror(fileError.m_lOsError));
    return false;
  }
  std::string url = impl_->base + Escaped(impl_->curl, folder);
  char* e = Curl()->curl_easy_escape(impl_->curl, plain.data(), static_cast<int>(plain.size()));
  url += e ? e : "";
  if (e) Curl()->curl_free(e);
  if (!Perform(url, false, nullptr, &out)) return false;  // out removes the new file
  // A server may close the data connection early and still report
  // success: what came is held against every size known.
  curl_off_t got = -1, announced = -1;
  Curl()->curl_easy_getinfo(impl_->curl, CURLINFO_SIZE_DOWNLOAD_T, &got);
  Curl()->curl_easy_getinfo(impl_->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
  bool known = false;
  // Each known size must match exactly. With 1000 announced and 800 received the result is Partial
  // with "800 of 1000 bytes", and the target stays untouched because Commit is not reached.
  for (const long long size : {static_cast<long long>(announced), listedSize}) {
    if (size < 0) continue;
    known = true;
    if (size != static_cast<long long>(got)) {
      Fail(FtpFailure::Partial, std::to_string(got) + " of " + std::to_string(size) + " bytes");
      return false;
    }
  }
  sizeChecked_ = known;
  std::error_code ec;
  // With no size to compare, an existing file is replaced only after a yes; a missing callback
  // counts as no. A target that does not exist yet needs no question, as nothing can be lost.
  if (!known && std::filesystem::exists(localPath, ec) &&
      !(replaceUnchecked && replaceUnchecked())) {
    Fail(FtpFailure::Unchecked, "no size known");
    return false;
  }
  // Must stay the last step: before it every early return leaves the target as it was.
  if (!out.Commit(&fileError)) {
    localError_ = fileError.GetErrorMessage();
    Fail(FtpFailure::LocalFile, localPath + ": " + std::strerror(fileError.m_lOsError));
    return false;
  }
  return true;
}

}  // namespace tv::net
