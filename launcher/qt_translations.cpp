/*
 * Puts Qt's own texts into Japanese in two independent ways: from Qt's translation files, or from
 * a small built-in table of button texts. Both translators are children of the application and
 * live as long as it does. Qt asks the translator installed last first, so the order of the two
 * calls decides which one answers for a button that both know.
 */
#include "launcher/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstring>

namespace cw::launcher {

QTranslator* InstallQtJapaneseTranslations(QCoreApplication& app) {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  auto* translator = new QTranslator(&app);
  // Looks for qtbase files for Japanese, such as qtbase_ja, whatever the system locale is. On
  // failure the translator is deleted at once and nothing is installed.
  if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                        QStringLiteral("_"), folder)) {
    delete translator;
    return nullptr;
  }
  QCoreApplication::installTranslator(translator);
  return translator;
}

namespace {

// Qt names the standard buttons in the context "QPlatformTheme"; the
// message box's own buttons in "QMessageBox".
class JapaneseButtonTranslator final : public QTranslator {
 public:
  using QTranslator::QTranslator;
  // A QTranslator with no loaded file reports itself empty, and installTranslator then sends no
  // LanguageChange event. This one has its texts in code, so it must say otherwise.
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char* /*disambiguation*/,
                    int /*n*/) const override {
    struct Row {
      const char* context;
      const char* source;
      const char* text;
    };
    static const Row rows[] = {
        {"QPlatformTheme", "OK", "OK"},
        {"QPlatformTheme", "Cancel", "キャンセル"},
        {"QPlatformTheme", "&Yes", "はい(&Y)"},
        {"QPlatformTheme", "&No", "いいえ(&N)"},
        {"QPlatformTheme", "Yes to &All", "全てはい(&A)"},
        {"QPlatformTheme", "N&o to All", "全ていいえ(&O)"},
        {"QPlatformTheme", "Save", "保存"},
        {"QPlatformTheme", "&Save", "保存(&S)"},
        {"QPlatformTheme", "Save All", "すべて保存"},
        {"QPlatformTheme", "Open", "開く"},
        {"QPlatformTheme", "&Open", "開く(&O)"},
        {"QPlatformTheme", "Close", "閉じる"},
        {"QPlatformTheme", "Discard", "変更を破棄"},
        {"QPlatformTheme", "Don't Save", "保存しない"},
        {"QPlatformTheme", "Abort", "中止"},
        {"QPlatformTheme", "Retry", "再試行"},
        {"QPlatformTheme", "Ignore", "無視"},
        {"QPlatformTheme", "Apply", "適用"},
        {"QPlatformTheme", "Reset", "リセット"},
        {"QPlatformTheme", "Restore Defaults", "デフォルトに戻す"},
        {"QPlatformTheme", "Help", "ヘルプ"},
        {"QMessageBox", "OK", "OK"},
        {"QMessageBox", "Help", "ヘルプ"},
        {"QMessageBox", "Show Details...", "詳細を表示..."},
        {"QMessageBox", "Hide Details...", "詳細を隠す..."},
    };
    // strcmp must not receive null, and a null QString tells Qt to go on to the next translator
    // and finally to the source text.
    if (!context || !source) return {};
    // Context and source must both match exactly, '&' included: "Save" and "&Save" need separate
    // rows, and "&Yes" is found under "QPlatformTheme" but not under "QMessageBox".
    for (const Row& r : rows)
      if (std::strcmp(context, r.context) == 0 && std::strcmp(source, r.source) == 0)
        return QString::fromUtf8(r.text);
    return {};
  }
};

constexpr const char* kButtonTranslatorName = "cw-japanese-button-texts";

}  // namespace

QTranslator* InstallJapaneseButtonTexts(QCoreApplication& app) {
  // The object name marks the installed translator among the application's direct children, so a
  // second call finds it and does not stack another copy. The name set below must stay the same
  // constant.
  if (auto* installed = app.findChild<QTranslator*>(QString::fromLatin1(kButtonTranslatorName),
                                                    Qt::FindDirectChildrenOnly))
    return installed;
  auto* translator = new JapaneseButtonTranslator(&app);
  translator->setObjectName(QString::fromLatin1(kButtonTranslatorName));
  QCoreApplication::installTranslator(translator);
  return translator;
}

}  // namespace cw::launcher
