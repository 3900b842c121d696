#include "IniFile.h"

#include "Helpers.h"
#include "SettingsKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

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

bool isIniBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\v')
        || c == QLatin1Char('\f');
}

QStringView trimmedView(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isIniBlank(s.at(b)))
        ++b;
    while (e > b && isIniBlank(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

QString fold(QStringView name)
{
    return trimmedView(name).toString().toCaseFolded();
}

// Text that would end a line or cut a C string must not reach the file: a
// value with a line break would otherwise inject keys or sections.
QString singleLine(const QString& text)
{
    QString s = text;
    for (QChar& c : s) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0))
            c = QLatin1Char(' ');
    }
    return s;
}

} // namespace

struct IniFile::Content
{
    enum class Kind { Blank, Other, Section, Key };
    struct Line
    {
        QByteArray raw;  // without its line ending
        QByteArray eol;  // "\r\n", "\n" or "" (last line without ending)
        Kind kind = Kind::Other;
        QString name;    // case-folded section or key name
    };
    struct Section
    {
        int header = -1;
        int end = -1;  // one past its last line
        QHash<QString, int> keys;
    };

    bool loadFailed = false;
    bool gb18030 = false;
    QByteArray bom;
    QByteArray eol = QByteArrayLiteral("\n");
    std::vector<Line> lines;
    QHash<QString, Section> sections;  // first occurrence of each name

    mutable QStringDecoder gbDecoder{"GB18030", QStringDecoder::Flag::Stateless};
    mutable QStringEncoder gbEncoder{"GB18030", QStringEncoder::Flag::Stateless};

    QString decode(const QByteArray& raw) const
    {
        if (!gb18030)
            return QString::fromUtf8(raw);
        return gbDecoder.isValid() ? QString(gbDecoder.decode(raw)) : QString::fromLatin1(raw);
    }

    QByteArray encode(const QString& text) const
    {
        if (!gb18030)
            return text.toUtf8();
        return gbEncoder.isValid() ? QByteArray(gbEncoder.encode(text)) : text.toUtf8();
    }

    void classify(Line& line) const
    {
        const QString text = decode(line.raw);
        const QStringView t = trimmedView(text);
        line.name.clear();
        if (t.isEmpty()) {
            line.kind = Kind::Blank;
            return;
        }
        if (t.startsWith(QLatin1Char('['))) {
            const qsizetype close = t.lastIndexOf(QLatin1Char(']'));
            if (close > 0) {
                line.kind = Kind::Section;
                line.name = fold(t.mid(1, close - 1));
                return;
            }
        }
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        if (eq > 0 && !trimmedView(t.left(eq)).isEmpty()) {
            line.kind = Kind::Key;
            line.name = fold(t.left(eq));
            return;
        }
        line.kind = Kind::Other;
    }

    void reindex()
    {
        sections.clear();
        Section* current = nullptr;
        for (int i = 0; i < int(lines.size()); ++i) {
            const Line& line = lines[size_t(i)];
            if (line.kind == Kind::Section) {
                if (current)
                    current->end = i;
                current = nullptr;
                if (!sections.contains(line.name)) {
                    current = &sections[line.name];
                    current->header = i;
                }
            } else if (line.kind == Kind::Key && current && !current->keys.contains(line.name)) {
                current->keys.insert(line.name, i);
            }
        }
        if (current)
            current->end = int(lines.size());
    }

