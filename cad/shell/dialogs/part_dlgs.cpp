/*
 * Lets the user browse for, preview, place and save CAD parts through modal Qt dialogs, and
 * connects those dialogs to a drawing session. In the browser, a folder change goes through
 * ChangeFolder, which refills the lists, and a picked file goes through SelectFile, which loads
 * the preview; both rely on the shared folder_, name_ and lastPreviewed_. The dialogs work on
 * state handed in by reference, which the Run functions set up around one modal run. The Install
 * functions store lambdas as hooks in the session's commands, so the referenced settings and
 * session must outlive those hooks. Paths are handled as UTF-8 and part texts as CP932, with
 * conversion where they meet the widgets.
 */
#include "cad/shell/dialogs/part_dlgs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QStorageInfo>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <filesystem>

#include <unistd.h>

#include "cad/engine/draw_context.h"
#include "cad/engine/number_input.h"
#include "cad/output/qt/image_device.h"
#include "cad/parts/part_place_commands.h"
#include "cad/parts/part_placement.h"
#include "cad/parts/part_save.h"
#include "cad/session/draw_session.h"
#include "cad/shell/settings/app_settings.h"
#include "cad/shell/settings/file_dialog.h"
#include "cad/shell/settings/part_settings_sync.h"
#include "cad/shell/settings/settings_table.h"
#include "cad/shell/widgets/qt_file_dialog.h"
#include "platform/cp932.h"

namespace tv {

namespace {

namespace fs = std::filesystem;

// For text that is already UTF-8, such as paths and file names; CP932 text has to go through
// FromCp932 instead, or Japanese characters come out garbled.
QString U(const std::string& utf8) { return QString::fromStdString(utf8); }
QString FromCp932(const std::string& s) { return U(cw::Cp932ToUtf8(s)); }
std::string ToCp932(const QString& s) { return cw::Utf8ToCp932(s.toStdString()); }

// The lowest byte is red, the reverse of Qt's own 0xRRGGBB order: 0x000000FF gives pure red and
// 0x00FF8000 gives red 0, green 128, blue 255.
QColor Bgr(unsigned c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

constexpr double kDegToRad = 3.1415926535 / 180.0;

}  // namespace

// ---- the preview ----------------------------------------------------------------------------

CPartPreview::CPartPreview(QWidget* parent) : QWidget(parent) {
  setMinimumSize(220, 180);
  setObjectName(QStringLiteral("preview"));
}

// Paints in three layers: stroked paths, then texts, then the part's own draw callback if it has
// one. All three are fitted to preview_.window, so their positions agree.
void CPartPreview::paintEvent(QPaintEvent*) {
  QPainter g(this);
  g.fillRect(rect(), palette().window());
  const QRect frame = rect().adjusted(2, 2, -2, -2);
  g.fillRect(frame, Bgr(background));
  // A preview without a window has no extent to scale by, so the frame stays plain background.
  if (!preview_.hasWindow) return;
  const tagBLINE w = preview_.window;
  const double ww = std::max(w.p2.x - w.p1.x, 1e-9), wh = std::max(w.p2.y - w.p1.y, 1e-9);
  // The smaller of the two ratios makes the whole window fit without distortion. A 100 by 50
  // window in a 200 by 200 frame gives min(2, 4) = 2, fills the width and leaves 100 pixels of
  // height, which the offsets split into 50 above and 50 below.
  const double k = std::min(frame.width() / ww, frame.height() / wh);
  const double ox = frame.left() + (frame.width() - ww * k) / 2 - w.p1.x * k;
  // World y grows upwards and widget y downwards, so the origin is measured from the frame's
  // bottom and map subtracts y. The p1 terms shift the window's lower left corner to the edge of
  // the centred area, wherever the part lies in world coordinates.
  const double oy = frame.bottom() - (frame.height() - wh * k) / 2 + w.p1.y * k;
  auto map = [&](const tagBPOINT& p) { return QPointF(ox + p.x * k, oy - p.y * k); };
  g.setClipRect(frame);
  g.setRenderHint(QPainter::Antialiasing);
  // Without a penColour function everything is drawn in colour 0, black. The width of 1.0 is in
  // pixels because the points are already mapped and the painter itself is not scaled.
  auto pen = [&](int colour) { return QPen(Bgr(penColour ? penColour(colour) : 0), 1.0); };
  for (const PartPreviewPath& p : preview_.paths) {
    QPolygonF poly;
    for (const tagBPOINT& q : p.points) poly << map(q);
    g.setPen(pen(p.color));
    if (p.closed) g.drawPolygon(poly);
    else g.drawPolyline(poly);
  }
  for (const PartPreviewText& t : preview_.texts) {
    const double px = t.height * k;
    // Text under two pixels high would be unreadable, so it is left out.
    if (px < 2) continue;
    QFont f = font();
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(px))));
    g.setFont(f);
    g.setPen(pen(t.color));
    // Moving the origin to the text's anchor lets the rotation turn around that point and the
    // alignment offsets run along the rotated text. The saved state has to be restored for the
    // next text, or the transforms would add up.
    g.save();
    g.translate(map(t.pos));
    // QPainter turns clockwise for positive degrees, so the sign is flipped to turn the text
    // counter-clockwise.
    g.rotate(-t.angle);
    // Only the first line of a multi-line text is shown; value(0) also copes with an empty list.
    const QString text = FromCp932(t.text).split(QStringLiteral("\r\n")).value(0);
    const QFontMetricsF fm(f);
    const double tw = fm.horizontalAdvance(text);
    // drawText starts at the left end of the baseline. A text 40 pixels wide therefore moves 20 to
    // the left for alignment 6, 40 for alignment 2, and stays put otherwise.
    const double dx = t.hAlign == 6 ? -tw / 2 : t.hAlign == 2 ? -tw : 0;
    // A positive offset moves the baseline down: by the full text height for 0, by half of it for
    // 24, and not at all for other values, which leaves the baseline on the anchor.
    const double dy = t.vAlign == 0 ? px : t.vAlign == 24 ? px / 2 : 0;
    g.drawText(QPointF(dx, dy), text);
    g.restore();
  }
  if (preview_.draw) {
    // Figures that draw themselves go through a drawing context over an
    // image of the frame, fitted to the same window.
    QImage img(frame.size(), QImage::Format_ARGB32_Premultiplied);
    // The image starts transparent so that the paths and texts already painted show through
    // wherever the callback draws nothing.
    img.fill(Qt::transparent);
    // The callback receives a ready table of 256 colours and so needs no access to penColour.
    std::array<std::uint32_t, 256> colours{};
    for (int i = 0; i < 256; ++i)
      colours[static_cast<std::size_t>(i)] = penColour ? penColour(i) : 0u;
    DrawContext dc;
    DcInit(&dc, nullptr, 1.0);
    DcSetDeviceRect(&dc, 0, 0, frame.width(), frame.height());
    DcSetWorldWindow(&dc, w.p1.x, w.p1.y, w.p2.x, w.p2.y);
    DcFitWindow(&dc, nullptr);
    {
      // The inner block ends the device's life before the context is freed and the image is
      // painted. DcPopDC runs only after a push that succeeded, which keeps the two paired.
      ImageDevice dev(&img);
      if (DcPushDC(&dc, &dev)) {
        DcSetCopyMode(&dc);
        preview_.draw(&dc, colours);
        DcPopDC(&dc);
      }
    }
    DcFree(&dc);
    g.drawImage(frame.topLeft(), img);
  }
  (void)kDegToRad;
}

