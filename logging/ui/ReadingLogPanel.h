#pragma once

#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace vd {

class ReadingLogger;
class SettingsStore;

// The plot window's logging row: a toggle, a folder chooser and the folder in
// use. It keeps section [Logging] and the logger in step: the operator's
// choices are written at once and kept across restarts. Only the operator
// unticks the toggle: a log that cannot be written keeps trying, and what the
// logger has to tell (a failure, its end, a file replaced) is shown in boxes
// that wait for nobody.
class ReadingLogPanel : public QWidget
{
    Q_OBJECT
public:
    using FolderChooser = std::function<QString(QWidget* parent, const QString& current)>;

    // The panel owns the logger.
    ReadingLogPanel(SettingsStore& settings, ReadingLogger* logger, QWidget* parent = nullptr);

    // The saved section into the controls and the logger (start-up, snapshot open).
    void applySettings();
    void setFolderChooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }

    ReadingLogger* logger() const { return m_logger; }
    QCheckBox* toggle() const { return m_toggle; }
    QPushButton* folderButton() const { return m_folderButton; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate();
    void toggled(bool on);
    void chooseFolder();
    void showFolder();
    bool save(bool enabled, const QString& folder);
    void startLogger();

    SettingsStore& m_settings;
    ReadingLogger* m_logger;
    QCheckBox* m_toggle;
    QPushButton* m_folderButton;
    QLabel* m_folderLabel;
    QString m_folder;
    FolderChooser m_chooseFolder;
};

} // namespace vd
