#pragma once

#include "IniFile.h"
#include "SystemParaStru.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace vd {

// The one owner of the settings file and of the records read from it:
// SystemParaStru, the ten hot key texts and the sweep values.
class SettingsStore : public QObject
{
    Q_OBJECT

public:
    explicit SettingsStore(const QString& settingsFilePath, QObject* parent = nullptr);

    // The executable's folder + "syscfg.ini"; when that folder is not
    // writable, the user's data folder (created) + "syscfg.ini".
    // The settings file of this process: the shared one, or with an instance its own in the
    // instance's folder (a copy of the shared one the first time).
    static QString defaultSettingsFilePath();
    static QString instanceSettingsFilePath(const QString& sharedSettings, const QString& instanceFolder,
                                            bool* copied);
    // Whether this process's instance was started from a copy of the shared settings.
    static bool instanceStartedFromSharedSettings();
    // The decision behind defaultSettingsFilePath: the executable's folder
    // when it is writable, otherwise the fallback folder (created here).
    static QString chooseSettingsFilePath(const QString& exeFolder, bool exeFolderWritable,
                                          const QString& fallbackFolder);
    static QString defaultCommPort();  // "/dev/ttyUSB0" on Linux, "COM1" on Windows

    QString SettingsFilePath() const { return m_path; }
    bool usingFallbackFolder() const { return m_usingFallbackFolder; }
    IniFile& iniFile() { return m_ini; }
    QString lastError() const { return m_lastError; }

    SystemParaStru& system() { return m_system; }
    const SystemParaStru& system() const { return m_system; }

    // n = 1..10; other numbers read as empty and are not stored.
    QString hotKeyText(int n) const;
    void setHotKeyText(int n, const QString& text);

    // RecordedDecimalSeparator from PreSysDecimal ("." unless the file says
    // "," ), SystemDecimalSeparator from the default locale.
    void ReadSysDecimalPara();
    // Records the current separator as PreSysDecimal, rewriting every number
    // of the file with it first when they were written with another one.
    bool WriteSysDecimalPara();

    // Reads AutoDetectLanguage and ManualLanguage into system() and applies
    // the language rule to the system locale: 0 Chinese, 1 English.
    quint8 GetSysLanguage();

    void ReadSystemPara();
    bool WriteSystemPara();

    void ReadHotKeyPara();
    bool WriteHotKeyPara();

    void ReadVoltageSweepPara();
    bool WriteVoltageSweepPara(double start, double stop, double step, double delay);
    // The VoltSweepPara keys for these values (also kept in system()).
    QList<IniFile::Update> voltageSweepUpdates(double start, double stop, double step, double delay);

    // What the editors hold (the sweep, ProgramPara and TestPara sections) and PreSysDecimal, in
    // one atomic rewrite of the file: a program stopped at any moment leaves the old file or
    // the new one, never some sections of each.
    bool writeEditorState(const QList<IniFile::Update>& sections);
    // Rewrites of the file so far.
    int rewriteCount() const { return m_rewrites; }

    // The name a snapshot is saved under: a name without an extension gets
    // ".Par", so that the open dialog, which lists *.Par, shows it.
    static QString snapshotFileName(const QString& chosen);
    // Byte copy of the settings file to parPath (the caller writes the
    // sections first).
    bool saveSnapshot(const QString& parPath, QString* error);
    // Copies a snapshot over the settings file after checking that it is one;
    // anything else is refused and the settings file stays as it was. The
    // caller re-reads the sections afterwards.
    bool openSnapshot(const QString& parPath, QString* error);

    // Whether bytes look like a settings or snapshot file: text with at least
    // one of the known sections.
    static bool looksLikeSettingsFile(const QByteArray& bytes);

    // Writes keys of the sections that hold numbers (and PreSysDecimal when
    // recordSeparator is set), keeping the file's numbers and its recorded
    // separator in agreement; the list program and auto test writers use it too.
    bool writeNumberSections(const QList<IniFile::Update>& updates, bool recordSeparator = false);

private:
    bool fail(QString* error, const QString& message);

    QString m_path;
    IniFile m_ini;
    bool m_usingFallbackFolder = false;
    SystemParaStru m_system;
    QStringList m_hotKeyTexts;
    QString m_lastError;
    int m_rewrites = 0;
};

} // namespace vd
