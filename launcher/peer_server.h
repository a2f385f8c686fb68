#pragma once
// The listening side of peer_link.h, for any program that Halvion7 (or the
// installer) should reach: a local socket "<PrivateTempBase()>/<Program>.<pid>.sock"
// answering "state", "activate", "close" and "quit" through the handlers.
// Connections from another uid are dropped (SO_PEERCRED).
#include <QLocalServer>
#include <QObject>
#include <functional>
#include <string>

namespace cw::launcher {

class PeerServer : public QObject {
  Q_OBJECT
 public:
  struct Handlers {
    std::function<std::string()> state;  // the folder shown, "" when none
    std::function<void()> activate;
    std::function<void()> close;
    std::function<void()> quit;
  };
  PeerServer(std::string program, Handlers handlers, QObject* parent = nullptr);
  ~PeerServer() override;
  // Starts listening; false when no private folder or socket could be had.
  bool Listen();
  QString SocketPath() const;
  void Close();

 private:
  std::string program_;
  Handlers handlers_;
  QLocalServer* server_;
};

}  // namespace cw::launcher
