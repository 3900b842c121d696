#include "ReadingLogPanel.h"

#include "DecimalSeparators.h"
#include "ErrorBox.h"
#include "IniFile.h"
#include "LoggingSettings.h"
#include "ReadingLogger.h"
#include "SettingsStore.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

namespace vd {

ReadingLogPanel::ReadingLogPanel(SettingsStore& settings, ReadingLogger* logger, QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_logger(logger)
    , m_toggle(new QCheckBox(this))
    , m_folderButton(new QPushButton(this))
    , m_folderLabel(new QLabel(this))
{
    m_logger->setParent(this);
    setObjectName(QStringLiteral("PanelLogging"));
    m_toggle->setObjectName(QStringLiteral("CheckRadioBoxLogging"));
    m_folderButton->setObjectName(QStringLiteral("ButtonLogFolder"));
    m_folderLabel->setObjectName(QStringLiteral("LabelLogFolder"));
    // Light text: the row sits on the plot window's dark background.
    m_toggle->setStyleSheet(QStringLiteral("QCheckBox { color: white; }"));
    m_folderLabel->setStyleSheet(QStringLiteral("QLabel { color: #c8d8e8; }"));
    m_folderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_toggle);
    row->addWidget(m_folderButton);
    row->addWidget(m_folderLabel, 1);

    m_chooseFolder = [](QWidget* p, const QString& current) {
        return QFileDialog::getExistingDirectory(p, tr("Log Folder"), current,
                                                 QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    };
    connect(m_toggle, &QCheckBox::toggled, this, &ReadingLogPanel::toggled);
    connect(m_folderButton, &QPushButton::clicked, this, &ReadingLogPanel::chooseFolder);
    connect(m_logger, &ReadingLogger::loggingChanged, this, [this](bool on) {
        const QSignalBlocker quiet(m_toggle);
        m_toggle->setChecked(on);
    });
    // Nobody may be at the bench: the notices inform and wait for nobody.
    connect(m_logger, &ReadingLogger::failed, this, [this](const QString& message) {
        ErrorBox::inform(message, window());
    });
    connect(m_logger, &ReadingLogger::resumed, this, [this](const QString& message) {
        ErrorBox::inform(message, window());
    });
    connect(m_logger, &ReadingLogger::fileReplaced, this, [this](const QString& path) {
        ErrorBox::inform(ReadingLogger::replacedMessage(path), window());
    });
    retranslate();
}

void ReadingLogPanel::applySettings()
{
    const LoggingConfig c = LoggingSettings::read(m_settings.iniFile());
    m_folder = c.folder;
    showFolder();
    if (c.enabled)
        startLogger();
    else
        m_logger->stop();
    const QSignalBlocker quiet(m_toggle);
    m_toggle->setChecked(m_logger->isLogging());
}

void ReadingLogPanel::startLogger()
{
    m_logger->start(m_folder, DecimalSeparators::system() == QLatin1String(","));
}

bool ReadingLogPanel::save(bool enabled, const QString& folder)
{
    if (LoggingSettings::write(m_settings, LoggingConfig{enabled, folder}))
        return true;
    ErrorBox::MyErrorProc(tr("The logging settings could not be saved: %1").arg(m_settings.iniFile().path()),
                          window());
    return false;
}

void ReadingLogPanel::toggled(bool on)
{
    if (on)
        startLogger();
    else
        m_logger->stop();
    save(on, m_folder);
}

void ReadingLogPanel::chooseFolder()
{
    const QString chosen = m_chooseFolder ? m_chooseFolder(window(), m_folder) : QString();
    if (chosen.isEmpty())
        return;
    const QString folder = QDir::cleanPath(chosen);
    if (folder.size() > IniFile::MaxValueLength) {
        ErrorBox::MyErrorProc(tr("The folder name is too long to be kept in the settings (at most %1 characters).")
                                  .arg(IniFile::MaxValueLength),
                              window());
        return;
    }
    m_folder = folder;
    showFolder();
    if (m_logger->isLogging())
        startLogger();
    save(m_toggle->isChecked(), m_folder);
}

void ReadingLogPanel::showFolder()
{
    const QString text = QDir::toNativeSeparators(m_folder);
    m_folderLabel->setToolTip(text);
    m_folderLabel->setText(m_folderLabel->fontMetrics().elidedText(text, Qt::ElideMiddle,
                                                                   std::max(40, m_folderLabel->width())));
}

void ReadingLogPanel::retranslate()
{
    m_toggle->setText(tr("Log readings to CSV"));
    m_folderButton->setText(tr("Log Folder..."));
}

void ReadingLogPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void ReadingLogPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    showFolder();
}

} // namespace vd