    void parse(const QByteArray& data)
    {
        QByteArray body = data;
        if (body.startsWith("\xEF\xBB\xBF")) {
            bom = body.left(3);
            body.remove(0, 3);
        }
        bool eolSeen = false;
        qsizetype start = 0;
        while (start < body.size()) {
            qsizetype nl = body.indexOf('\n', start);
            Line line;
            if (nl < 0) {
                // A last line ending in a bare CR keeps it as its line end, so
                // that the line reads the same once a write completes it.
                line.raw = body.mid(start);
                if (line.raw.endsWith('\r')) {
                    line.raw.chop(1);
                    line.eol = QByteArrayLiteral("\r");
                }
                start = body.size();
            } else {
                qsizetype end = nl;
                if (end > start && body.at(end - 1) == '\r')
                    --end;
                line.raw = body.mid(start, end - start);
                line.eol = body.mid(end, nl + 1 - end);
                start = nl + 1;
                if (!eolSeen) {
                    eol = line.eol;
                    eolSeen = true;
                }
            }
            lines.push_back(std::move(line));
        }
        // The encoding is judged on each line's text without its line end: a
        // character cut off at the end of a line (a file truncated inside its
        // last character) does not count against UTF-8. Judging the whole body
        // would accept it at the end of the file but reject it once a write has
        // put a line end after it, and every other line would then be read as
        // GB18030.
        gb18030 = false;
        for (const Line& line : lines) {
            QStringDecoder utf8(QStringDecoder::Utf8);
            const QString probe = utf8.decode(line.raw);  // decoding is lazy: convert to see errors
            Q_UNUSED(probe);
            if (utf8.hasError()) {
                gb18030 = true;
                break;
            }
        }
        for (Line& line : lines)
            classify(line);
        reindex();
    }

    QString valueOf(int lineIndex) const
    {
        const QString text = decode(lines[size_t(lineIndex)].raw);
        const qsizetype eq = text.indexOf(QLatin1Char('='));
        return trimmedView(QStringView(text).mid(eq + 1)).toString();
    }

    QString keySpellingOf(int lineIndex) const
    {
        const QString text = decode(lines[size_t(lineIndex)].raw);
        return trimmedView(QStringView(text).left(text.indexOf(QLatin1Char('=')))).toString();
    }

    Line makeLine(const QString& text) const
    {
        Line line;
        line.raw = encode(text);
        line.eol = eol;
        classify(line);
        return line;
    }

    void endLastLine()
    {
        if (lines.empty())
            return;
        if (lines.back().eol.isEmpty())
            lines.back().eol = eol;
        else if (lines.back().eol == "\r")
            lines.back().eol = QByteArrayLiteral("\r\n");
    }

    QByteArray serialize() const
    {
        QByteArray out = bom;
        for (const Line& line : lines) {
            out += line.raw;
            out += line.eol;
        }
        return out;
    }
};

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

const IniFile::Content& IniFile::content() const
{
    if (m_content && m_snapshots > 0)
        return *m_content;
    const Stamp stamp = currentStamp();
    if (m_content && stamp == m_stamp)
        return *m_content;
    auto fresh = std::make_unique<Content>();
    if (stamp.exists) {
        QFile file(m_path);
        // Only a regular file: a folder, pipe or device at the path would
        // block the read or never end it.
        if (stamp.size > kMaxFileSize || !QFileInfo(m_path).isFile() || !file.open(QIODevice::ReadOnly))
            fresh->loadFailed = true;
        else
            fresh->parse(file.readAll());
    }
    m_content = std::move(fresh);
    m_stamp = stamp;
    return *m_content;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    const Content& c = content();
    const auto s = c.sections.constFind(fold(section));
    if (s == c.sections.cend())
        return def;
    const auto k = s->keys.constFind(fold(key));
    if (k == s->keys.cend())
        return def;
    return limitedValue(c.valueOf(*k));
}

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
        if (v > qint64(std::numeric_limits<int>::max()) + 1)
            v = qint64(std::numeric_limits<int>::max()) + 1;
    }
    v = negative ? -v : v;
    return int(qBound(qint64(std::numeric_limits<int>::min()), v, qint64(std::numeric_limits<int>::max())));
}

double IniFile::readNumber(const QString& section, const QString& key, const QString& defText) const
{
    return StrToFloatFromSettings(readString(section, key, defText), recordedSeparator());
}

QString IniFile::recordedSeparator() const
{
    const QString recorded = readString(SettingsKeys::SystemPara, SettingsKeys::PreSysDecimal, QString());
    return IsRecordableSeparator(recorded) ? recorded : QString();
}

bool IniFile::hasSection(const QString& section) const
{
    return content().sections.contains(fold(section));
}

