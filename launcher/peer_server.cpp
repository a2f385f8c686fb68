/*
 * Accepts connections on a per-process local socket and answers each request line with one line,
 * calling the handlers given at construction. Connections are handled by signals, so the owner's
 * event loop must run for requests to be served. Listen chooses the socket path from the program
 * name and pid, and Close may be called repeatedly.
 */
#include "launcher/peer_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QLocalSocket>
#include <QWidget>

#include "platform/temp_dir.h"

namespace cw::launcher {

PeerServer::Handlers PeerServer::ForWindow(std::function<QWidget*()> window,
                                           std::function<std::string()> state) {
  Handlers h;
  h.state = std::move(state);
  // The window is looked up on each request, not stored, so it may be created or go away while the
  // server runs.
  h.activate = [window] {
    QWidget* w = window();
    if (!w) return;
    if (w->isMinimized()) w->showNormal();
    w->raise();
    w->activateWindow();
  };
  h.close = [window] {
    if (QWidget* w = window()) w->close();
  };
  h.quit = h.close;
  return h;
}

PeerServer::PeerServer(std::string program, Handlers handlers, QObject* parent)
    : QObject(parent), program_(std::move(program)), handlers_(std::move(handlers)),
      server_(new QLocalServer(this)) {
  // Must be set before listen, which applies the access rights when it creates the socket.
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* s = server_->nextPendingConnection()) {
      ucred cred{};
      socklen_t len = sizeof cred;
      if (::getsockopt(static_cast<int>(s->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 ||
          cred.uid != ::getuid()) {
        s->abort();
        s->deleteLater();
        continue;
      }
      connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
      connect(s, &QLocalSocket::readyRead, this, [this, s] {
        // One readyRead may bring several requests or only part of one; an unfinished line stays
        // buffered until its newline arrives.
        while (s->canReadLine()) {
          QByteArray line = s->readLine(256).trimmed();
          std::string answer;
          std::function<void()> after;
          if (line == "state" && handlers_.state) answer = handlers_.state();
          else if (line == "activate") after = handlers_.activate;
          else if (line == "close") after = handlers_.close;
          else if (line == "quit") after = handlers_.quit;
          // A newline ends the answer for the reader, so one inside a folder name becomes a space:
          // "/a\nb" is sent as "/a b".
          for (char& c : answer)
            if (c == '\n') c = ' ';
          s->write(QByteArray::fromStdString(answer + "\n"));
          // The answer is pushed out before the handler runs, because "close" or "quit" may end
          // the program and the reply would be lost.
          s->flush();
          if (after) after();
        }
      });
    }
  });
}

PeerServer::~PeerServer() { Close(); }

bool PeerServer::Listen() {
  std::filesystem::path base = PrivateTempBase();
  if (base.empty()) return false;
  std::filesystem::path name = base / (program_ + "." + std::to_string(::getpid()) + ".sock");
  QString path = QString::fromStdString(name.string());
  // A process that crashed under the same pid may have left its socket file, and listen would fail
  // on the existing name.
  QLocalServer::removeServer(path);
  return server_->listen(path);
}

QString PeerServer::SocketPath() const { return server_->fullServerName(); }

void PeerServer::Close() {
  if (server_->isListening()) server_->close();
}

}  // namespace cw::launcher
