#include "TitleActions.h"

#include "AboutDialog.h"
#include "DataFolder.h"
#include "HelpLauncher.h"
#include "LanguageController.h"
#include "SettingsSession.h"
#include "VoltdeckApplication.h"

#include <QAction>
#include <QFileDialog>

namespace vd {

TitleActions::TitleActions(QWidget* window, SettingsSession* session, const LanguageController* language)
    : m_window(window)
    , m_session(session)
    , m_language(language)
    , m_helpLauncher(std::make_unique<HelpLauncher>())
{
    // F1 anywhere in the window opens the manual, as the Help button does.
    auto* help = new QAction(window);
    help->setObjectName(QStringLiteral("ActionHelp"));
    help->setShortcut(QKeySequence(Qt::Key_F1));
    help->setShortcutContext(Qt::WindowShortcut);
    window->addAction(help);
    QObject::connect(help, &QAction::triggered, window, [this] { ImageButtonSystemHelpClick(); });
}

TitleActions::~TitleActions() = default;

bool TitleActions::saveSnapshotTo(const QString& path)
{
    QString error;
    if (m_session->saveSnapshot(path, &error))
        return true;
    VoltdeckApplication::MyErrorProc(error);
    return false;
}

bool TitleActions::openSnapshotFrom(const QString& path)
{
    QString error;
    if (m_session->openSnapshot(path, &error))
        return true;
    VoltdeckApplication::MyErrorProc(error);
    return false;
}

void TitleActions::ImageButtonSystemSaveClick()
{
    const QString path = QFileDialog::getSaveFileName(m_window, tr("Save System Config As"),
                                                      DataFolder::standard(), QStringLiteral("Param files (*.Par)"));
    if (!path.isEmpty())
        saveSnapshotTo(path);
}

void TitleActions::ImageButtonSystemOpenClick()
{
    const QString path = QFileDialog::getOpenFileName(m_window, tr("Open System Config File"),
                                                      DataFolder::standard(), QStringLiteral("Param files (*.Par)"));
    if (!path.isEmpty())
        openSnapshotFrom(path);
}

void TitleActions::ImageButtonSystemHelpClick()
{
    QString error;
    if (!m_helpLauncher->open(m_language->UiLanguage(), &error))
        VoltdeckApplication::MyErrorProc(error);
}

void TitleActions::ImageButtonSystemHelpMouseDown()
{
    AboutDialog about(m_language->UiLanguage(), m_window);
    about.setWindowTitle(AboutDialog::caption());
    about.exec();
}

} // namespace vd
