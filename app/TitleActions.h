#pragma once

#include <QCoreApplication>
#include <QString>
#include <memory>

class QWidget;

namespace vd {

class HelpLauncher;
class LanguageController;
class SettingsSession;

// What the Save, Open and Help title buttons do: a snapshot saved or opened through its file
// dialog, the manual in the current language, and (right button on Help) the about box.
class TitleActions
{
    // The dialogs' captions belong to the window's translations.
    Q_DECLARE_TR_FUNCTIONS(vd::MainWindow)
public:
    TitleActions(QWidget* window, SettingsSession* session, const LanguageController* language);
    ~TitleActions();

    void ImageButtonSystemSaveClick();
    void ImageButtonSystemOpenClick();
    void ImageButtonSystemHelpClick();
    void ImageButtonSystemHelpMouseDown();

    // Without a dialog; a failure is reported in the error box and returned.
    bool saveSnapshotTo(const QString& path);
    bool openSnapshotFrom(const QString& path);

    HelpLauncher& helpLauncher() { return *m_helpLauncher; }

private:
    QWidget* m_window;
    SettingsSession* m_session;
    const LanguageController* m_language;
    std::unique_ptr<HelpLauncher> m_helpLauncher;
};

} // namespace vd
