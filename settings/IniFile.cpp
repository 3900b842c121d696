/*
 * Reads and writes one INI file through a cached IniText. content() parses the file on first use,
 * and parses it again whenever its stamp changes, unless a Snapshot is alive. The stamp holds
 * existence, size and modification time, plus the inode on Unix. Reads go through the cache and
 * cut each value to MaxValueLength. A write first checks every name and refreshes the cache, and
 * it refuses a file that exists but could not be read. It then edits the cached text, saves it
 * atomically and records the new stamp, so the next read skips reparsing. Any failed save drops
 * the cache.
 */
#include "IniFile.h"

#include "Helpers.h"
#include "IniText.h"
#include "SettingsKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include <limits>

namespace vd {
namespace {

// Larger files are not settings files; they are neither loaded nor rewritten.
constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

QString msg(const char* text)
{
    return QCoreApplication::translate("vd::SettingsStore", text);
}

} // namespace

// If the character at index MaxValueLength - 1 is a high surrogate, one less is kept: a
// 300-character text with a surrogate pair at indexes 254 and 255 is cut to 254 characters.
QString IniFile::limitedValue(const QString& text)
{
    if (text.size() <= MaxValueLength)
        return text;
    const int keep = text.at(MaxValueLength - 1).isHighSurrogate() ? MaxValueLength - 1 : MaxValueLength;
    return text.left(keep);
}

IniFile::IniFile(const QString& path)
    : m_path(path)
{
}

IniFile::~IniFile() = default;

// On Unix the nanosecond time and the inode catch a file replaced by rename, even with the same
// size. Elsewhere the time is only milliseconds and the inode stays 0. A failed stat returns a
// default stamp whose exists is false.
IniFile::Stamp IniFile::currentStamp() const
{
    Stamp s;
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(QFile::encodeName(m_path).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.size = qint64(st.st_size);
    s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec);
    s.inode = quint64(st.st_ino);
#else
    const QFileInfo fi(m_path);
    if (!fi.exists())
        return s;
    s.exists = true;
    s.size = fi.size();
    s.mtimeNs = fi.lastModified().toMSecsSinceEpoch() * 1000000;
#endif
    return s;
}

void IniFile::invalidate() const
{
    m_content.reset();
}

const IniText& IniFile::content() const
{
    // While a Snapshot lives, the cached copy is returned without looking at the disk; only a
    // cache dropped by invalidate is read again.
    if (m_content && m_snapshots > 0)
        return *m_content;
    const Stamp stamp = currentStamp();
    if (m_content && stamp == m_stamp)
        return *m_content;
    // Reset on every read, so a file that becomes readable again can be written.
    m_unreadable = false;
    QByteArray bytes;
    // A missing file parses as empty text and is not unreadable, so a later write creates it.
    if (stamp.exists) {
        QFile file(m_path);
        // Only a regular file: a folder, pipe or device at the path would
        // block the read or never end it.
        if (stamp.size > kMaxFileSize || !QFileInfo(m_path).isFile() || !file.open(QIODevice::ReadOnly))
            m_unreadable = true;
        else
            bytes = file.readAll();
    }
    // An unreadable file also gives empty text, so every read returns its default.
    m_content = std::make_unique<IniText>(bytes);
    m_stamp = stamp;
    return *m_content;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    QString value;
    return content().find(section, key, &value) ? limitedValue(value) : def;
}

// For "+12abc" the sign is skipped and the digits stop at 'a', giving 12; "abc" gives 0;
// "99999999999" is capped during the loop and then bounded to 2147483647.
int IniFile::readInt(const QString& section, const QString& key, int def) const
{
    const QString text = readString(section, key, QString());
    if (text.isEmpty())
        return def;
    qsizetype p = 0;
    bool negative = false;
    if (text.at(0) == QLatin1Char('-') || text.at(0) == QLatin1Char('+')) {
        negative = text.at(0) == QLatin1Char('-');
        ++p;
    }
    qint64 v = 0;
    for (; p < text.size() && text.at(p) >= QLatin1Char('0') && text.at(p) <= QLatin1Char('9'); ++p) {
        v = v * 10 + (text.at(p).unicode() - '0');
        // The cap at int max + 1 keeps v from overflowing qint64 and lets "-2147483648" come out
        // exact after negation.
        if (v > qint64(std::numeric_limits<int>::max()) + 1)
            v = qint64(std::numeric_limits<int>::max()) + 1;
    }
    v = negative ? -v : v;
    return int(qBound(qint64(std::numeric_limits<int>::min()), v, qint64(std::numeric_limits<int>::max())));
}

double IniFile::readNumber(const QString& section, const QString& key, const QString& defText) const
{
    // defText goes through the same conversion, so a default is written as text in the file's own
    // notation.
    return StrToFloatFromSettings(readString(section, key, defText), recordedSeparator());
}

QString IniFile::recordedSeparator() const
{
    const QString recorded = readString(SettingsKeys::SystemPara, SettingsKeys::PreSysDecimal, QString());
    return IsRecordableSeparator(recorded) ? recorded : QString();
}

bool IniFile::hasSection(const QString& section) const
{
    return content().hasSection(section);
}

QList<QPair<QString, QString>> IniFile::keyValues(const QString& section) const
{
    QList<QPair<QString, QString>> result = content().keyValues(section);
    for (auto& kv : result)
        kv.second = limitedValue(kv.second);
    return result;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    return writeStrings(section, {qMakePair(key, value)});
}

bool IniFile::writeStrings(const QString& section, const QList<QPair<QString, QString>>& keyValues)
{
    QList<Update> updates;
    updates.reserve(keyValues.size());
    for (const auto& kv : keyValues)
        updates.append({section, kv.first, kv.second});
    return write(updates);
}

// All names are checked before anything changes, so one bad name leaves the file and the cache as
// they were. An empty list succeeds without touching the disk.
bool IniFile::write(const QList<Update>& updates)
{
    m_lastError.clear();
    for (const Update& u : updates) {
        if (!IniText::isValidSectionName(IniText::cleanName(u.section))) {
            m_lastError = msg("Invalid settings section name \"%1\".").arg(u.section);
            return false;
        }
        if (!IniText::isValidKeyName(IniText::cleanName(u.key))) {
            m_lastError = msg("Invalid settings key name \"%1\".").arg(u.key);
            return false;
        }
    }
    if (updates.isEmpty())
        return true;

    // Called for its effect: it brings the cache up to date with the disk and sets m_unreadable.
    content();
    if (m_unreadable) {
        m_lastError = msg("The settings file %1 cannot be read; it was left unchanged.")
                          .arg(QDir::toNativeSeparators(m_path));
        return false;
    }
    // The cached copy is edited before saving; if the save fails, save drops it, so later reads
    // come from the disk and not from unsaved edits.
    m_content->apply(updates);
    return save(*m_content);
}

bool IniFile::save(const IniText& updated)
{
    const QString shown = QDir::toNativeSeparators(m_path);
    const QFileInfo info(m_path);
    // A file counts as read-only if it is not writable for this process or has no write permission
    // bit at all.
    if (info.exists()
        && (!info.isWritable()
            || !(info.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther)))) {
        m_lastError = msg("The settings file %1 is read-only.").arg(shown);
        invalidate();
        return false;
    }
    const QByteArray bytes = updated.serialize();
    if (bytes.size() > kMaxFileSize) {
        m_lastError = msg("The settings file %1 is too large.").arg(shown);
        invalidate();
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit; cancelWriting
    // discards a partial write.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        m_lastError = msg("Cannot write the settings file %1: %2").arg(shown, file.errorString());
        file.cancelWriting();
        invalidate();
        return false;
    }
    // The cache already holds the saved text, so taking the new stamp makes the next read reuse it
    // instead of parsing again.
    m_stamp = currentStamp();
    return true;
}

} // namespace vd