// ---- the shared file browser ----------------------------------------------------------------

CPartBaseDlg::CPartBaseDlg(int templateId, QWidget* parent) : CBaseDialog(templateId, parent) {}

// The derived constructor must have created files_, folders_, show_ and history_ before this call,
// since connect needs the objects. The showFigures pointer is kept by the lambda and must stay
// valid as long as the dialog; null is allowed and means the switch is not recorded.
void CPartBaseDlg::ConnectBrowser(bool* showFigures) {
  // An empty text means that no item is current; ignoring it keeps the name in name_.
  connect(files_, &QListWidget::currentTextChanged, this, [this](const QString& t) {
    if (!t.isEmpty()) SelectFile(t);
  });
  connect(files_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
  // Normalising resolves relative entries: ".." opened from /home/a gives /home/, and ChangeFolder
  // then drops the trailing slash.
  connect(folders_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* it) {
    ChangeFolder((fs::path(folder_) / it->text().toStdString()).lexically_normal().string());
  });
  connect(show_, &QCheckBox::toggled, this, [this, showFigures](bool on) {
    if (showFigures) *showFigures = on;
    // The row has not changed, but the preview's content has, so the remembered row is discarded
    // before the reload.
    lastPreviewed_ = -2;
    UpdatePreview();
  });
  // The activated signal comes only from the user, so the setCurrentIndex calls here and in
  // ChangeFolder do not run this again. When the folder is refused, the combo is cleared rather
  // than left showing a folder that is not open.
  connect(history_, qOverload<int>(&QComboBox::activated), this, [this](int i) {
    if (!ChangeFolder(history_->itemData(i).toString().toStdString()))
      history_->setCurrentIndex(-1);
  });
}

