#include "SettingsStore.h"

#include "DataFolder.h"
#include "DecimalSeparators.h"
#include "Helpers.h"
#include "Instance.h"
#include "Language.h"
#include "SettingsKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

namespace vd {
namespace K = SettingsKeys;

namespace {

constexpr qint64 kMaxSnapshotSize = 64 * 1024 * 1024;

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

bool isReadOnlyFile(const QFileInfo& info)
{
    return info.exists() && info.isFile()
        && (!info.isWritable()
            || !(info.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther)));
}

QString fallbackFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

} // namespace

SettingsStore::SettingsStore(const QString& settingsFilePath, QObject* parent)
    : QObject(parent)
    , m_path(settingsFilePath)
    , m_ini(settingsFilePath)
{
    const QString folder = QFileInfo(settingsFilePath).absolutePath();
    const QString fallback = fallbackFolder();
    m_usingFallbackFolder = !fallback.isEmpty() && QDir(folder) == QDir(fallback)
        && QDir(folder) != QDir(QCoreApplication::applicationDirPath());
    m_system.CommPort = defaultCommPort();
    for (int n = 1; n <= K::HotKeyCount; ++n)
        m_hotKeyTexts.append(K::DefaultHotKey);
}

namespace {
bool g_instanceSettingsCopied = false;
} // namespace

QString SettingsStore::defaultSettingsFilePath()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    const QString shared = chooseSettingsFilePath(appDir, !appDir.isEmpty() && QFileInfo(appDir).isWritable(),
                                                  fallbackFolder());
    const QString instance = Instance::current();
    if (instance.isEmpty())
        return shared;
    bool copied = false;
    const QString path = instanceSettingsFilePath(
        shared, Instance::folderIn(QFileInfo(shared).absolutePath(), instance), &copied);
    g_instanceSettingsCopied = g_instanceSettingsCopied || copied;
    return path;
}

QString SettingsStore::instanceSettingsFilePath(const QString& sharedSettings, const QString& instanceFolder,
                                                bool* copied)
{
    QDir().mkpath(instanceFolder);
    const QString path = QDir(instanceFolder).filePath(K::SettingsFileName);
    // A new instance starts from the main settings (port aside, the operator's hot keys and
    // editor values are what the bench uses), then keeps its own file.
    const bool copy = !QFileInfo::exists(path) && QFileInfo(sharedSettings).isFile() && QFile::copy(sharedSettings, path);
    if (copy)
        QFile(path).setPermissions(QFile(path).permissions() | QFileDevice::WriteOwner);
    if (copied)
        *copied = copy;
    return path;
}

bool SettingsStore::instanceStartedFromSharedSettings()
{
    return g_instanceSettingsCopied;
}

QString SettingsStore::chooseSettingsFilePath(const QString& exeFolder, bool exeFolderWritable,
                                              const QString& fallbackFolder)
{
    bool usingFallback = false;
    const QString folder = DataFolder::choose(exeFolder, exeFolderWritable, fallbackFolder, &usingFallback);
    if (!usingFallback)
        return QDir(folder).filePath(K::SettingsFileName);
    const QString fallback = QDir(fallbackFolder).filePath(K::SettingsFileName);
    // Settings shipped beside a read-only installation are the starting point,
    // not lost: the first fallback start takes a copy of them.
    const QString shipped = exeFolder.isEmpty() ? QString() : QDir(exeFolder).filePath(K::SettingsFileName);
    if (!shipped.isEmpty() && !QFileInfo::exists(fallback) && QFileInfo(shipped).isFile())
        QFile::copy(shipped, fallback);
    return fallback;
}

QString SettingsStore::defaultCommPort()
{
#ifdef Q_OS_WIN
    return QStringLiteral("COM1");
#else
    return QStringLiteral("/dev/ttyUSB0");
#endif
}

QString SettingsStore::hotKeyText(int n) const
{
    return n >= 1 && n <= m_hotKeyTexts.size() ? m_hotKeyTexts.at(n - 1) : QString();
}

void SettingsStore::setHotKeyText(int n, const QString& text)
{
    if (n >= 1 && n <= m_hotKeyTexts.size())
        m_hotKeyTexts[n - 1] = text;
}

