#pragma once
// The running instances of a program find each other through per-user local
// sockets: each instance listens on a socket of its own in a private folder
// (under the user's runtime folder, one folder per program and profile) and
// answers two requests: what it shows (title, drawing, last activation,
// minimised) and "come to the front".  Window titles are not enumerated:
// other programs' windows cannot be listed on every desktop.
//
// Requests are one line ("INFO" or "ACTIVATE"); the answer is one line of
// JSON.  A socket whose instance is gone is removed by the first instance
// that finds it dead.  Queries wait in a local event loop (at most the
// timeout), so instances in one process answer each other too.
#include <QObject>
#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class QLocalServer;

namespace tv {

struct InstanceInfo {
  QString id;  // the instance's socket name
  QString title;  // its window title without the " - <program>" suffix
  QString drawingPath;  // the open drawing (absolute), empty for none
  qint64 activated = 0;  // when it was last activated (larger is later)
  bool minimized = false;
  bool self = false;  // this instance
};

class InstanceLink : public QObject {
  Q_OBJECT
 public:
  // folder: the folder of the instances' sockets; name: this instance's
  // socket name in it (empty: the process id).
  explicit InstanceLink(const QString& folder, const QString& name = {}, QObject* parent = nullptr);
  ~InstanceLink() override;

  // The folder of the program's instances on this profile: the user's
  // runtime folder + "/cw-<program>-<hash of the profile file>".
  static QString DefaultFolder(const QString& program, const std::filesystem::path& profileFile);

  // Makes the folder (0700) and listens; false when that fails (the
  // instance then sees only itself).
  bool Start();
  bool Listening() const;
  QString Id() const { return name_; }

  // What this instance reports, asked when a request comes in.
  std::function<QString()> title;
  std::function<QString()> drawingPath;
  std::function<bool()> minimized;
  // Restores a minimised window, else brings it to the front.
  std::function<void()> activate;
  // Records that this instance's window was activated now.
  void MarkActivated();
  qint64 Activated() const { return activated_; }

  // The live instances, this one included, most recently activated first.
  std::vector<InstanceInfo> Instances(int timeoutMs = 500) const;
  int Count(int timeoutMs = 500) const { return static_cast<int>(Instances(timeoutMs).size()); }
  // The instance that has the drawing open (the paths compared as
  // SameFileKey gives them); nothing when none has.
  std::optional<InstanceInfo> FindDrawing(const QString& path, int timeoutMs = 500) const;
  // Asks instance id to come to the front (this instance directly).
  bool Activate(const QString& id, int timeoutMs = 500) const;

 private:
  InstanceInfo SelfInfo() const;
  void OnConnection();

  QString folder_;
  QString name_;
  QLocalServer* server_ = nullptr;
  qint64 activated_ = 0;
};

// The key under which two spellings of a path name the same file: made
// absolute against the working folder, dot segments removed, symbolic links
// resolved (for a file that does not exist yet, those of its folders that
// do).  The name, not the inode: a drawing replaced by an atomic save keeps
// its name but gets a new inode.  Empty for an empty path.
QString SameFileKey(const QString& path);

// Brings the most recently activated instance listening in folder to the
// front (another program's instances, asked from outside): true when one
// answered.
bool ActivateAnyInstance(const QString& folder, int timeoutMs = 500);

// Brings the instance listening in folder that has the drawing open to the
// front (asked from outside, before this process has an instance of its
// own): true when one has it and answered.
bool ActivateInstanceWithDrawing(const QString& folder, const QString& path,
                                 int timeoutMs = 500);

}  // namespace tv
