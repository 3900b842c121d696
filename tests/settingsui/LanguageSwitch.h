#pragma once

#include "Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QTranslator>
#include <memory>
#include <vector>

// Translations::apply(), plus the catalogues the resource build may have put
// one folder deeper (":/i18n/qm/") where the loader does not look.
inline void switchLanguage(quint8 language)
{
    static std::vector<std::unique_ptr<QTranslator>> extra;
    for (auto& t : extra)
        QCoreApplication::removeTranslator(t.get());
    extra.clear();
    vd::Translations::apply(language);
    if (language != 0 || !QDir(QStringLiteral(":/i18n")).entryList({QStringLiteral("*.qm")}).isEmpty())
        return;
    const QDir deeper(QStringLiteral(":/i18n/qm"));
    for (const QString& f : deeper.entryList({QStringLiteral("*.qm")})) {
        auto t = std::make_unique<QTranslator>();
        if (t->load(deeper.filePath(f)) && QCoreApplication::installTranslator(t.get()))
            extra.push_back(std::move(t));
    }
}