void CPartBaseDlg::StartBrowser(const std::string& start, const std::vector<std::string>& history,
                                const std::string& name, bool showFigures) {
  // Setting the switch may emit toggled and so call UpdatePreview. It is done while the name is
  // still unset, so there is no file to load yet.
  show_->setChecked(showFigures);
  // The name goes in before the folder is opened because ListFolder looks for this text in the new
  // list and selects the matching row.
  if (!name.empty()) name_->setText(U(name));
  for (const std::string& h : history) history_->addItem(U(h), U(h));
  std::string folder = start;
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) folder = PartFirstExistingFolder(history);
  ChangeFolder(folder);
  if (!name.empty()) SelectFile(U(name));
}

// All checks come before the first change, so a refused folder leaves folder_, the lists and the
// preview as they were. On success the lists are filled before FolderShown runs, which is the
// order the derived hook counts on.
bool CPartBaseDlg::ChangeFolder(const std::string& folder) {
  std::error_code ec;
  const fs::path p = fs::path(folder).lexically_normal();
  // Listing a directory needs read permission and reaching the files in it needs execute
  // permission, so both are asked for.
  if (folder.empty() || !fs::is_directory(p, ec) || ::access(p.c_str(), R_OK | X_OK) != 0) {
    if (warnOnRefusedFolder_)
      QMessageBox::warning(this, windowTitle(),
                           QStringLiteral("指定したフォルダに切り替えられませんでした。"));
    return false;
  }
  folder_ = p.string();
  // Stored without a trailing slash so that it can match a history entry, but the root folder "/"
  // keeps its only character.
  if (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
  ListFolder();
  FolderShown();
  // findData gives -1 for a folder that is not in the history, which leaves the combo without a
  // selection.
  history_->setCurrentIndex(history_->findData(U(folder_)));
  return true;
}

// Refills both lists from folder_ while keeping the typed name, so a file of the same name in the
// new folder becomes current at once. It is also used alone when only the file filter changes.
void CPartBaseDlg::ListFolder() {
  folders_->clear();
  for (const std::string& f : PartListFolders(folder_)) folders_->addItem(U(f));
  // Signals are held back while the rows are replaced, so that no passing change of the current
  // row reaches SelectFile and overwrites name_.
  files_->blockSignals(true);
  files_->clear();
  for (const std::string& f : ListFiles(folder_)) files_->addItem(U(f));
  files_->blockSignals(false);
  location_->setText(U(folder_));
  // With the cursor at the end, a path too long for the field shows its last folders.
  location_->setCursorPosition(location_->text().size());
  const auto found = files_->findItems(name_->text(), Qt::MatchExactly);
  if (!found.isEmpty()) files_->setCurrentItem(found.front());
  // Row numbers now refer to a different list, so an equal number no longer means the same file.
  lastPreviewed_ = -2;
  UpdatePreview();
}

// Called both by the list's own signal and directly with a name, so it brings the field and the
// list into step from either side.
void CPartBaseDlg::SelectFile(const QString& name) {
  name_->setText(name);
  const auto found = files_->findItems(name, Qt::MatchExactly);
  if (!found.isEmpty() && files_->currentItem() != found.front()) {
    // Selecting the row would otherwise emit currentTextChanged and enter this method a second
    // time.
    files_->blockSignals(true);
    files_->setCurrentItem(found.front());
    files_->blockSignals(false);
  }
  const int row = files_->currentRow();
  if (row == lastPreviewed_ && row >= 0) return;  // the same file: no new preview
  lastPreviewed_ = row;
  UpdatePreview();
}

// ---- 部品を開く ------------------------------------------------------------------------------

CPartCallDlg::CPartCallDlg(PartCallDlgState& state, QWidget* parent)
    : CPartBaseDlg(465, parent), state_(state) {
  warnOnRefusedFolder_ = true;
  setWindowTitle(QStringLiteral("部品を開く"));
  auto* top = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  top->addLayout(left, 1);
  top->addLayout(right, 1);

  name_ = new QLineEdit(this);
  name_->setObjectName(QStringLiteral("name"));
  auto* nameLabel = new QLabel(QStringLiteral("ファイル名(&N):"), this);
  nameLabel->setBuddy(name_);
  left->addWidget(nameLabel);
  left->addWidget(name_);
  files_ = new QListWidget(this);
  files_->setObjectName(QStringLiteral("files"));
  left->addWidget(files_, 1);
  type_ = new QComboBox(this);
  type_->setObjectName(QStringLiteral("type"));
  for (int k = 0; k < kPartKindCount; ++k) type_->addItem(U(PartKindLabel(k)));
  auto* typeLabel = new QLabel(QStringLiteral("ファイルの種類(&T):"), this);
  typeLabel->setBuddy(type_);
  left->addWidget(typeLabel);
  left->addWidget(type_);
  comment_ = new QLineEdit(this);
  comment_->setObjectName(QStringLiteral("comment"));
  comment_->setReadOnly(true);
  left->addWidget(comment_);
  preview_ = new CPartPreview(this);
  preview_->background = state_.background;
  // An index outside the colour table falls back to a colour that can be seen on the background:
  // white on pure black, black on anything else. The lambda reads state_ on each call, so the
  // caller's state has to outlive the dialog.
  preview_->penColour = [this](int i) {
    return i >= 0 && i < static_cast<int>(state_.penColours.size())
               ? state_.penColours[static_cast<std::size_t>(i)]
           : (state_.background & 0xFFFFFF) == 0 ? 0xFFFFFFu
                                                 : 0u;
  };
  left->addWidget(preview_, 2);

  location_ = new QLineEdit(this);
  location_->setObjectName(QStringLiteral("location"));
  location_->setReadOnly(true);
  right->addWidget(new QLabel(QStringLiteral("フォルダ:"), this));
  right->addWidget(location_);
  folders_ = new QListWidget(this);
  folders_->setObjectName(QStringLiteral("folders"));
  right->addWidget(folders_, 1);
  history_ = new QComboBox(this);
  history_->setObjectName(QStringLiteral("history"));
  auto* historyLabel = new QLabel(QStringLiteral("フォルダの履歴(&H):"), this);
  historyLabel->setBuddy(history_);
  right->addWidget(historyLabel);
  right->addWidget(history_);
  places_ = new QComboBox(this);
  places_->setObjectName(QStringLiteral("places"));
  auto* placesLabel = new QLabel(QStringLiteral("場所(&V):"), this);
  placesLabel->setBuddy(places_);
  right->addWidget(placesLabel);
  right->addWidget(places_);
  show_ = new QCheckBox(QStringLiteral("図表示(&Z)"), this);
  show_->setObjectName(QStringLiteral("show"));
  right->addWidget(show_);
  jws_ = new QPushButton(QStringLiteral("JWS属性(&A)"), this);
  jws_->setObjectName(QStringLiteral("jws"));
  jws_->setAutoDefault(false);
  right->addWidget(jws_);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("開く"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &CPartCallDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CPartCallDlg::reject);
  right->addWidget(buttons);

  // Must follow the creation of the shared controls above.
  ConnectBrowser(&state_.showFigures);
  connect(type_, qOverload<int>(&QComboBox::activated), this, [this](int k) { SetKind(k); });
  // textEdited reports typing only, not setText, so picking a file does not scroll the list.
  // Typing scrolls the first match to the top without selecting it, which leaves the typed text
  // alone.
  connect(name_, &QLineEdit::textEdited, this, [this](const QString& t) {
    std::vector<std::string> entries;
    for (int i = 0; i < files_->count(); ++i)
      entries.push_back(files_->item(i)->text().toStdString());
    const int at = PartFindPrefix(entries, t.toStdString());
    if (at >= 0) files_->scrollToItem(files_->item(at), QAbstractItemView::PositionAtTop);
  });
  connect(jws_, &QPushButton::clicked, this, [this] {
    if (runJwsDialog) runJwsDialog();
    UpdatePreview();
  });
  connect(places_, qOverload<int>(&QComboBox::activated), this, [this](int i) {
    // The last entry is the folder picker and carries no path; the others hold theirs as item
    // data.
    if (i == places_->count() - 1) {
      const QString f = QFileDialog::getExistingDirectory(this, QString(), U(folder_));
      if (!f.isEmpty()) ChangeFolder(f.toStdString());
    } else {
      ChangeFolder(places_->itemData(i).toString().toStdString());
    }
    // Filling the list again puts the selection back on the place of the folder actually open,
    // also after a cancelled picker or a refused folder.
    FillPlaces();
  });
}

void CPartCallDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  // A programmatic index change does not emit activated, so SetKind does not run and the list is
  // filled just once, by StartBrowser.
  type_->setCurrentIndex(std::clamp(state_.kind, 0, kPartKindCount - 1));
  // The comment line and the JWS button exclude each other: kind 2 shows the button, the other
  // kinds show the comment.
  comment_->setVisible(state_.kind != 2);
  jws_->setVisible(state_.kind == 2);
  StartBrowser(state_.folder, state_.history, state_.name, state_.showFigures);
}