void SettingsStore::ReadSysDecimalPara()
{
    // Only "." and "," count: a damaged PreSysDecimal such as "5" would
    // otherwise turn every number of the file into another one.
    const QString recorded = m_ini.recordedSeparator();
    DecimalSeparators::setRecorded(recorded.isEmpty() ? QString(K::DefaultDecimal) : recorded);
    // The default locale is the system's unless set otherwise; the numeric
    // inputs format with it too, so both always agree.
    DecimalSeparators::setSystem(DecimalSeparators::fromLocale(QLocale()));
}

bool SettingsStore::WriteSysDecimalPara()
{
    return writeNumberSections({}, true);
}

bool SettingsStore::writeNumberSections(const QList<IniFile::Update>& updates, bool recordSeparator)
{
    // PreSysDecimal may only claim a separator that every number of the file
    // uses: numbers written with another one (under another locale, or left
    // so by an older build) are rewritten with the current separator in the
    // same atomic rewrite that records it. A file that records nothing and
    // whose numbers need no change reads right as it is and stays without it.
    const QString current = DecimalSeparators::system();
    QList<IniFile::Update> all;
    for (const QLatin1String& section : K::NumberSections) {
        for (const auto& [key, value] : m_ini.keyValues(section)) {
            if (!K::isNumberKey(section, key))
                continue;
            const QString converted = WithDecimalSeparator(value, current);
            if (converted != value)
                all.append({section, key, converted});
        }
    }
    const QString stated = m_ini.readString(K::SystemPara, K::PreSysDecimal, QString());
    recordSeparator = recordSeparator || (stated != current && (!stated.isEmpty() || !all.isEmpty()));
    all.append(updates);
    if (recordSeparator)
        all.append({K::SystemPara, K::PreSysDecimal, current});
    const bool ok = m_ini.write(all);
    if (ok)
        ++m_rewrites;
    m_lastError = m_ini.lastError();
    return ok;
}

bool SettingsStore::writeEditorState(const QList<IniFile::Update>& sections)
{
    return writeNumberSections(sections, true);
}

quint8 SettingsStore::GetSysLanguage()
{
    m_system.AutoDetectLanguage = m_ini.readInt(K::SystemPara, K::AutoDetectLanguage, 1) != 0;
    m_system.ManualLanguage = m_ini.readInt(K::SystemPara, K::ManualLanguage, 0);
    return LanguageFromRule(m_system.AutoDetectLanguage, m_system.ManualLanguage, SystemLocaleLanguageId());
}

void SettingsStore::ReadSystemPara()
{
    const IniFile::Snapshot snapshot(m_ini);
    SystemParaStru& s = m_system;
    s.CommPort = m_ini.readString(K::SystemPara, K::CommPort, defaultCommPort());
    s.CommBaud = m_ini.readInt(K::SystemPara, K::CommBaud, 9600);
    s.CommParity = quint8(m_ini.readInt(K::SystemPara, K::CommParity, 0));
    s.InstrumentFamily = m_ini.readString(K::SystemPara, K::InstrumentFamily, QStringLiteral("auto")).trimmed();
    if (s.InstrumentFamily.isEmpty())
        s.InstrumentFamily = QStringLiteral("auto");
    s.AutoDetectLanguage = m_ini.readInt(K::SystemPara, K::AutoDetectLanguage, 1) != 0;
    s.ManualLanguage = m_ini.readInt(K::SystemPara, K::ManualLanguage, 0);
    s.CV_DirectKey = m_ini.readNumber(K::SystemPara, K::CV_DirectKey, QStringLiteral("0.01"));
    s.CV_PageUpDown = m_ini.readNumber(K::SystemPara, K::CV_PageUpDown, QStringLiteral("1"));
    s.CV_MouseScroll = m_ini.readNumber(K::SystemPara, K::CV_MouseScroll, QStringLiteral("0.01"));
    s.CV_MAX = m_ini.readNumber(K::SystemPara, K::CV_MAX, QStringLiteral("120"));
    s.CC_DirectKey = m_ini.readNumber(K::SystemPara, K::CC_DirectKey, QStringLiteral("0.01"));
    s.CC_PageUpDown = m_ini.readNumber(K::SystemPara, K::CC_PageUpDown, QStringLiteral("1"));
    s.CC_MouseScroll = m_ini.readNumber(K::SystemPara, K::CC_MouseScroll, QStringLiteral("0.01"));
    s.CC_MAX = m_ini.readNumber(K::SystemPara, K::CC_MAX, QStringLiteral("30"));
}

