#pragma once
// How the programs of the family find and start one another, and how they
// hand a file or an address to the desktop.
//
// The programs lie in one folder (of the build and of an installation): a
// program is looked for beside the running one first, then on PATH.  A
// program that cannot be found or started is reported to the user in a
// message box (the caller's), never only in a log.
//
// The desktop's opener (xdg-open) may report its failure only through its
// exit status, after it has started: OpenWithDesktop watches it and calls
// back when it fails.
#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <string_view>

namespace cw::launcher {

// The folder of the running program; empty when the system does not say.
std::filesystem::path OwnProgramFolder();

// The executable file `name` in folder (the running program's folder when
// empty), else the first one of that name in the folders of pathList (a
// PATH value; the process's PATH when null); empty when neither has one.
std::filesystem::path FindFamilyProgram(std::string_view name, const std::filesystem::path& folder = {},
                                        const char* pathList = nullptr);

// The message of a program that is in none of the places looked at.
QString ProgramNotFoundText(std::string_view name, const std::filesystem::path& folder = {});
// The message of a program that was found but did not start.
QString ProgramNotStartedText(const std::filesystem::path& program);

// Starts the family's program `name` (found by FindFamilyProgram) with the
// arguments, not waiting for it.  false, with the message for the user in
// *message, when it is not found or does not start.
bool StartFamilyProgram(std::string_view name, const QStringList& args, QString* message,
                        const std::filesystem::path& folder = {});

// Hands a local file (or an address with a scheme) to the desktop's opener,
// with an argument list.  false when the opener cannot be started; when it
// starts but ends with a failure (no program for the type, no browser),
// failed is called later from the event loop.
bool OpenWithDesktop(const QString& fileOrUrl, std::function<void()> failed);

// The message of a folder the desktop's file manager was not given.
QString FolderNotOpenedText(const QString& folder);
// Shows folder in the desktop's file manager: through opener when set,
// else the desktop's opener.  A failure, found at once or only when the
// opener ends, is said through say with FolderNotOpenedText.
void OpenFolderOnDesktop(const QString& folder, const std::function<bool(const QString&)>& opener,
                         std::function<void(const QString& message)> say);

}  // namespace cw::launcher