std::vector<std::string> CPartCallDlg::ListFiles(const std::string& folder) const {
  return PartListFiles(folder, state_.kind);
}

void CPartCallDlg::FillPlaces() {
  places_->clear();
  const QString home = QDir::homePath();
  places_->addItem(QStringLiteral("ホーム (%1)").arg(home), home);
  for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
    // Volumes that cannot be used at the moment and mounts under the system trees listed below are
    // left out.
    if (!v.isValid() || !v.isReady()) continue;
    const QString root = v.rootPath();
    if (root.startsWith(QStringLiteral("/proc")) || root.startsWith(QStringLiteral("/sys")) ||
        root.startsWith(QStringLiteral("/dev")) || root.startsWith(QStringLiteral("/run")))
      continue;
    places_->addItem(
        v.displayName() == root ? root : QStringLiteral("%1 (%2)").arg(v.displayName(), root),
        root);
  }
  places_->addItem(QStringLiteral("フォルダの参照..."));
  // The place the current folder lies on stays selected.
  int best = -1;
  // The longest matching root wins. For /home/u/parts both "/" (length 1) and a home of /home/u
  // (length 7) match, so home is selected. On equal lengths the earlier entry stays, and the loop
  // stops before the picker entry, which has no path.
  int bestLength = -1;
  for (int i = 0; i + 1 < places_->count(); ++i) {
    const std::string root = places_->itemData(i).toString().toStdString();
    if (folder_.rfind(root, 0) == 0 && static_cast<int>(root.size()) > bestLength) {
      best = i;
      bestLength = static_cast<int>(root.size());
    }
  }
  places_->setCurrentIndex(best);
}

