/*
 * Builds the shared labels, buttons, key edit, filter strings and painted icons that the custom
 * dialogs are put together from. Widgets are created under a Qt parent, which deletes them with
 * itself. Their object names are the control numbers. The icons are painted once and then shared
 * by all callers.
 */
#include "cad/shell/dialogs/custom_dlg_util.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStringList>

#include "cad/shell/widgets/combo_fill.h"
#include "platform/cp932.h"

namespace tv {

QString U8(const std::string& cp932) { return QString::fromStdString(cw::Cp932ToUtf8(cp932)); }

// The label goes under buddy's parent, so buddy must be non-null and should already sit in the
// dialog.
QLabel* Buddy(const QString& text, QWidget* buddy) {
  auto* l = new QLabel(text, buddy->parentWidget());
  l->setBuddy(buddy);
  return l;
}

QDialogButtonBox* DlgOkCancel(QDialog* d) {
  auto* buttons = new QDialogButtonBox(d);
  auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  auto* cancel = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("2"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, d, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
  return buttons;
}

QComboBox* MakeKeyCombo(QWidget* parent) {
  auto* key = new QComboBox(parent);
  key->setObjectName(QStringLiteral("1354"));
  key->setEditable(true);
  key->setCompleter(nullptr);
  key->setInsertPolicy(QComboBox::NoInsert);
  ComboAddKeyChars(key);
  // Adding rows to an empty combo makes the first one current, so the selection and text are
  // cleared to start without a key.
  key->setCurrentIndex(-1);
  key->setEditText(QString());
  key->lineEdit()->setMaxLength(1);
  // textEdited comes from typing and not from setText, so the correction does not call this again.
  // Typing "a" leaves "A" in the field.
  QObject::connect(key->lineEdit(), &QLineEdit::textEdited, key, [key](const QString& t) {
    const QString up = t.toUpper();
    if (up != t) key->lineEdit()->setText(up);
  });
  key->setMaximumWidth(60);
  return key;
}

QString QtFilterFromList(const std::string& list) {
  const QStringList parts = QString::fromStdString(list).split(QLatin1Char('|'));
  QStringList out;
  // A pair needs both parts, so a last label without patterns is left out. In "a|*.a||" the empty
  // label after the first pair ends the list.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& label = parts[i];
    if (label.isEmpty()) break;
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& p : patterns)
      if (p == QStringLiteral("*.*")) p = QStringLiteral("*");
    // "部品(*.pt)" with "*.pt" stays as it is, while "HTML(htm;html)" with "*.htm;*html" becomes
    // "HTML(htm;html) (*.htm *html)".
    const QString joined = patterns.join(QLatin1Char(' '));
    // A label that already ends with its own patterns is kept as it is.
    if (label.endsWith(QStringLiteral("(") + joined + QStringLiteral(")")))
      out << label;
    else
      out << label + QStringLiteral(" (") + joined + QStringLiteral(")");
  }
  return out.join(QStringLiteral(";;"));
}

namespace {

QPixmap Blank() {
  QPixmap p(16, 16);
  p.fill(Qt::transparent);
  return p;
}

QPixmap Folder(bool open, bool end) {
  QPixmap p = Blank();
  QPainter g(&p);
  const QColor body = end ? QColor(0xC8, 0xB0, 0x70) : QColor(0xF0, 0xCC, 0x50);
  g.setPen(QColor(0x80, 0x60, 0x10));
  g.setBrush(body);
  g.drawRect(1, 3, 6, 2);
  if (open) {
    g.drawRect(1, 5, 12, 8);
    g.setBrush(body.lighter(120));
    const QPoint flap[] = {QPoint(3, 8), QPoint(15, 8), QPoint(13, 13), QPoint(1, 13)};
    g.drawPolygon(flap, 4);
  } else {
    g.drawRect(1, 5, 13, 8);
  }
  if (end) {
    g.setPen(QPen(QColor(0x60, 0x40, 0x00), 2));
    g.drawLine(5, 9, 10, 9);
  }
  return p;
}

QPixmap Entry(const QColor& fill, const QString& glyph) {
  QPixmap p = Blank();
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(fill.darker(160));
  g.setBrush(fill);
  g.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
  QFont f = g.font();
  f.setPixelSize(10);
  f.setBold(true);
  g.setFont(f);
  g.setPen(Qt::black);
  g.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, glyph);
  return p;
}

}  // namespace

// The list is built on the first call, which needs a running QApplication because it paints
// pixmaps. Later calls return the same vector. Icons are picked by index, so the order of the
// entries must stay.
const std::vector<QIcon>& CustomEntryImages() {
  static const std::vector<QIcon> images = [] {
    std::vector<QIcon> v;
    v.emplace_back(Folder(false, false));  // 0 closed folder
    v.emplace_back(Folder(true, false));  // 1 open folder
    v.emplace_back(Folder(false, true));  // 2 folder end
    v.emplace_back(Entry(QColor(0xC0, 0xE8, 0xC0), QStringLiteral("P")));  // 3 with parameters
    v.emplace_back(Entry(QColor(0xD0, 0xE0, 0xFF), QStringLiteral("C")));  // 4 with command
    v.emplace_back(Entry(QColor(0xE8, 0xE8, 0xE8), QStringLiteral("-")));  // 5 without command
    v.emplace_back(Entry(QColor(0xFF, 0xE0, 0xB0), QStringLiteral("L")));  // 6 display layers
    // Link kinds from 7 on: 7 an address, then file kinds, the last unknown.
    for (int k = 7; k < kCustomImageCount - 1; ++k) {
      const QColor c = QColor::fromHsv((k * 37) % 360, 60, 250);
      // Kind 7 shows "@"; the rest count in base 36 from 1, so 8 shows "1", 17 shows "A" and 26
      // shows "J". The unknown entry after the loop takes index 27.
      v.emplace_back(Entry(c, k == 7 ? QStringLiteral("@") : QString::number(k - 7, 36).toUpper()));
    }
    v.emplace_back(Entry(QColor(0xFF, 0xFF, 0xFF), QStringLiteral("?")));
    return v;
  }();
  return images;
}

}  // namespace tv
