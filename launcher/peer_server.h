#pragma once
// The listening side of peer_link.h, for any program that Halvion7 (or the
// installer) should reach: a local socket "<PrivateTempBase()>/<Program>.<pid>.sock"
// answering "state", "activate", "close" and "quit" through the handlers.
// Connections from another uid are dropped (SO_PEERCRED).
#include <QLocalServer>
#include <QObject>
#include <functional>
#include <string>

class QWidget;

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
  // The handlers of a program with one main window (window() may give
  // null): "activate" restores a minimized window and raises it, "close" and
  // "quit" close it as its own close box does.
  static Handlers ForWindow(std::function<QWidget*()> window, std::function<std::string()> state);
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