// state_.kind has to be set before ListFolder, because ListFiles filters by it. The folder stays
// the same, so the places and the history need no update.
void CPartCallDlg::SetKind(int kind) {
  state_.kind = std::clamp(kind, 0, kPartKindCount - 1);
  comment_->setVisible(state_.kind != 2);
  jws_->setVisible(state_.kind == 2);
  ListFolder();
}

void CPartCallDlg::UpdatePreview() {
  const QString name = name_->text();
  if (name.isEmpty()) {
    preview_->Clear();
    comment_->clear();
    return;
  }
  // Joining with an absolute path yields that path alone, so a full path typed into the name field
  // is previewed from its own folder.
  const std::string path = (fs::path(folder_) / name.toStdString()).string();
  // The kind comes from the file's path and not from the type combo, so a typed name of another
  // type is still loaded as what it is.
  const int kind = PartKindOfPath(path);
  PartPreview pv = LoadPartPreview(path, kind, state_.showFigures, state_.fullPreview);
  // The comment is read before the preview is moved away on the next line.
  comment_->setText(kind == 2 ? QString() : FromCp932(pv.commentLine));
  preview_->SetPreview(std::move(pv));
}

// The choice, folder and name reach the caller's state only after PartCallAccept agrees; otherwise
// the dialog beeps and stays open. The kind and the figure switch are written to the state as they
// change, so they survive a Cancel.
void CPartCallDlg::accept() {
  PartChoice c;
  if (!PartCallAccept(folder_, name_->text().toStdString(), &c)) {
    QApplication::beep();
    return;
  }
  state_.choice = c;
  state_.folder = folder_;
  state_.name = name_->text().toStdString();
  CBaseDialog::accept();
}

// ---- 部品 (placement options) ---------------------------------------------------------------

