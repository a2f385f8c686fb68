/*
 * Lets running instances of a program find and raise one another over local sockets in a shared
 * folder. Start opens this instance's socket, and OnConnection answers a request line with a reply
 * line and then disconnects. The asking side goes through AskPeers, which queries several sockets
 * in parallel inside a nested event loop: Instances builds its sorted list on it, FindDrawing
 * searches that list, and Activate sends the request to raise a window. The socket's file name
 * serves as the instance id throughout. The two free functions do the same from outside, through a
 * temporary link that is not started.
 */
#include "cad/shell/frame/instance_link.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>
#include <memory>

namespace tv {

namespace {

// Bounds a request or reply on both sides: a peer that sends more than this without a line end is
// given up.
constexpr qint64 kMaxLine = 64 * 1024;

QJsonObject InfoJson(const InstanceInfo& i) {
  QJsonObject o;
  o[QStringLiteral("title")] = i.title;
  o[QStringLiteral("path")] = i.drawingPath;
  // Sent as text because a JSON number is commonly held as a double, which is exact for integers
  // only up to 2^53; InfoFromJson reads it back with toLongLong.
  o[QStringLiteral("activated")] = QString::number(i.activated);
  o[QStringLiteral("minimized")] = i.minimized;
  return o;
}

bool InfoFromJson(const QByteArray& line, InstanceInfo& i) {
  QJsonParseError err{};
  const QJsonDocument doc = QJsonDocument::fromJson(line, &err);
  // An empty line fails to parse as well, which is how Instances drops the peers that gave no
  // answer.
  if (err.error != QJsonParseError::NoError || !doc.isObject()) return false;
  const QJsonObject o = doc.object();
  i.title = o.value(QStringLiteral("title")).toString();
  i.drawingPath = o.value(QStringLiteral("path")).toString();
  i.activated = o.value(QStringLiteral("activated")).toString().toLongLong();
  i.minimized = o.value(QStringLiteral("minimized")).toBool();
  return true;
}

QString CleanPath(const QString& p) {
  if (p.isEmpty()) return {};
  return QDir::cleanPath(QFileInfo(p).absoluteFilePath());
}

// One request to each of the named peers at once; answers[i] is the reply
// line of peers[i] (empty when none came).  A peer that refuses the
// connection is dead: its socket file is removed.
std::vector<QByteArray> AskPeers(const QString& folder, const QStringList& peers,
                                 const QByteArray& request, int timeoutMs) {
  std::vector<QByteArray> answers(static_cast<std::size_t>(peers.size()));
  if (peers.isEmpty()) return answers;
  QEventLoop loop;
  // Counts the peers still undecided; the loop ends when it reaches 0 or when the timer fires,
  // whichever is first.
  int open = static_cast<int>(peers.size());
  std::vector<std::unique_ptr<QLocalSocket>> sockets;
  auto done = [&] {
    if (--open == 0) loop.quit();
  };
  for (qsizetype i = 0; i < peers.size(); ++i) {
    auto s = std::make_unique<QLocalSocket>();
    QLocalSocket* sp = s.get();
    // One socket can report a reply, an error and a disconnect. The shared flag lets the first of
    // them count and ignores the rest; otherwise one peer could lower the counter twice and end
    // the wait before another had answered.
    auto finished = std::make_shared<bool>(false);
    auto finish = [finished, &done] {
      if (*finished) return;
      *finished = true;
      done();
    };
    const QString path = folder + QLatin1Char('/') + peers[i];
    QObject::connect(sp, &QLocalSocket::connected, sp, [sp, request] { sp->write(request); });
    QObject::connect(sp, &QLocalSocket::readyRead, sp, [sp, &answers, i, finish] {
      // A reply may arrive in pieces; without a full line yet, the handler waits for the next
      // readyRead.
      if (sp->canReadLine()) {
        answers[static_cast<std::size_t>(i)] = sp->readLine(kMaxLine).trimmed();
        finish();
      } else if (sp->bytesAvailable() > kMaxLine) {
        finish();
      }
    });
    QObject::connect(sp, &QLocalSocket::disconnected, sp, finish);
    QObject::connect(
        sp, &QLocalSocket::errorOccurred, sp, [path, finish](QLocalSocket::LocalSocketError e) {
          if (e == QLocalSocket::ConnectionRefusedError || e == QLocalSocket::ServerNotFoundError)
            QLocalServer::removeServer(path);
          finish();
        });
    // The connection can succeed or fail inside this call, so the handlers are connected before it
    // and the counter starts at the full number of peers.
    sp->connectToServer(path);
    sockets.push_back(std::move(s));
  }
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  // If all peers were settled during the loop above, quit() has already run and would not stop a
  // loop started later; the test avoids waiting out the timeout for nothing. User input is held
  // back so that no click or key is handled in the middle of a query.
  if (open > 0) loop.exec(QEventLoop::ExcludeUserInputEvents);
  // Aborting can still emit disconnected, so it is done while the counter and the loop that the
  // handlers refer to exist.
  for (auto& s : sockets) s->abort();
  return answers;
}

}  // namespace

QString SameFileKey(const QString& path) {
  const QString clean = CleanPath(path);
  if (clean.isEmpty()) return {};
  std::error_code ec;
  const std::filesystem::path real =
      std::filesystem::weakly_canonical(std::filesystem::path(QFile::encodeName(clean).toStdString()), ec);
  // When the links cannot be resolved, the cleaned absolute path serves as the key.
  if (ec || real.empty()) return clean;
  return QFile::decodeName(QByteArray::fromStdString(real.string()));
}

InstanceLink::InstanceLink(const QString& folder, const QString& name, QObject* parent)
    : QObject(parent),
      folder_(folder),
      name_(name.isEmpty() ? QString::number(QCoreApplication::applicationPid()) : name) {}

InstanceLink::~InstanceLink() {
  if (server_) server_->close();
}

QString InstanceLink::DefaultFolder(const QString& program,
                                    const std::filesystem::path& profileFile) {
  QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (base.isEmpty())
    base = QDir::tempPath() + QStringLiteral("/cw-runtime-") + QString::number(::getuid());
  // The path is normalised before hashing, so /a/./b and /a/b give the same folder. The first 12
  // of the 40 hex digits are kept, which also helps the socket path stay within the short limit
  // systems set for it.
  const QByteArray key = QCryptographicHash::hash(
      QByteArray::fromStdString(profileFile.lexically_normal().string()), QCryptographicHash::Sha1);
  return base + QStringLiteral("/cw-") + program + QLatin1Char('-') +
         QString::fromLatin1(key.toHex().left(12));
}

bool InstanceLink::Start() {
  // A second call reports the current state and does not try again, even after a failed listen.
  if (server_) return server_->isListening();
  QDir().mkpath(folder_);
  const QByteArray f = QFile::encodeName(folder_);
  // lstat does not follow a symbolic link, so a link standing in the folder's place fails the
  // directory test.
  struct stat st {};
  // The folder must be this user's own and closed to others.
  if (::lstat(f.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
    return false;
  // Mode 0755, for example, leaves 055 under the mask and is tightened to 0700; a folder that is
  // already 0700 is left alone.
  if ((st.st_mode & 077) != 0 && ::chmod(f.constData(), 0700) != 0) return false;
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  const QString path = folder_ + QLatin1Char('/') + name_;
  // A socket file left by a process that ended without closing would make listen fail, so any file
  // of this name is removed first.
  QLocalServer::removeServer(path);
  connect(server_, &QLocalServer::newConnection, this, &InstanceLink::OnConnection);
  if (!server_->listen(path)) return false;
  if (activated_ == 0) MarkActivated();
  return true;
}

bool InstanceLink::Listening() const { return server_ && server_->isListening(); }

void InstanceLink::MarkActivated() {
  // The value grows even when the clock stands still or is set back: after 1000, a clock reading
  // of 990 gives 1001.
  activated_ = std::max(QDateTime::currentMSecsSinceEpoch(), activated_ + 1);
}

InstanceInfo InstanceLink::SelfInfo() const {
  InstanceInfo i;
  i.id = name_;
  // The callbacks are optional; one that is not set reports an empty string, or false for
  // minimized.
  i.title = title ? title() : QString();
  i.drawingPath = drawingPath ? CleanPath(drawingPath()) : QString();
  i.activated = activated_;
  i.minimized = minimized && minimized();
  i.self = true;
  return i;
}

void InstanceLink::OnConnection() {
  // Several connections may be waiting behind one signal, so the queue is emptied.
  while (QLocalSocket* s = server_->nextPendingConnection()) {
    connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
    connect(s, &QLocalSocket::readyRead, this, [this, s] {
      if (!s->canReadLine()) {
        if (s->bytesAvailable() > kMaxLine) s->abort();
        return;
      }
      const QByteArray request = s->readLine(kMaxLine).trimmed();
      QByteArray reply;
      if (request == "INFO") {
        reply = QJsonDocument(InfoJson(SelfInfo())).toJson(QJsonDocument::Compact);
      } else if (request == "ACTIVATE") {
        // The answer goes first; the window comes up after this event.
        QPointer<InstanceLink> self(this);
        QTimer::singleShot(0, this, [self] {
          if (self && self->activate) self->activate();
        });
        reply = "OK";
      } else {
        reply = "?";
      }
      s->write(reply + '\n');
      s->flush();
      // Disconnecting waits for unsent data to be written, so the reply is not cut off.
      s->disconnectFromServer();
    });
  }
}

std::vector<InstanceInfo> InstanceLink::Instances(int timeoutMs) const {
  std::vector<InstanceInfo> list{SelfInfo()};
  QStringList peers;
  // On Unix, QDir lists sockets as system entries; without QDir::System no peer would be found.
  const QFileInfoList entries = QDir(folder_).entryInfoList(QDir::System | QDir::Files);
  for (const QFileInfo& e : entries)
    if (e.fileName() != name_) peers << e.fileName();
  const std::vector<QByteArray> answers =
      AskPeers(folder_, peers, QByteArrayLiteral("INFO\n"), timeoutMs);
  for (qsizetype i = 0; i < peers.size(); ++i) {
    InstanceInfo info;
    if (!InfoFromJson(answers[static_cast<std::size_t>(i)], info)) continue;
    // The reply carries no id, so it comes from the socket's file name; self keeps its default of
    // false.
    info.id = peers[i];
    list.push_back(info);
  }
  // The sort is stable, so on equal times this instance, put in first, stays ahead of its peers.
  std::stable_sort(list.begin(), list.end(), [](const InstanceInfo& a, const InstanceInfo& b) {
    return a.activated > b.activated;
  });
  return list;
}

std::optional<InstanceInfo> InstanceLink::FindDrawing(const QString& path, int timeoutMs) const {
  // Another spelling of the same file (a symbolic link, a relative path,
  // dot segments) is the same drawing.
  const QString want = SameFileKey(path);
  if (want.isEmpty()) return std::nullopt;
  // The list runs from the latest activation down, so of several instances with the drawing open
  // the most recent is returned; that can be this one.
  for (const InstanceInfo& i : Instances(timeoutMs))
    if (!i.drawingPath.isEmpty() && SameFileKey(i.drawingPath) == want) return i;
  return std::nullopt;
}

bool InstanceLink::Activate(const QString& id, int timeoutMs) const {
  if (id == name_) {
    if (activate) activate();
    return true;
  }
  // The id becomes a file name under the folder, and a slash would lead to a path elsewhere.
  if (id.isEmpty() || id.contains(QLatin1Char('/'))) return false;
  const std::vector<QByteArray> answers =
      AskPeers(folder_, {id}, QByteArrayLiteral("ACTIVATE\n"), timeoutMs);
  // One peer was asked, so there is exactly one answer; it is empty after a timeout or a refused
  // connection, which gives false.
  return answers.front() == "OK";
}

bool ActivateAnyInstance(const QString& folder, int timeoutMs) {
  // A probe that never listens: it only asks the others.
  InstanceLink probe(folder, QStringLiteral("probe-") +
                                 QString::number(QCoreApplication::applicationPid()));
  // The probe lists itself too, hence the self test. A peer that does not confirm is passed over
  // for the next, and each attempt may take up to timeoutMs on top of the first query.
  for (const InstanceInfo& i : probe.Instances(timeoutMs))
    if (!i.self && probe.Activate(i.id, timeoutMs)) return true;
  return false;
}

bool ActivateInstanceWithDrawing(const QString& folder, const QString& path, int timeoutMs) {
  InstanceLink probe(folder, QStringLiteral("probe-") +
                                 QString::number(QCoreApplication::applicationPid()));
  const std::optional<InstanceInfo> found = probe.FindDrawing(path, timeoutMs);
  // The search and the request wait separately, so the call can take about twice timeoutMs.
  return found && !found->self && probe.Activate(found->id, timeoutMs);
}

}  // namespace tv