bool SettingsStore::WriteSystemPara()
{
    const SystemParaStru& s = m_system;
    const QString section = K::SystemPara;
    QList<IniFile::Update> updates{
        {section, K::CommPort, IniFile::limitedValue(s.CommPort)},
        {section, K::CommBaud, QString::number(s.CommBaud)},
        {section, K::CommParity, QString::number(s.CommParity)},
        {section, K::AutoDetectLanguage, s.AutoDetectLanguage ? QStringLiteral("1") : QStringLiteral("0")},
        {section, K::ManualLanguage, QString::number(s.ManualLanguage)},
        {section, K::CV_DirectKey, FloatToStrGeneral(s.CV_DirectKey)},
        {section, K::CV_PageUpDown, FloatToStrGeneral(s.CV_PageUpDown)},
        {section, K::CV_MouseScroll, FloatToStrGeneral(s.CV_MouseScroll)},
        {section, K::CV_MAX, FloatToStrGeneral(s.CV_MAX)},
        {section, K::CC_DirectKey, FloatToStrGeneral(s.CC_DirectKey)},
        {section, K::CC_PageUpDown, FloatToStrGeneral(s.CC_PageUpDown)},
        {section, K::CC_MouseScroll, FloatToStrGeneral(s.CC_MouseScroll)},
        {section, K::CC_MAX, FloatToStrGeneral(s.CC_MAX)},
    };
    // Files that never chose a family stay as they were: older programs read them unchanged.
    const bool chosenBefore = !m_ini.readString(section, K::InstrumentFamily, QString()).isEmpty();
    if (chosenBefore || s.InstrumentFamily != QLatin1String("auto"))
        updates.append({section, K::InstrumentFamily, IniFile::limitedValue(s.InstrumentFamily)});
    return writeNumberSections(updates);
}

void SettingsStore::ReadHotKeyPara()
{
    const IniFile::Snapshot snapshot(m_ini);
    const QString recorded = m_ini.recordedSeparator();
    for (int n = 1; n <= K::HotKeyCount; ++n) {
        const QString text = m_ini.readString(K::HotKeyPara, K::HotKey(n), K::DefaultHotKey);
        const double volts = StrToFloatFromSettings(GetDelimitedField(text, QLatin1Char('/'), 0), recorded);
        const double amps = StrToFloatFromSettings(GetDelimitedField(text, QLatin1Char('/'), 1), recorded);
        m_hotKeyTexts[n - 1] = FloatToStrGeneral(volts) + QStringLiteral("V/") + FloatToStrGeneral(amps)
            + QLatin1Char('A');
    }
}

bool SettingsStore::WriteHotKeyPara()
{
    QList<IniFile::Update> keys;
    for (int n = 1; n <= K::HotKeyCount; ++n)
        keys.append({K::HotKeyPara, K::HotKey(n), IniFile::limitedValue(m_hotKeyTexts.at(n - 1))});
    return writeNumberSections(keys);
}

void SettingsStore::ReadVoltageSweepPara()
{
    const IniFile::Snapshot snapshot(m_ini);
    m_system.VoltSweepStart = m_ini.readNumber(K::VoltSweepPara, K::VoltSweepStart, QStringLiteral("1"));
    m_system.VoltSweepStop = m_ini.readNumber(K::VoltSweepPara, K::VoltSweepStop, QStringLiteral("10"));
    m_system.VoltSweepStep = m_ini.readNumber(K::VoltSweepPara, K::VoltSweepStep, QStringLiteral("1"));
    m_system.VoltSweepDelay = m_ini.readNumber(K::VoltSweepPara, K::VoltSweepDelay, QStringLiteral("1"));
}

bool SettingsStore::WriteVoltageSweepPara(double start, double stop, double step, double delay)
{
    return writeNumberSections(voltageSweepUpdates(start, stop, step, delay));
}

