#pragma once
// "関連付け" (531): the program as the desktop's opener of the exchange
// formats it reads, and what happens after a file of each written format
// is saved (nothing, its desktop program, or a program chosen here; the
// profile section "Relation").  Associations are changed by the
// association tool (ExtRunAssociationTool) with argument lists.
#include <functional>
#include <string>
#include <vector>

#include <QStringList>

class QWidget;

namespace cw {
class Profile;
}

namespace tv {

struct FileExtEntry {
  std::string ext;  // as listed ("DXF", "pdf")
  bool openable = false;  // the program can be the desktop's opener
  int icon = 0;  // icon index handed to the tool
};
// "DXF", "SFC", "P21", "JWC", "JWW", then "dwg" (with a DWG converter),
// "pdf", "gif", "jpg", "bmp", "png", "svg", "htm".
std::vector<FileExtEntry> FileExtEntries(bool dwgConverter);

// The desktop's opener of an extension: state 1 this program, 0 another
// one, -1 none; its program path and upper-case title.
struct FileExtOpener {
  int state = -1;
  std::string path;
  std::string title;
};
FileExtOpener FindFileExtOpener(const std::string& ext);

struct FileExtHooks {
  // Runs the association tool; true when it succeeded.
  std::function<bool(const QStringList& params)> runTool;
  // A question (Yes: true) and a message, UTF-8.
  std::function<bool(const std::string& text)> ask;
  std::function<void(const std::string& text)> message;
};

// "関連付け(&B)": asks first when another program is the opener (false
// then on No); the tool gets {"1", ".ext", description, icon}.  A failure
// is reported with the extension.  Returns whether the tool succeeded.
bool AssociateFileExt(const FileExtEntry& e, const std::string& description, int openerState,
                      const FileExtHooks& hooks);
// "削除(&D)": the tool gets {"2", ".ext", "Tevara.ext"}.
bool RemoveFileExt(const FileExtEntry& e, const FileExtHooks& hooks);

// "適用(&A)": mode 2 needs an existing program (else message 440 and
// false); stores "Relation" ext = mode and ext".Open" = program (removed
// when empty).
bool ApplyAfterSave(cw::Profile& profile, const std::string& ext, int mode,
                    const std::string& program, const FileExtHooks& hooks);

// The dialog.
void RunFileExtDialog(cw::Profile& profile, bool dwgConverter, const FileExtHooks& hooks,
                      QWidget* parent);

}  // namespace tv
