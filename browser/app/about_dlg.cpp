/*
 * Builds the whole box in its constructor: an icon beside a column of name, version, legal notice
 * and link, with an OK button below that accepts the dialog. The labels are children of the
 * dialog, so Qt deletes them with it and the pointers kept as members own nothing.
 */
#include "browser/app/about_dlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include "browser/app/shell_utils.h"

namespace lm {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("aboutDlg"));
  setWindowTitle(QStringLiteral("バージョン情報"));
  setAutoFillBackground(true);
  // Background and text colour are set together; under a dark desktop theme a white window alone
  // would leave light text on white.
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::WindowText, Qt::black);
  setPalette(pal);
  auto* lay = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* icon = new QLabel(this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_DirIcon).pixmap(32, 32));
  top->addWidget(icon, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  auto* name = new QLabel(QStringLiteral("Lumeno7"), this);
  version_ = new QLabel(QStringLiteral("Version ") + ProductVersion(), this);
  version_->setObjectName(QStringLiteral("aboutVersion"));
  QFont bold(QStringLiteral("Arial"));
  // pixelSize() is -1 for a font set in points, so QFontInfo then supplies the size in use; a
  // 12-pixel base gives 15.
  bold.setPixelSize(std::max(1, font().pixelSize() > 0 ? font().pixelSize() + 3 : QFontInfo(font()).pixelSize() + 3));
  bold.setWeight(QFont::Bold);
  version_->setFont(bold);
  legal_ = new QLabel(LegalNotice(), this);
  legal_->setObjectName(QStringLiteral("aboutLegal"));
  link_ = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(MakerSite()), this);
  link_->setObjectName(QStringLiteral("aboutLink"));
  link_->setOpenExternalLinks(true);
  link_->setCursor(Qt::PointingHandCursor);
  texts->addWidget(name);
  texts->addWidget(version_);
  texts->addWidget(legal_);
  texts->addWidget(link_);
  top->addLayout(texts, 1);
  lay->addLayout(top);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  lay->addWidget(buttons);
}

}  // namespace lm
