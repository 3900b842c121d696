#include "HelpLauncher.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace vd {

HelpLauncher::HelpLauncher(QString programFolder)
    : m_folder(std::move(programFolder))
    , m_opener([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
}

QString HelpLauncher::compiledHelpFileName(quint8 language)
{
    return language == 0 ? QStringLiteral("Chinese(PRC).chm") : QStringLiteral("English(United States).chm");
}

QString HelpLauncher::manualPage(quint8 language)
{
    return language == 0 ? QStringLiteral("help/zh_CN/index.html") : QStringLiteral("help/en/index.html");
}

QString HelpLauncher::helpFile(quint8 language) const
{
    // Always from the program's folder, whatever the working folder is.
    const QDir folder(m_folder);
    for (const QString& name : {compiledHelpFileName(language), manualPage(language)}) {
        const QFileInfo file(folder.filePath(name));
        if (file.isFile())
            return file.absoluteFilePath();
    }
    return {};
}

bool HelpLauncher::open(quint8 language, QString* error) const
{
    const QString file = helpFile(language);
    if (file.isEmpty()) {
        if (error)
            *error = tr("No help is installed: neither %1 nor %2 was found in %3.")
                         .arg(compiledHelpFileName(language), manualPage(language), QDir::toNativeSeparators(m_folder));
        return false;
    }
    if (!m_opener || !m_opener(QUrl::fromLocalFile(file))) {
        if (error)
            *error = tr("The help file %1 could not be opened: no program to show it is available.")
                         .arg(QDir::toNativeSeparators(file));
        return false;
    }
    return true;
}

} // namespace vd
