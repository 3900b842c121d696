/*
 * Keeps the installed translators in a function-local vector of owning pointers so each lives
 * exactly as long as it is installed; apply() first removes and destroys the previous set, then
 * for Chinese loads every catalogue under :/i18n plus Qt's own, keeping only those that load and
 * install, and records the choice for current().
 */
#include "Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>
#include <vector>

namespace vd {
namespace {
std::vector<std::unique_ptr<QTranslator>>& installed()
{
    static std::vector<std::unique_ptr<QTranslator>> list;
    return list;
}
quint8 g_current = 1;
} // namespace

void Translations::apply(quint8 language)
{
    // Any nonzero value counts as English, so apply(7) behaves like apply(1) and current() only
    // ever reports 0 or 1.
    const quint8 wanted = language == 0 ? 0 : 1;
    // Uninstall before clear() destroys them, so the application never holds a pointer to a
    // deleted translator.
    for (auto& t : installed())
        QCoreApplication::removeTranslator(t.get());
    installed().clear();
    if (wanted == 0) {
        const QStringList files = QDir(QStringLiteral(":/i18n")).entryList({QStringLiteral("*.qm")});
        for (const QString& f : files) {
            auto t = std::make_unique<QTranslator>();
            // A catalogue that fails to load or install is not kept; its unique_ptr deletes it at
            // the end of the iteration.
            if (t->load(QStringLiteral(":/i18n/") + f) && QCoreApplication::installTranslator(t.get()))
                installed().push_back(std::move(t));
        }
        auto qt = std::make_unique<QTranslator>();
        if (qt->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
            && QCoreApplication::installTranslator(qt.get()))
            installed().push_back(std::move(qt));
    }
    // Recorded even if no catalogue could be loaded.
    g_current = wanted;
    // The toolkit posts LanguageChange to every window; deliver them now so a
    // language switch is complete when this returns (no mixed captions).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}

quint8 Translations::current()
{
    return g_current;
}

} // namespace vd