CPartDlg::CPartDlg(CPartDlgData& data, bool yFirst, PartPlacementValues& values, QWidget* parent)
    : CKeyUnitDlg(446, parent), data_(data), yFirst_(yFirst), values_(values) {
  setWindowTitle(QStringLiteral("部品"));
  auto* top = new QVBoxLayout(this);
  group_ = new QCheckBox(QStringLiteral("ｸﾞﾙｰﾌﾟ化する(&G)"), this);
  group_->setObjectName(QStringLiteral("group"));
  group_->setChecked(data_.asGroup);
  top->addWidget(group_);

  auto* posBox = new QGroupBox(QStringLiteral("基準点"), this);
  auto* grid = new QGridLayout(posBox);
  for (int i = 0; i < 9; ++i) {
    radios_[i] = new QRadioButton(posBox);
    radios_[i]->setObjectName(QStringLiteral("position%1").arg(i));
    // Qt's automatic exclusion would not let the last checked button be cleared, yet the choice of
    // the original point may need all nine off. The handlers therefore keep the buttons exclusive
    // themselves.
    radios_[i]->setAutoExclusive(false);
    // Position numbers run row by row from the top left: number 5 lands in row 1, column 2, the
    // middle of the right edge.
    grid->addWidget(radios_[i], i / 3, i % 3, Qt::AlignCenter);
    // clicked is emitted for user clicks and not for setChecked, so the two handlers can update
    // each other's controls without a loop.
    connect(radios_[i], &QRadioButton::clicked, this, [this, i] {
      PartDlgSetPosition(data_, i);
      original_->setChecked(false);
      for (int j = 0; j < 9; ++j) radios_[j]->setChecked(j == i);
    });
  }
  original_ = new QCheckBox(QStringLiteral("ｵﾘｼﾞﾅﾙ(&O)"), posBox);
  original_->setObjectName(QStringLiteral("original"));
  grid->addWidget(original_, 3, 0, 1, 3);
  connect(original_, &QCheckBox::clicked, this, [this](bool on) {
    PartDlgSetOriginal(data_, on);
    // The buttons are set from data_.position after PartDlgSetOriginal has run, so the data
    // decides which one, if any, is checked.
    for (int j = 0; j < 9; ++j) radios_[j]->setChecked(j == data_.position);
  });
  original_->setChecked(data_.original);
  for (int j = 0; j < 9; ++j) radios_[j]->setChecked(j == data_.position);
  top->addWidget(posBox);

  auto* form = new QGridLayout;
  layer_ = new QComboBox(this);
  layer_->setObjectName(QStringLiteral("layer"));
  layer_->addItems(
      {QStringLiteral("書込みﾚｲﾔ"), QStringLiteral("元ﾚｲﾔ"), QStringLiteral("元ﾚｲﾔｸﾞﾙｰﾌﾟ")});
  // A negative index means that the layer choice does not apply; the combo is shown empty and
  // disabled, and accept turns that back into -1.
  if (data_.layerIndex < 0) {
    layer_->setCurrentIndex(-1);
    layer_->setEnabled(false);
  } else {
    layer_->setCurrentIndex(std::min(data_.layerIndex, 2));
  }
  form->addWidget(new QLabel(QStringLiteral("ﾚｲﾔ:"), this), 0, 0);
  form->addWidget(layer_, 0, 1);
  angle_ = new QComboBox(this);
  angle_->setObjectName(QStringLiteral("angle"));
  angle_->setEditable(true);
  // Without a completer, Qt does not extend a typed number to a longer entry of the list.
  angle_->setCompleter(nullptr);
  FillAngleCombo([this](const std::string& t) { angle_->addItem(FromCp932(t)); });
  // Set after the list is filled, because the first item added to an empty combo becomes current
  // and replaces the edit text.
  angle_->setEditText(U(data_.angleText));
  auto* angleLabel = new QLabel(QStringLiteral("角度(&A):"), this);
  angleLabel->setBuddy(angle_);
  form->addWidget(angleLabel, 1, 0);
  form->addWidget(angle_, 1, 1);
  factor_ = new QComboBox(this);
  factor_->setObjectName(QStringLiteral("factor"));
  factor_->setEditable(true);
  factor_->setCompleter(nullptr);
  FillXyScaleCombo([this](const std::string& t) { factor_->addItem(FromCp932(t)); });
  factor_->setEditText(U(data_.factorText));
  auto* factorLabel = new QLabel(QStringLiteral("倍率(&S):"), this);
  factorLabel->setBuddy(factor_);
  form->addWidget(factorLabel, 2, 0);
  form->addWidget(factor_, 2, 1);
  top->addLayout(form);

  auto* keypad = new QPushButton(QStringLiteral("数値ｷｰ(&K)..."), this);
  keypad->setObjectName(QStringLiteral("keypad"));
  keypad->setAutoDefault(false);
  SetUnitButtons(keypad, nullptr);
  m_pKeypadTarget = angle_->lineEdit();
  // The keypad fills the field that last had the focus.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    // Focus on anything else, the keypad button included, matches neither branch, so the target
    // stays the field used last. The angle is the target until then.
    if (now == factor_->lineEdit() || now == factor_) m_pKeypadTarget = factor_->lineEdit();
    else if (now == angle_->lineEdit() || now == angle_) m_pKeypadTarget = angle_->lineEdit();
  });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* row = new QHBoxLayout;
  row->addWidget(keypad);
  row->addStretch(1);
  row->addWidget(buttons);
  top->addLayout(row);
  connect(buttons, &QDialogButtonBox::accepted, this, &CPartDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CPartDlg::reject);
}

void CPartDlg::accept() {
  data_.asGroup = group_->isChecked();
  data_.layerIndex = layer_->isEnabled() ? layer_->currentIndex() : -1;
  data_.angleText = ToCp932(angle_->currentText());
  data_.factorText = ToCp932(factor_->currentText());
  // PartDlgAccept checks the texts and fills values_. On failure the dialog stays open with the
  // focus in the field at fault: the angle for failedField 1, otherwise the factor.
  if (!PartDlgAccept(data_, yFirst_, &values_)) {
    QApplication::beep();
    (data_.failedField == 1 ? angle_ : factor_)->setFocus();
    return;
  }
  // The histories are fed only after acceptance, and from the parsed values, so rejected input
  // never enters them.
  AddAngleHistory(values_.angle);
  AddXyScaleHistory(values_.xFactor, values_.yFactor);
  CKeyUnitDlg::accept();
}

