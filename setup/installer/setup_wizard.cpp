/*
 * Shows the installer as a wizard of three pages: a welcome text, the folder choice and the
 * progress of the copying. The wizard owns one Installer, and the folder and progress pages hold
 * references to it. The folder page checks the typed folder and writes it into the Installer; the
 * progress page then drives the Installer's steps from timers until none is left. Messages and
 * questions raised during the steps come back through the hooks set in the wizard's constructor.
 */
#include "setup/installer/setup_wizard.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "launcher/family_programs.h"
#include "launcher/japanese_buttons.h"
#include "launcher/peer_link.h"
#include "platform/temp_dir.h"

namespace cw::setup {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A Yes/No question whose buttons read はい / いいえ.
bool SetupAsk(QWidget* parent, const std::string& question) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("Tevara7"), Q(question), QMessageBox::Yes | QMessageBox::No,
                  parent);
  launcher::SetJapaneseMessageButtons(box);
  // Closing the box with Escape gives No, so only a press of the Yes button counts as agreement.
  return box.exec() == QMessageBox::Yes;
}

class WelcomePage : public QWizardPage {
 public:
  WelcomePage(const std::string& version, QWidget* parent) : QWizardPage(parent) {
    auto* text = new QLabel(Q("Calderwyn " + SetupProductTitle(version) + " のセットアップへようこそ"), this);
    text->setObjectName("welcomeText");
    text->setWordWrap(true);
    auto* box = new QVBoxLayout(this);
    box->addWidget(text);
    box->addStretch();
  }
};

}  // namespace

void SetupCloseLauncher() {
  std::filesystem::path base = PrivateTempBase();
  // An empty base means there is no folder to look for sockets in, so nobody is asked.
  if (!base.empty())
    for (const auto& s : launcher::PeerSockets(base, "Halvion7")) launcher::AskPeer(s, "quit", 200);
}

SetupWizard::SetupWizard(std::filesystem::path setupFolder, std::string version, QWidget* parent)
    : QWizard(parent) {
  SetupHooks hooks;
  // The hooks capture this, so they may run only while the wizard lives; the Installer that keeps
  // them is its member. The box belongs to the page on show, or to the wizard when there is none
  // yet.
  hooks.error = [this](const std::string& m) {
    QMessageBox::critical(currentPage() ? static_cast<QWidget*>(currentPage()) : this, "Tevara7", Q(m));
  };
  hooks.ask = [](const std::string& q) { return SetupAsk(nullptr, q); };
  hooks.start = [this](const std::filesystem::path& p) {
    if (!QProcess::startDetached(QString::fromStdString(p.string()), {}))
      QMessageBox::warning(this, "Tevara7", launcher::ProgramNotStartedText(p));
  };
  hooks.closeLauncher = SetupCloseLauncher;
  // Must come before the pages are added: they take a reference to *installer_ and read it in
  // their constructors.
  installer_ = std::make_unique<Installer>(std::move(setupFolder), std::move(version), hooks);
  setWindowTitle("Calderwyn Tevara7 セットアップ");
  setWizardStyle(QWizard::ClassicStyle);
  launcher::SetJapaneseWizardButtons(*this);
  setOption(QWizard::NoBackButtonOnLastPage);
  setOption(QWizard::NoCancelButtonOnLastPage);
  addPage(new WelcomePage(installer_->Version(), this));
  addPage(new SetupFolderPage(*installer_, this));
  addPage(new SetupProgressPage(*installer_, this));
}