QList<IniFile::Update> SettingsStore::voltageSweepUpdates(double start, double stop, double step, double delay)
{
    m_system.VoltSweepStart = start;
    m_system.VoltSweepStop = stop;
    m_system.VoltSweepStep = step;
    m_system.VoltSweepDelay = delay;
    const QString section = K::VoltSweepPara;
    return {{section, K::VoltSweepStart, FloatToStrGeneral(start)},
            {section, K::VoltSweepStop, FloatToStrGeneral(stop)},
            {section, K::VoltSweepStep, FloatToStrGeneral(step)},
            {section, K::VoltSweepDelay, FloatToStrGeneral(delay)}};
}

bool SettingsStore::fail(QString* error, const QString& message)
{
    m_lastError = message;
    if (error)
        *error = message;
    return false;
}

QString SettingsStore::snapshotFileName(const QString& chosen)
{
    if (chosen.isEmpty() || !QFileInfo(chosen).suffix().isEmpty())
        return chosen;
    return chosen + (chosen.endsWith(QLatin1Char('.')) ? QStringLiteral("Par") : QStringLiteral(".Par"));
}

bool SettingsStore::saveSnapshot(const QString& parPath, QString* error)
{
    QFile source(m_path);
    if (!source.exists())
        return fail(error, tr("The settings file %1 does not exist.").arg(shown(m_path)));
    if (!QFileInfo(m_path).isFile())
        return fail(error, tr("The file %1 is not a settings file.").arg(shown(m_path)));
    if (!source.open(QIODevice::ReadOnly))
        return fail(error, tr("Cannot read the file %1: %2").arg(shown(m_path), source.errorString()));
    const QByteArray bytes = source.readAll();
    source.close();
    const QFileInfo target(parPath);
    if (target.exists() && QFileInfo(m_path).canonicalFilePath() == target.canonicalFilePath())
        return true;
    if (isReadOnlyFile(target))
        return fail(error, tr("The file %1 is read-only.").arg(shown(parPath)));
    QSaveFile out(parPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        const QString reason = out.errorString();
        out.cancelWriting();
        return fail(error, tr("Cannot write the file %1: %2").arg(shown(parPath), reason));
    }
    m_lastError.clear();
    return true;
}

bool SettingsStore::openSnapshot(const QString& parPath, QString* error)
{
    const QFileInfo info(parPath);
    if (!info.exists())
        return fail(error, tr("The file %1 does not exist.").arg(shown(parPath)));
    if (!info.isFile() || info.size() > kMaxSnapshotSize)
        return fail(error, tr("The file %1 is not a settings file.").arg(shown(parPath)));
    QFile source(parPath);
    if (!source.open(QIODevice::ReadOnly))
        return fail(error, tr("Cannot read the file %1: %2").arg(shown(parPath), source.errorString()));
    const QByteArray bytes = source.readAll();
    source.close();
    if (!looksLikeSettingsFile(bytes))
        return fail(error, tr("The file %1 is not a settings file.").arg(shown(parPath)));
    const QFileInfo settings(m_path);
    if (settings.exists() && settings.canonicalFilePath() == info.canonicalFilePath())
        return true;
    if (isReadOnlyFile(settings))
        return fail(error, tr("The file %1 is read-only.").arg(shown(m_path)));
    QSaveFile out(m_path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        const QString reason = out.errorString();
        out.cancelWriting();
        return fail(error, tr("Cannot write the file %1: %2").arg(shown(m_path), reason));
    }
    m_ini.invalidate();
    m_lastError.clear();
    return true;
}

bool SettingsStore::looksLikeSettingsFile(const QByteArray& bytes)
{
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    for (const char ch : body) {
        const auto c = uchar(ch);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return false;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(body);
    if (utf8.hasError()) {
        QStringDecoder gb("GB18030");
        if (!gb.isValid())
            return false;
        text = gb.decode(body);
        if (gb.hasError())
            return false;
    }
    const QLatin1String known[] = {K::SystemPara, K::HotKeyPara, K::VoltSweepPara, K::ProgramPara, K::TestPara};
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (!line.startsWith(QLatin1Char('[')) || !line.endsWith(QLatin1Char(']')))
            continue;
        const QStringView name = line.mid(1, line.size() - 2).trimmed();
        for (const QLatin1String& k : known) {
            if (name.compare(k, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

} // namespace vd