// ---- JWS属性 ---------------------------------------------------------------------------------

CPartJwsDlg::CPartJwsDlg(JwsPenMap& map, std::vector<unsigned> colours,
                         std::vector<double> widthsMm, QWidget* parent)
    : CBaseDialog(673, parent), map_(map), work_(map), colours_(std::move(colours)) {
  setWindowTitle(QStringLiteral("JWS属性"));
  auto* top = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("太さ mm"), this), 0, 2);
  // The combo rows double as the stored values: a colour's row is its index in the table, and a
  // width's row is its stored number minus one.
  for (int pen = 0; pen < 8; ++pen) {
    grid->addWidget(new QLabel(QStringLiteral("線色%1").arg(pen + 1), this), pen + 1, 0);
    colour_[pen] = new QComboBox(this);
    colour_[pen]->setObjectName(QStringLiteral("colour%1").arg(pen + 1));
    for (std::size_t c = 0; c < colours_.size(); ++c) {
      QPixmap pm(14, 14);
      pm.fill(Bgr(colours_[c]));
      colour_[pen]->addItem(QIcon(pm), QString::number(c));
    }
    colour_[pen]->setCurrentIndex(
        std::clamp(work_.color[pen], 0, static_cast<int>(colours_.size()) - 1));
    grid->addWidget(colour_[pen], pen + 1, 1);
    width_[pen] = new QComboBox(this);
    width_[pen]->setObjectName(QStringLiteral("width%1").arg(pen + 1));
    for (double w : widthsMm) width_[pen]->addItem(QString::number(w, 'g', 4));
    // The map holds a position counted from 1, not millimetres. With eight widths, a stored 3
    // selects row 2, while a stored 12 is limited to row 7 and would be written back as 8 on OK.
    width_[pen]->setCurrentIndex(
        std::clamp(work_.width[pen] - 1, 0, std::max(0, width_[pen]->count() - 1)));
    grid->addWidget(width_[pen], pen + 1, 2);
  }
  top->addLayout(grid);
  top->addWidget(
      new QLabel(QStringLiteral("補助線は[ﾌｧｲﾙ]ﾒﾆｭｰの[開くと保存の変換方法]で設定します。"), this));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &CPartJwsDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CPartJwsDlg::reject);
  top->addWidget(buttons);
}

void CPartJwsDlg::accept() {
  for (int pen = 0; pen < 8; ++pen) {
    // A combo without a selection reports -1, which becomes the first entry.
    work_.color[pen] = std::max(0, colour_[pen]->currentIndex());
    work_.width[pen] = std::max(0, width_[pen]->currentIndex()) + 1;
  }
  // The caller's map changes only here, in one step, so Cancel leaves it untouched.
  map_ = work_;
  CBaseDialog::accept();
}

// ---- running and installing -------------------------------------------------------------------

int RunPartCallDialog(PartCallDlgState& state, JwsPenMap& pens, QWidget* parent) {
  CPartCallDlg dlg(state, parent);
  // The lambda refers to the local dialog and is called only while DoModal below runs. An OK in
  // the pen dialog writes to pens at once, so that change remains even if the part dialog is then
  // cancelled.
  dlg.runJwsDialog = [&dlg, &pens] {
    std::vector<unsigned> colours;
    for (int i = 0; i < 16; ++i)
      colours.push_back(dlg.PreviewArea()->penColour ? dlg.PreviewArea()->penColour(i) : 0u);
    CPartJwsDlg jws(pens, colours, {0.13, 0.18, 0.25, 0.35, 0.5, 0.7, 1.0, 1.4}, &dlg);
    jws.DoModal();
  };
  return dlg.DoModal() == QDialog::Accepted ? 1 : 2;
}

int RunPartDialog(PartPlacementValues& values, bool yFirst, QWidget* parent) {
  // data lives only for this run and holds the field texts; the caller's values are filled from it
  // through PartDlgAccept.
  CPartDlgData data = PartDlgInit(values, yFirst);
  CPartDlg dlg(data, yFirst, values, parent);
  return dlg.DoModal() == QDialog::Accepted ? 1 : 2;
}

int RunPartSaveDialog(PartSaveDlgData& data, DrawAppSettings& settings, QWidget* parent) {
  QtFileDialogUi ui(parent);
  // The path works both ways: it goes in as the folder with a slash, so that the prompt has a
  // starting place, and comes back as the chosen file.
  std::string path = data.folder.empty() ? std::string() : data.folder + "/";
  std::string comment;
  if (!PromptPartSave(settings, ui, path, comment, "部品を保存",
                      {{"部品ファイル (*.pt)", "*.pt"}, {kAllFilesText, "*.*"}}))
    return 2;
  // Reached only after a confirmed prompt, so a Cancel leaves data unchanged.
  data.path = path;
  data.comment = cw::Utf8ToCp932(comment);
  return 1;
}