SetupFolderPage::SetupFolderPage(Installer& installer, QWidget* parent)
    : QWizardPage(parent), installer_(installer) {
  auto* prompt = new QLabel(this);
  prompt->setObjectName("folderPrompt");
  combo_ = new QComboBox(this);
  combo_->setObjectName("folderCombo");
  combo_->setEditable(true);
  combo_->setCompleter(nullptr);
  combo_->setMinimumWidth(360);
  browse_ = new QPushButton("参照(&B)...", this);
  auto* box = new QVBoxLayout(this);
  box->addWidget(prompt);
  auto* row = new QHBoxLayout;
  row->addWidget(combo_, 1);
  row->addWidget(browse_);
  box->addLayout(row);
  box->addStretch();
  // An upgrade stays in the folder of the earlier installation, so the folder is shown but can't
  // be edited.
  if (installer_.Upgrade()) {
    prompt->setText("Tevara7 をバージョンアップします");
    combo_->setEnabled(false);
    browse_->setEnabled(false);
  } else {
    prompt->setText("Tevara7 のインストール先を入力してください");
    combo_->addItem(Q(DefaultInstallFolder().string() + "/"));
  }
  connect(browse_, &QPushButton::clicked, this, [this] {
    QString start = combo_->currentText();
    // Drops the trailing slash that the field shows, "/home/a/" to "/home/a", but leaves a lone
    // "/" as it is.
    if (start.size() > 1 && start.endsWith('/')) start.chop(1);
    QString dir = QFileDialog::getExistingDirectory(this, "フォルダを選択してください", start);
    if (!dir.isEmpty()) combo_->setCurrentText(dir);
  });
}

void SetupFolderPage::initializePage() {
  // Runs when the page is entered by Next, so after a Back it shows the folder that validatePage
  // stored last.
  combo_->setCurrentText(Q(installer_.Folder().string() + "/"));
}

bool SetupFolderPage::validatePage() {
  std::filesystem::path folder;
  std::string message = CheckInstallFolder(combo_->currentText().toStdString(), &folder);
  if (!message.empty()) {
    QMessageBox::critical(this, "Tevara7", Q(message));
    return false;
  }
  std::error_code ec;
  if (!std::filesystem::exists(folder, ec)) {
    // Making the whole path proves it can be made; the last level goes again.
    if (std::string m = SetupCreateFolderPath(folder); !m.empty()) {
      QMessageBox::critical(this, "Tevara7", Q(m));
      return false;
    }
    std::filesystem::remove(folder, ec);
  }
  // The folder may not exist at this point; FreeBytes then measures its nearest existing parent.
  if (std::string q = LowSpaceQuestion(FreeBytes(folder)); !q.empty()) {
    if (!SetupAsk(this, q)) return false;
  }
  // Stored only after every check has passed; a false return above leaves the Installer's folder
  // as it was.
  installer_.Folder() = folder;
  return true;
}

SetupProgressPage::SetupProgressPage(Installer& installer, QWidget* parent)
    : QWizardPage(parent), installer_(installer) {
  bar_ = new QProgressBar(this);
  status_ = new QLabel("ファイルをコピーしています...", this);
  status_->setObjectName("statusText");
  note_ = new QLabel(
      "プログラムはアプリケーション メニューの［Calderwyn］から起動できます。\n"
      "削除するときはインストール先の Uninst を /r を付けて実行してください。",
      this);
  note_->setObjectName("closingNote");
  note_->setWordWrap(true);
  note_->hide();
  auto* box = new QVBoxLayout(this);
  box->addWidget(status_);
  box->addWidget(bar_);
  box->addWidget(note_);
  box->addStretch();
  setCommitPage(true);
}

void SetupProgressPage::initializePage() {
  // Steps count from 0, so 27 steps give a range of 0 to 26.
  bar_->setRange(0, installer_.StepCount() - 1);
  bar_->setValue(0);
  // The delay lets the page appear before the first step occupies the GUI thread.
  QTimer::singleShot(300, this, [this] { SetupStep(); });
}

void SetupProgressPage::SetupStep() {
  bool more = installer_.Step();
  bar_->setValue(installer_.Counter());
  if (more) {
    // One step per timer call: control goes back to the event loop in between, so the bar is
    // repainted and the window keeps responding.
    QTimer::singleShot(0, this, [this] { SetupStep(); });
    return;
  }
  bar_->hide();
  status_->setText("インストールが完了しました。［完了］をクリックしてください。");
  note_->show();
  // Set before the signal, because the wizard answers completeChanged by calling isComplete to
  // decide whether the finish button is enabled.
  done_ = true;
  emit completeChanged();
}

}  // namespace cw::setup
