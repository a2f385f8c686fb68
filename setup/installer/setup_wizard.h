/*
 * Declares the wizard and its folder and progress pages, which share the one Installer the wizard
 * owns: the folder page sets its folder, then the progress page runs its steps.
 */
#pragma once
// The installer's three pages over cw::setup::Installer.
#include <QLabel>
#include <QProgressBar>
#include <QWizard>
#include <memory>

#include "setup/common/install.h"

class QComboBox;
class QPushButton;

namespace cw::setup {

// Asks every running Halvion7 of this user to quit.
void SetupCloseLauncher();

class SetupWizard : public QWizard {
  Q_OBJECT
 public:
  SetupWizard(std::filesystem::path setupFolder, std::string version, QWidget* parent = nullptr);
  Installer& Work() { return *installer_; }

 private:
  std::unique_ptr<Installer> installer_;
};

class SetupFolderPage : public QWizardPage {
  Q_OBJECT
 public:
  SetupFolderPage(Installer& installer, QWidget* parent = nullptr);
  void initializePage() override;
  bool validatePage() override;

 private:
  // Owned by the wizard, which must outlive any use of the page.
  Installer& installer_;
  QComboBox* combo_;
  QPushButton* browse_;
};

class SetupProgressPage : public QWizardPage {
  Q_OBJECT
 public:
  SetupProgressPage(Installer& installer, QWidget* parent = nullptr);
  void initializePage() override;
  // Keeps the finish button disabled until the last step has run.
  bool isComplete() const override { return done_; }

 private:
  // Runs one step and schedules itself again while more remain.
  void SetupStep();
  Installer& installer_;
  QProgressBar* bar_;
  QLabel* status_;
  QLabel* note_;
  bool done_ = false;
};

}  // namespace cw::setup