// The hooks hold settings by reference and the parent as a plain pointer; both must stay valid for
// as long as the session can call them.
void InstallPartDialogs(DrawSession& session, DrawAppSettings& settings, QWidget* parent) {
  PartSaveHooks& h = session.partSaveCommands->Hooks();
  h.runSaveDialog = [&settings, parent](PartSaveDlgData& d) {
    return RunPartSaveDialog(d, settings, parent);
  };
  h.folderHistory = [&settings] { return settings.values.folder.pt; };
  h.rememberFolder = [&settings](const std::string& folder, const std::string& file) {
    // A folder alone (chosen in the history) only moves to the front.
    if (file.empty()) PartFolderToFront(settings.values.folder.pt, folder);
    else settings.RememberPartFolder(folder, file);
  };
  h.reportFileError = [parent](const std::string& message) {
    QMessageBox::warning(parent, QStringLiteral("部品を保存"), U(message));
  };
}

namespace {
// "図表示(&Z)" is remembered between uses of the dialog.
bool g_PartShowFigures = true;
}  // namespace

bool ChoosePartFileDialog(DrawAppSettings& settings, const DrawSession* session, bool fullPreview,
                          QWidget* parent) {
  PartCallDlgState st;
  // Without a session the state keeps its white background and an empty colour table, so the pens
  // fall back to black.
  if (session) {
    st.background = session->settings.display.crBackground;
    st.penColours.assign(session->doc.m_ColorTable.begin(), session->doc.m_ColorTable.end());
  }
  PartSettings& part = settings.program.part;
  st.history = settings.values.folder.pt;
  // The last part's path is split so that the browser opens in its folder with the file already
  // selected.
  if (!part.PartPath.empty()) {
    st.folder = fs::path(part.PartPath).parent_path().string();
    st.name = fs::path(part.PartPath).filename().string();
  }
  st.kind = std::clamp(part.PartFileKind, 0, kPartKindCount - 1);
  st.showFigures = g_PartShowFigures;
  st.fullPreview = fullPreview;
  // Copied before the run because the dialog edits the map in the settings directly; comparing
  // with the copy is how a change is noticed.
  const JwsPenMap pens = part.JwsPenMap;
  const int r = RunPartCallDialog(st, part.JwsPenMap, parent);
  // Kept before the result is tested, so the switch is remembered after a Cancel too. The pen map
  // check below is placed there for the same reason.
  g_PartShowFigures = st.showFigures;
  // "JWS属性" changed the pen map: kept in the profile at once.
  if (pens.color != part.JwsPenMap.color || pens.width != part.JwsPenMap.width) {
    PartPenMapToProfile(settings);
    settings.LoadSaveSettings(kGroupPartColors);
  }
  if (r != 1) return false;
  SetPartFile(part, st.choice.kind, st.choice.path, st.choice.title);
  settings.RememberPartFolder(st.folder, st.choice.path);
  return true;
}

bool PartOptionsDialog(PartSettings& part, bool layerComboDisabled, QWidget* parent) {
  // The dialog works on this local copy, so a Cancel leaves part as it was.
  PartPlacementValues v;
  v.asGroup = part.PartAsGroup != 0;
  v.refPosition = part.PartRefPosition;
  // Passing -1 disables the layer combo. The same flag guards the write back below, so
  // PartLayerMode keeps its value instead of being overwritten with -1.
  v.layerMode = layerComboDisabled ? -1 : part.PartLayerMode;
  v.angle = part.PartAngle;
  v.xFactor = part.PartXFactor;
  v.yFactor = part.PartYFactor;
  if (RunPartDialog(v, false, parent) != 1) return false;
  part.PartAsGroup = v.asGroup ? 1 : 0;
  part.PartRefPosition = v.refPosition;
  if (!layerComboDisabled) part.PartLayerMode = v.layerMode;
  part.PartAngle = v.angle;
  part.PartXFactor = v.xFactor;
  part.PartYFactor = v.yFactor;
  return true;
}

void InstallPartPlaceDialogs(DrawSession& session, PartPlaceCommands& commands,
                             DrawAppSettings& settings, QWidget* parent) {
  PartPlaceHooks& h = commands.Hooks();
  h.choosePartFile = [&settings, &session, parent](bool fullPreview) {
    return ChoosePartFileDialog(settings, &session, fullPreview, parent);
  };
  // The layer attribute mode is read each time the dialog opens, so a change made after installing
  // takes effect.
  h.partOptionsDialog = [&session, parent] {
    return PartOptionsDialog(session.settings.part, session.attributes.layerAttrMode != 0, parent);
  };
}

}  // namespace tv
