/*
 * Keeps a list of FTP sites as numbered values of a profile section, and their passwords in a
 * separate store under a key built from account and server. The keyring store reads its memory
 * store first and then the keyring; it writes to the keyring and turns to memory when that fails.
 * Keyring jobs are asynchronous, so each one is waited for in a local event loop. Once available_
 * is cleared nothing sets it again, and the store works from memory from then on.
 */
#include "cad/tools/network/ftp_sites.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QString>

#include "platform/profile.h"

namespace tv::net {

namespace {

constexpr std::string_view kSection = "FTP";

// Numbered "Item#0", "Item#1" ...: a profile key cannot start with '#'.
std::string ValueName(size_t i) { return "Item#" + std::to_string(i); }

// The job lives on the caller's stack, so it must not delete itself: its error and text are read
// after the loop has ended.
int KeyringJob(QKeychain::Job& job) {
  job.setAutoDelete(false);
  job.setInsecureFallback(false);
  QEventLoop loop;
  QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
  job.start();
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  return job.error();
}

// These errors concern the keyring as a whole. A missing entry is not among them, so Read returns
// false for it and goes on asking the keyring for other keys.
bool Unreachable(int error) {
  return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented ||
         error == QKeychain::AccessDenied || error == QKeychain::OtherError;
}

}  // namespace

FtpSite SplitSiteEntry(std::string_view entry) {
  while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
  FtpSite s;
  const size_t sp = entry.find(' ');
  s.server = std::string(entry.substr(0, sp));
  if (sp != std::string_view::npos) s.account = std::string(entry.substr(sp + 1));
  return s;
}

std::string SiteEntryText(const FtpSite& site) {
  return site.account.empty() ? site.server : site.server + " " + site.account;
}

std::vector<FtpSite> LoadFtpSites(const cw::Profile& profile) {
  std::vector<FtpSite> sites;
  for (size_t i = 0;; ++i) {
    const std::string v = profile.GetString(kSection, ValueName(i));
    if (v.empty()) break;
    sites.push_back(SplitSiteEntry(v));
  }
  return sites;
}

bool SaveFtpSites(cw::Profile& profile, const std::vector<FtpSite>& sites) {
  // The old length has to be known before anything is deleted. Saving 2 sites over 5 deletes
  // Item#0 to Item#4 and writes Item#0 and Item#1, so no old tail is loaded later.
  const size_t old = LoadFtpSites(profile).size();
  cw::Profile::Batch batch(profile);
  for (size_t i = 0; i < old; ++i) profile.DeleteKey(kSection, ValueName(i));
  for (size_t i = 0; i < sites.size(); ++i)
    profile.WriteString(kSection, ValueName(i), SiteEntryText(sites[i]));
  return batch.Commit();
}

std::string PasswordKey(const FtpSite& site) { return site.account + "@" + site.server; }

bool MemoryPasswordStore::Read(const std::string& key, std::string* password) {
  auto it = passwords_.find(key);
  if (it == passwords_.end()) return false;
  *password = it->second;
  return true;
}
void MemoryPasswordStore::Write(const std::string& key, const std::string& password) {
  passwords_[key] = password;
}
void MemoryPasswordStore::Remove(const std::string& key) { passwords_.erase(key); }

KeyringPasswordStore::KeyringPasswordStore(std::string service) : service_(std::move(service)) {}

bool KeyringPasswordStore::Read(const std::string& key, std::string* password) {
  if (memory_.Read(key, password)) return true;
  if (!available_) return false;
  QKeychain::ReadPasswordJob job(QString::fromStdString(service_));
  job.setKey(QString::fromStdString(key));
  const int error = KeyringJob(job);
  if (error == QKeychain::NoError) {
    *password = job.textData().toStdString();
    return true;
  }
  if (Unreachable(error)) available_ = false;
  return false;
}

void KeyringPasswordStore::Write(const std::string& key, const std::string& password) {
  if (available_) {
    QKeychain::WritePasswordJob job(QString::fromStdString(service_));
    job.setKey(QString::fromStdString(key));
    job.setTextData(QString::fromStdString(password));
    if (KeyringJob(job) == QKeychain::NoError) {
      // Read looks in memory first, so an older copy left there would hide the password just
      // stored.
      memory_.Remove(key);
      return;
    }
    // A failed write, whatever its error, moves the store to memory.
    available_ = false;
  }
  memory_.Write(key, password);
}

void KeyringPasswordStore::Remove(const std::string& key) {
  memory_.Remove(key);
  if (!available_) return;
  QKeychain::DeletePasswordJob job(QString::fromStdString(service_));
  job.setKey(QString::fromStdString(key));
  KeyringJob(job);
}

}  // namespace tv::net
