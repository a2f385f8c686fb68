#pragma once
// Halvion7's invisible main object: the tray icon, its two menus and the
// commands they send.
#include <QObject>
#include <QSystemTrayIcon>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

namespace cw::launcher {

class CQuickMenu;
class PeerServer;

class CMainWnd : public QObject {
  Q_OBJECT
 public:
  explicit CMainWnd(std::filesystem::path folder, QObject* parent = nullptr);
  ~CMainWnd() override;

  // Adds the tray icon once a tray host is there (checked again every
  // second until one is).
  void CreateTrayWindow();
  // The menus as they would be shown now (rebuilt on every call).
  std::unique_ptr<CQuickMenu> BuildProgramsMenu();
  std::unique_ptr<CQuickMenu> BuildExitMenu();
  void OnCommand(int id);

  // Starting a program found beside the launcher or on PATH; by default a
  // detached process of the absolute path, and a message when the file is
  // missing or does not start.
  std::function<void(const std::filesystem::path&)> start;
  // A message box (owned by no window).
  std::function<void(const QString&)> message;
  QSystemTrayIcon* Tray() { return tray_; }

 private:
  void ShowMenu(std::unique_ptr<CQuickMenu> menu);
  void ListenForPeers();
  void OnBrowser(const char* program);
  void StartProgram(std::string_view name);
  std::filesystem::path folder_;
  QSystemTrayIcon* tray_ = nullptr;
  PeerServer* server_ = nullptr;
  std::unique_ptr<CQuickMenu> option_;
};

}  // namespace cw::launcher
