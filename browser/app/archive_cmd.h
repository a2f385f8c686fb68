#pragma once
// The archive (32860) and mail (57612) commands on the selected files.
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace lm {

class CViewerApp;

// The selected files of the list or the panes, full paths in order.
std::vector<std::string> SelectedPaths(CViewerApp& app);

struct ArchiveHooks {
  // The save chooser: filters as given, the chosen path or empty.
  std::function<QString(QWidget* parent, const QString& folder, const QStringList& filters, const QString& suffix)>
      saveName;
  // Runs a program and waits (working folder, arguments); its exit code.
  std::function<int(const QString& program, const QStringList& args, const QString& folder)> run;
  // Starts a program without waiting.
  std::function<bool(const QString& program, const QStringList& args)> start;
};
ArchiveHooks& ArchiveHooksOf();

// Makes or refreshes an archive: "" nothing made, "|name" an archive
// selected on its own was refreshed, "name" a new archive in the current
// folder.
std::string MakeArchive(CViewerApp& app, const std::vector<std::string>& paths);
void SendMail(CViewerApp& app, const std::vector<std::string>& paths);

void OnArchive(CViewerApp& app);
void OnSendMail(CViewerApp& app);

}  // namespace lm
