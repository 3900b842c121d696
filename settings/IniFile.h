#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <memory>

namespace vd {

class IniText;

// Private-profile INI file: section and key names match case-insensitively,
// the first matching section and key win, missing file/section/key gives the
// default. Writing replaces a key's line in place, appends a new key after
// the last line of its section, appends a missing section at the end and
// creates a missing file; every other line stays byte for byte, including
// its line ending. Files are read as UTF-8 (optional BOM), or GB18030 when
// the bytes are not valid UTF-8; a file keeps its encoding when updated.
// Every write replaces the whole file atomically. The text itself (lines,
// lookup, edits) is IniText's; this class owns the file: when to read it
// again, snapshots, the atomic save.
class IniFile
{
public:
    static constexpr int MaxValueLength = 255;

    // The text cut to MaxValueLength without splitting a surrogate pair.
    static QString limitedValue(const QString& text);

    explicit IniFile(const QString& path);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    QString path() const { return m_path; }

    // The value text (surrounding blanks removed), cut to MaxValueLength.
    QString readString(const QString& section, const QString& key, const QString& def) const;
    // Leading decimal integer of the value; def when the key is missing or
    // empty, 0 when the value does not start with a number.
    int readInt(const QString& section, const QString& key, int def) const;
    // The value text (defText when missing) converted with the separator
    // this file records for its numbers (recordedSeparator()).
    double readNumber(const QString& section, const QString& key, const QString& defText) const;
    // The decimal separator the file says its numbers use (key PreSysDecimal
    // of section SystemPara): "." or ","; empty when the file does not say or
    // records anything else.
    QString recordedSeparator() const;

    bool hasSection(const QString& section) const;
    // Keys of the section (its first occurrence) with their values, in file
    // order; a key repeated in the section appears once, with its first value.
    QList<QPair<QString, QString>> keyValues(const QString& section) const;

    struct Update
    {
        QString section;
        QString key;
        QString value;
    };

    bool writeString(const QString& section, const QString& key, const QString& value);
    // Same end result as writing the keys one by one, in one atomic rewrite.
    bool writeStrings(const QString& section, const QList<QPair<QString, QString>>& keyValues);
    bool write(const QList<Update>& updates);

    QString lastError() const { return m_lastError; }

    // Forgets the parsed copy; the next access reads the file again.
    void invalidate() const;

    // While one lives, reads answer from the file as it was when it was made:
    // a reader of many keys (a scheme has 1,200) gets one consistent file,
    // never half of another program's rewrite, and looks at the disk once.
    class Snapshot
    {
    public:
        explicit Snapshot(const IniFile& ini)
            : m_ini(ini)
        {
            m_ini.content();
            ++m_ini.m_snapshots;
        }
        ~Snapshot() { --m_ini.m_snapshots; }
        Snapshot(const Snapshot&) = delete;
        Snapshot& operator=(const Snapshot&) = delete;

    private:
        const IniFile& m_ini;
    };

private:
    // What identifies one version of the file on disk: a changed stamp means
    // another writer replaced it, and the parsed copy is read again.
    struct Stamp
    {
        bool exists = false;
        qint64 size = -1;
        qint64 mtimeNs = 0;
        quint64 inode = 0;
        bool operator==(const Stamp& o) const
        {
            return exists == o.exists && size == o.size && mtimeNs == o.mtimeNs && inode == o.inode;
        }
    };

    Stamp currentStamp() const;
    const IniText& content() const;
    bool save(const IniText& updated);

    QString m_path;
    mutable std::unique_ptr<IniText> m_content;
    mutable bool m_unreadable = false;  // the file exists but could not be read: never rewritten
    mutable Stamp m_stamp;
    mutable int m_snapshots = 0;
    QString m_lastError;
};

} // namespace vd
