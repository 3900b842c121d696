#pragma once
#include <QCoreApplication>
#include <QString>
#include <QUrl>
#include <functional>

namespace vd {

// Finds the help of a language in the program's folder and asks the desktop
// to show it: the compiled help file when one was installed, otherwise our
// HTML manual. The opener is replaceable so tests see what would be opened.
class HelpLauncher
{
    Q_DECLARE_TR_FUNCTIONS(vd::HelpLauncher)
public:
    using Opener = std::function<bool(const QUrl&)>;

    explicit HelpLauncher(QString programFolder = QCoreApplication::applicationDirPath());

    void setOpener(Opener opener) { m_opener = std::move(opener); }
    void setProgramFolder(const QString& folder) { m_folder = folder; }

    static QString compiledHelpFileName(quint8 language);   // "Chinese(PRC).chm" / "English(United States).chm"
    static QString manualPage(quint8 language);             // "help/zh_CN/index.html" / "help/en/index.html"

    // The file that would be opened for `language`, or empty when none exists.
    QString helpFile(quint8 language) const;
    // Opens it; false with a message in the current language when nothing could be opened.
    bool open(quint8 language, QString* error) const;

private:
    QString m_folder;
    Opener m_opener;
};

} // namespace vd