QList<QPair<QString, QString>> IniFile::keyValues(const QString& section) const
{
    const Content& c = content();
    QList<QPair<QString, QString>> result;
    const auto s = c.sections.constFind(fold(section));
    if (s == c.sections.cend())
        return result;
    for (int i = s->header + 1; i < s->end; ++i) {
        const Content::Line& line = c.lines[size_t(i)];
        if (line.kind == Content::Kind::Key && s->keys.value(line.name) == i)
            result.append({c.keySpellingOf(i), limitedValue(c.valueOf(i))});
    }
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

bool IniFile::write(const QList<Update>& updates)
{
    m_lastError.clear();
    for (const Update& u : updates) {
        const QString sectionName = trimmedView(singleLine(u.section)).toString();
        if (sectionName.isEmpty() || sectionName.contains(QLatin1Char(']'))) {
            m_lastError = msg("Invalid settings section name \"%1\".").arg(u.section);
            return false;
        }
        const QString k = trimmedView(singleLine(u.key)).toString();
        if (k.isEmpty() || k.contains(QLatin1Char('=')) || k.startsWith(QLatin1Char('['))) {
            m_lastError = msg("Invalid settings key name \"%1\".").arg(u.key);
            return false;
        }
    }
    if (updates.isEmpty())
        return true;

    content();
    Content& c = *m_content;
    if (c.loadFailed) {
        m_lastError = msg("The settings file %1 cannot be read; it was left unchanged.")
                          .arg(QDir::toNativeSeparators(m_path));
        return false;
    }
    // Runs of updates to one section are applied together; the result is the
    // same as applying every update on its own.
    for (qsizetype first = 0; first < updates.size();) {
        qsizetype last = first + 1;
        while (last < updates.size() && fold(updates.at(last).section) == fold(updates.at(first).section))
            ++last;
        applySection(c, updates.mid(first, last - first));
        first = last;
    }
    return save(c);
}

void IniFile::applySection(Content& c, const QList<Update>& updates)
{
    const QString sectionName = trimmedView(singleLine(updates.first().section)).toString();
    const QString sectionKey = fold(sectionName);
    const auto found = c.sections.constFind(sectionKey);
    std::vector<Content::Line> added;
    QHash<QString, size_t> addedIndex;
    for (const Update& u : updates) {
        const QString k = trimmedView(singleLine(u.key)).toString();
        const QString v = singleLine(u.value);
        const QString folded = fold(k);
        if (found != c.sections.cend() && found->keys.contains(folded)) {
            const int line = found->keys.value(folded);
            c.lines[size_t(line)].raw = c.encode(c.keySpellingOf(line) + QLatin1Char('=') + v);
        } else if (addedIndex.contains(folded)) {
            Content::Line& line = added[addedIndex.value(folded)];
            line.raw = c.encode(c.decode(line.raw).section(QLatin1Char('='), 0, 0) + QLatin1Char('=') + v);
        } else {
            addedIndex.insert(folded, added.size());
            added.push_back(c.makeLine(k + QLatin1Char('=') + v));
        }
    }
    if (added.empty())
        return;
    if (found != c.sections.cend()) {
        int at = found->end;
        while (at - 1 > found->header && c.lines[size_t(at - 1)].kind == Content::Kind::Blank)
            --at;
        if (at == int(c.lines.size()))
            c.endLastLine();
        else if (c.lines[size_t(at - 1)].eol.isEmpty())
            c.lines[size_t(at - 1)].eol = c.eol;
        c.lines.insert(c.lines.begin() + at, added.begin(), added.end());
    } else {
        c.endLastLine();
        c.lines.push_back(c.makeLine(QLatin1Char('[') + sectionName + QLatin1Char(']')));
        c.lines.insert(c.lines.end(), added.begin(), added.end());
    }
    c.reindex();
}

bool IniFile::save(Content& updated)
{
    const QString shown = QDir::toNativeSeparators(m_path);
    const QFileInfo info(m_path);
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
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        m_lastError = msg("Cannot write the settings file %1: %2").arg(shown, file.errorString());
        file.cancelWriting();
        invalidate();
        return false;
    }
    m_stamp = currentStamp();
    return true;
}

} // namespace vd
