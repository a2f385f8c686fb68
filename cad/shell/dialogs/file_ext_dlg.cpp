/*
 * Lets the user make the program the desktop's opener for a file extension and choose what is run
 * after a file of that type is saved. FileExtEntries gives the list behind the extension combo,
 * and the combo's index leads back into that same list. A change of extension reloads the dialog
 * from the MIME database, FindFileExtOpener and the profile. The associate and remove buttons call
 * the tool hook and then reload, while the lower box reaches the profile through ApplyAfterSave
 * when "適用(&A)" is pressed. Associating, removing and applying touch no widgets themselves and
 * report through FileExtHooks.
 */
#include "cad/shell/dialogs/file_ext_dlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <memory>

#include "cad/shell/desktop/file_types_xdg.h"
#include "cad/shell/widgets/dialog_base.h"
#include "platform/profile.h"

namespace tv {

namespace {

constexpr const char* kSection = "Relation";
// Compared with the opener's title, which is in upper case, so this text must stay in upper case
// too.
constexpr const char* kThisTitle = "TEVARA7";

QString U(const std::string& s) { return QString::fromStdString(s); }

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The list mixes cases ("DXF", "pdf"), but the tool gets one form: "DXF" gives ".dxf".
std::string Dotted(const FileExtEntry& e) { return "." + Lower(e.ext); }

// "%s" of a message replaced by the extension.
std::string WithExt(const char* format, const std::string& ext) {
  // Only the first "%s" is replaced, and a format without one comes back unchanged. The extension
  // appears as listed, so "DXF" stays in upper case.
  std::string s = format;
  const auto at = s.find("%s");
  if (at != std::string::npos) s.replace(at, 2, ext);
  return s;
}

std::string DefaultDescription(const std::string& ext) { return ext + " ファイル"; }

}  // namespace

std::vector<FileExtEntry> FileExtEntries(bool dwgConverter) {
  // The upper-case spellings also serve as the profile keys and are compared as they stand
  // ("JWW"), so changing the case of an entry changes more than its display.
  std::vector<FileExtEntry> list = {
      {"DXF", true, 6}, {"SFC", true, 9}, {"P21", true, 10}, {"JWC", true, 7}, {"JWW", true, 8}};
  // Types the program cannot be made the opener of have openable false, which greys out the
  // association buttons; the icon 0 is then not used by them.
  if (dwgConverter) list.push_back({"dwg", false, 0});
  for (const char* e : {"pdf", "gif", "jpg", "bmp", "png", "svg", "htm"}) list.push_back({e, false, 0});
  return list;
}

FileExtOpener FindFileExtOpener(const std::string& ext) {
  FileExtOpener o;
  std::string desktopId;
  // With no program found the state keeps its default of -1, which callers tell apart from 0,
  // another program.
  if (!FindAssociatedProgram("." + Lower(ext), &o.path, &o.title, &desktopId)) return o;
  // Either a matching desktop id or a matching title is enough to count as this program.
  o.state = desktopId == kTevaraDesktopId || o.title == kThisTitle ? 1 : 0;
  return o;
}

bool AssociateFileExt(const FileExtEntry& e, const std::string& description, int openerState,
                      const FileExtHooks& hooks) {
  // The question comes up only for state 0; with no opener (-1) or this program (1) there is
  // nothing to take over. Without an ask hook the association goes ahead unasked.
  if (openerState == 0 && hooks.ask &&
      !hooks.ask("他のプログラムに関連付けされていますが、変更しますか？"))
    return false;
  const std::string text = description.empty() ? DefaultDescription(e.ext) : description;
  // An unset runTool counts as a failure and gives the message. For DXF with an empty description
  // the tool receives "1", ".dxf", "DXF ファイル" and "6".
  const bool ok = hooks.runTool && hooks.runTool({QStringLiteral("1"), U(Dotted(e)), U(text),
                                                  QString::number(e.icon)});
  if (!ok && hooks.message) hooks.message(WithExt("拡張子%sの関連付けに失敗しました。", e.ext));
  return ok;
}

bool RemoveFileExt(const FileExtEntry& e, const FileExtHooks& hooks) {
  // For DXF the tool receives "2", ".dxf" and "Tevara.dxf"; as in AssociateFileExt, an unset hook
  // is reported as a failure.
  const bool ok = hooks.runTool && hooks.runTool({QStringLiteral("2"), U(Dotted(e)),
                                                  U("Tevara" + Dotted(e))});
  if (!ok && hooks.message)
    hooks.message(WithExt("拡張子%sの関連付け削除に失敗しました。", e.ext));
  return ok;
}

bool ApplyAfterSave(cw::Profile& profile, const std::string& ext, int mode,
                    const std::string& program, const FileExtHooks& hooks) {
  // The check runs before the first write, so a refused program leaves both profile keys as they
  // were. Only mode 2 runs the named program, so for the other modes the path is stored without a
  // check.
  if (mode == 2) {
    const QFileInfo info(U(program));
    if (program.empty() || !info.isFile()) {
      if (hooks.message) hooks.message("指定したプログラムが見つかりません。");
      return false;
    }
  }
  profile.WriteInt(kSection, ext, mode);
  // Two keys belong to one extension: for DXF, "DXF" holds the mode and "DXF.Open" the program
  // path.
  const std::string key = ext + ".Open";
  if (program.empty()) profile.DeleteKey(kSection, key);
  else profile.WriteString(kSection, key, program);
  return true;
}

void RunFileExtDialog(cw::Profile& profile, bool dwgConverter, const FileExtHooks& hooks,
                      QWidget* parent) {
  // Declared before the dialog, so it outlives the handlers that refer to it.
  const std::vector<FileExtEntry> entries = FileExtEntries(dwgConverter);
  CBaseDialog d(531, parent);
  d.setWindowTitle(QStringLiteral("関連付け"));
  auto* v = new QVBoxLayout(&d);
  auto* g = new QGridLayout;
  auto* combo = new QComboBox(&d);
  combo->setObjectName(QStringLiteral("1466"));
  for (const FileExtEntry& e : entries) combo->addItem(U(e.ext));
  auto* extLabel = new QLabel(QStringLiteral("拡張子(&E):"), &d);
  extLabel->setBuddy(combo);
  auto* typeIcon = new QLabel(&d);
  typeIcon->setObjectName(QStringLiteral("1467"));
  auto* description = new QLineEdit(&d);
  description->setObjectName(QStringLiteral("1289"));
  g->addWidget(extLabel, 0, 0);
  g->addWidget(combo, 0, 1);
  g->addWidget(typeIcon, 0, 2);
  g->addWidget(description, 0, 3);
  auto* openerIcon = new QLabel(&d);
  openerIcon->setObjectName(QStringLiteral("1468"));
  auto* openerName = new QLabel(&d);
  openerName->setObjectName(QStringLiteral("1469"));
  g->addWidget(new QLabel(QStringLiteral("開くﾌﾟﾛｸﾞﾗﾑ:"), &d), 1, 0);
  g->addWidget(openerIcon, 1, 2);
  g->addWidget(openerName, 1, 3);
  v->addLayout(g);
  auto* actionRow = new QHBoxLayout;
  auto* associate = new QPushButton(QStringLiteral("関連付け(&B)"), &d);
  associate->setObjectName(QStringLiteral("1348"));
  auto* remove = new QPushButton(QStringLiteral("削除(&D)"), &d);
  remove->setObjectName(QStringLiteral("1250"));
  actionRow->addWidget(associate);
  actionRow->addWidget(remove);
  actionRow->addStretch(1);
  v->addLayout(actionRow);
  v->addWidget(new QLabel(
      QStringLiteral("関連付けすると、ファイルをダブルクリックしてTevara7で開けます。"), &d));

  auto* box = new QGroupBox(QStringLiteral("保存後に開いて確認"), &d);
  auto* bv = new QVBoxLayout(box);
  auto* modes = new QButtonGroup(&d);
  const std::pair<int, const char*> radios[] = {
      {1242, "開かない(&N)"}, {1120, "[開くﾌﾟﾛｸﾞﾗﾑ]で開く(&O)"}, {1121, "[指定ﾌﾟﾛｸﾞﾗﾑ]で開く(&S)"}};
  // The button id is the mode number stored in the profile: 0 for do not open, 1 for the desktop's
  // opener, 2 for the named program. Reordering the radios would change the meaning of stored
  // values.
  for (int i = 0; i < 3; ++i) {
    auto* r = new QRadioButton(QString::fromUtf8(radios[i].second), box);
    r->setObjectName(QString::number(radios[i].first));
    modes->addButton(r, i);
    bv->addWidget(r);
  }
  auto* progRow = new QHBoxLayout;
  auto* progLabel = new QLabel(QStringLiteral("ﾌﾟﾛｸﾞﾗﾑ:"), box);
  progLabel->setObjectName(QStringLiteral("1302"));
  auto* program = new QLineEdit(box);
  program->setObjectName(QStringLiteral("1658"));
  auto* browse = new QPushButton(QStringLiteral("..."), box);
  browse->setObjectName(QStringLiteral("1657"));
  auto* progIcon = new QLabel(box);
  progIcon->setObjectName(QStringLiteral("1470"));
  progRow->addWidget(progLabel);
  progRow->addWidget(program, 1);
  progRow->addWidget(browse);
  progRow->addWidget(progIcon);
  bv->addLayout(progRow);
  v->addWidget(box);
  auto* buttons = new QDialogButtonBox(&d);
  auto* apply = buttons->addButton(QStringLiteral("適用(&A)"), QDialogButtonBox::ApplyRole);
  apply->setObjectName(QStringLiteral("1347"));
  buttons->addButton(QStringLiteral("閉じる"), QDialogButtonBox::RejectRole);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
  v->addWidget(buttons);

  struct State {
    FileExtOpener opener;
    bool refreshing = false;
  };
  // The handlers capture by copy, so the opener found by selectionChanged is kept behind a shared
  // pointer; otherwise each handler would hold its own stale copy.
  auto st = std::make_shared<State>();
  auto iconOf = [](const QString& path) {
    QFileIconProvider p;
    return path.isEmpty() ? QPixmap() : p.icon(QFileInfo(path)).pixmap(16, 16);
  };
  // A combo without a selection reports index -1, which is taken as the first entry rather than
  // used as an index.
  auto current = [combo, &entries]() -> const FileExtEntry& {
    return entries[static_cast<std::size_t>(std::max(0, combo->currentIndex()))];
  };
  // Brings the program row into line with the checked radio: the path can be edited only in mode
  // 2, and the icon shows the program that mode would run, or nothing for mode 0.
  auto enableMode = [=] {
    const int mode = modes->checkedId();
    const bool specified = mode == 2;
    program->setEnabled(specified);
    progLabel->setEnabled(specified);
    browse->setEnabled(specified);
    progIcon->setPixmap(mode == 1   ? iconOf(U(st->opener.path))
                        : specified ? iconOf(program->text())
                                    : QPixmap());
  };
  // Reloads everything that depends on the extension. Apply is disabled first because the values
  // shown afterwards are the stored ones, with nothing new to save.
  auto selectionChanged = [=, &profile] {
    st->refreshing = true;
    const FileExtEntry& e = current();
    typeIcon->clear();
    openerIcon->clear();
    openerName->clear();
    program->clear();
    apply->setEnabled(false);
    description->setText(U(DefaultDescription(e.ext)));
    // Only the name is matched, so the file "x.dxf" need not exist. Unknown extensions give the
    // default type, and the description set above then stays.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile("x." + U(Lower(e.ext)),
                                                           QMimeDatabase::MatchExtension);
    if (mime.isValid() && !mime.isDefault()) {
      if (!mime.comment().isEmpty()) description->setText(mime.comment());
      typeIcon->setPixmap(QIcon::fromTheme(mime.iconName()).pixmap(16, 16));
    }
    st->opener = FindFileExtOpener(e.ext);
    if (st->opener.state >= 0) {
      openerIcon->setPixmap(iconOf(U(st->opener.path)));
      openerName->setText(U(st->opener.title));
    }
    associate->setEnabled(e.openable);
    description->setEnabled(e.openable);
    // Removal is offered only while this program is the opener, so another program's association
    // cannot be removed from here.
    remove->setEnabled(e.openable && st->opener.state == 1);
    // JWW has no choice after saving: its mode is fixed at 0, the radios are disabled and the
    // profile is not read.
    const bool jww = e.ext == "JWW";
    int mode = jww ? 0 : profile.GetInt(kSection, e.ext, 0);
    if (!jww) program->setText(U(profile.GetString(kSection, e.ext + ".Open", "")));
    for (QAbstractButton* b : modes->buttons()) b->setEnabled(!jww);
    // Opening with the desktop's program makes no sense when that is this program or there is
    // none. This must follow the loop above, which would enable the radio again. A stored 1 is
    // then shown as 0, but the profile keeps it until Apply.
    if (st->opener.state == 1 || st->opener.state < 0) {
      modes->button(1)->setEnabled(false);
      if (mode == 1) mode = 0;
    }
    // A stored number outside the range still selects a radio: 7 becomes 2 and -3 becomes 0.
    modes->button(std::clamp(mode, 0, 2))->setChecked(true);
    enableMode();
    st->refreshing = false;
  };
  QObject::connect(combo, &QComboBox::currentIndexChanged, &d, selectionChanged);
  // idClicked comes from the user's clicks and not from setChecked, so loading an extension does
  // not enable Apply.
  QObject::connect(modes, &QButtonGroup::idClicked, &d, [=] {
    enableMode();
    apply->setEnabled(modes->checkedId() != 2 || !program->text().isEmpty());
  });
  // textEdited, unlike textChanged, is silent when selectionChanged fills the box, so Apply stays
  // disabled after a reload.
  QObject::connect(program, &QLineEdit::textEdited, &d, [=] {
    apply->setEnabled(true);
    enableMode();
  });
  QObject::connect(browse, &QPushButton::clicked, &d, [=, &d] {
    const QString f = QFileDialog::getOpenFileName(&d, QString(), program->text(),
                                                   QStringLiteral("すべてのファイル (*)"));
    if (f.isEmpty()) return;
    // setText does not emit textEdited, so Apply and the icon are updated by hand here.
    program->setText(f);
    apply->setEnabled(true);
    enableMode();
  });
  QObject::connect(apply, &QPushButton::clicked, &d, [=, &profile] {
    // After a refusal Apply stays enabled, so the user can correct the path and try again.
    if (ApplyAfterSave(profile, current().ext, modes->checkedId(),
                       program->text().trimmed().toStdString(), hooks))
      apply->setEnabled(false);
  });
  QObject::connect(associate, &QPushButton::clicked, &d, [=] {
    AssociateFileExt(current(), description->text().trimmed().toStdString(), st->opener.state,
                     hooks);
    // Runs whatever the outcome, since the opener shown and the state of the remove button must
    // follow what the desktop now reports.
    selectionChanged();
  });
  QObject::connect(remove, &QPushButton::clicked, &d, [=] {
    RemoveFileExt(current(), hooks);
    selectionChanged();
  });
  combo->setCurrentIndex(0);
  // The combo already stands at index 0 after it was filled, so setCurrentIndex emits no signal
  // and the first load has to be called directly.
  selectionChanged();
  d.DoModal();
}

}  // namespace tv
