#pragma once
// The FTP sites the user entered and their passwords.
//
// The profile's section "FTP" keeps the sites as "Item#0", "Item#1", ... (most
// recently used first), each "server account" (the account may hold
// blanks).  Passwords never go to the profile: they live in the desktop
// keyring, or, without one, only in memory for the program's run.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cw {
class Profile;
}

namespace tv::net {

struct FtpSite {
  std::string server;  // UTF-8
  std::string account;
  bool operator==(const FtpSite&) const = default;
};

// "server account with blanks" → {server, account}: the server is the text
// before the first blank, the account the rest.
FtpSite SplitSiteEntry(std::string_view entry);
std::string SiteEntryText(const FtpSite& site);

// Reads "Item#0", "Item#1", ... until the first empty or missing value.
std::vector<FtpSite> LoadFtpSites(const cw::Profile& profile);
// Deletes the values "Item#0" ... of the list the profile held and writes the
// list from "Item#0" on.
bool SaveFtpSites(cw::Profile& profile, const std::vector<FtpSite>& sites);

// Where passwords are kept; the key names account and server.
class PasswordStore {
 public:
  virtual ~PasswordStore() = default;
  virtual bool Read(const std::string& key, std::string* password) = 0;
  virtual void Write(const std::string& key, const std::string& password) = 0;
  virtual void Remove(const std::string& key) = 0;
};
std::string PasswordKey(const FtpSite& site);

// Passwords of this run only.
class MemoryPasswordStore : public PasswordStore {
 public:
  bool Read(const std::string& key, std::string* password) override;
  void Write(const std::string& key, const std::string& password) override;
  void Remove(const std::string& key) override;

 private:
  std::map<std::string, std::string> passwords_;
};

// The desktop keyring (QtKeychain, no plain-text fallback); when it cannot
// be reached, the passwords of this run stay in memory instead.
class KeyringPasswordStore : public PasswordStore {
 public:
  explicit KeyringPasswordStore(std::string service = "CW Tevara7 FTP");
  bool Read(const std::string& key, std::string* password) override;
  void Write(const std::string& key, const std::string& password) override;
  void Remove(const std::string& key) override;
  bool KeyringAvailable() const { return available_; }

 private:
  std::string service_;
  bool available_ = true;
  MemoryPasswordStore memory_;
};

}  // namespace tv::net
