/*
 * Holds an INI file as a list of lines, each with its raw bytes and its own line end, so serialize
 * gives back untouched lines byte for byte. parse strips a UTF-8 BOM, splits the bytes on LF and
 * picks UTF-8 or GB18030 for the whole file. It then classifies each line as blank, section, key
 * or other. reindex maps each folded section name to its first header, its end and the first line
 * of each key. Lookups fold names (trim and case-fold) and go through that index. apply groups
 * updates by section, rewrites key lines in place or inserts new ones, then rebuilds the index.
 */
#include "IniText.h"

namespace vd {
namespace {

// LF is not included: parsed lines never contain it, and cleanName turns it into a space before
// trimming.
bool isIniBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\v')
        || c == QLatin1Char('\f');
}

} // namespace

QStringView IniText::trimmed(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isIniBlank(s.at(b)))
        ++b;
    while (e > b && isIniBlank(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

// CR, LF and NUL become spaces, so "a\nb" is written as "a b" and cannot start a new line in the
// file.
QString IniText::singleLine(const QString& text)
{
    QString s = text;
    for (QChar& c : s) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0))
            c = QLatin1Char(' ');
    }
    return s;
}

QString IniText::cleanName(const QString& name)
{
    return trimmed(singleLine(name)).toString();
}

// Both checks run on names already passed through cleanName. A key may not contain '=' and may not
// begin with '[', which could read back as a section header.
bool IniText::isValidSectionName(const QString& cleanName)
{
    return !cleanName.isEmpty() && !cleanName.contains(QLatin1Char(']'));
}

bool IniText::isValidKeyName(const QString& cleanName)
{
    return !cleanName.isEmpty() && !cleanName.contains(QLatin1Char('=')) && !cleanName.startsWith(QLatin1Char('['));
}

QString IniText::fold(QStringView name)
{
    return trimmed(name).toString().toCaseFolded();
}

IniText::IniText(const QByteArray& bytes)
{
    parse(bytes);
}

// If the GB18030 codec is unavailable, decoding falls back to Latin-1 and encoding to UTF-8.
QString IniText::decode(const QByteArray& raw) const
{
    if (!m_gb18030)
        return QString::fromUtf8(raw);
    return m_gbDecoder.isValid() ? QString(m_gbDecoder.decode(raw)) : QString::fromLatin1(raw);
}

QByteArray IniText::encode(const QString& text) const
{
    if (!m_gb18030)
        return text.toUtf8();
    return m_gbEncoder.isValid() ? QByteArray(m_gbEncoder.encode(text)) : text.toUtf8();
}

// "  [Main] " becomes a section named "main", and "[]" a section with an empty name. "[a" has no
// ']' and is tried as a key. "Key = 5" is key "key", while "=x" is Other because the '=' must not
// come first.
void IniText::classify(Line& line) const
{
    const QString text = decode(line.raw);
    const QStringView t = trimmed(text);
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
    if (eq > 0 && !trimmed(t.left(eq)).isEmpty()) {
        line.kind = Kind::Key;
        line.name = fold(t.left(eq));
        return;
    }
    line.kind = Kind::Other;
}

// A repeated header ends the section before it, but its own keys are not indexed, so the first
// occurrence of a section and of a key wins. Key lines before the first header are never indexed.
void IniText::reindex()
{
    m_sections.clear();
    Section* current = nullptr;
    for (int i = 0; i < int(m_lines.size()); ++i) {
        const Line& line = m_lines[size_t(i)];
        if (line.kind == Kind::Section) {
            if (current)
                current->end = i;
            current = nullptr;
            if (!m_sections.contains(line.name)) {
                current = &m_sections[line.name];
                current->header = i;
            }
        } else if (line.kind == Kind::Key && current && !current->keys.contains(line.name)) {
            current->keys.insert(line.name, i);
        }
    }
    if (current)
        current->end = int(m_lines.size());
}

void IniText::parse(const QByteArray& data)
{
    QByteArray body = data;
    if (body.startsWith("\xEF\xBB\xBF")) {
        m_bom = body.left(3);
        body.remove(0, 3);
    }
    bool eolSeen = false;
    qsizetype start = 0;
    while (start < body.size()) {
        // The first line that has an LF sets m_eol, the line end used for every line this text
        // adds later.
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
            // "a=1\r\nb=2" gives "a=1" with end "\r\n" and "b=2" with an empty end.
            qsizetype end = nl;
            if (end > start && body.at(end - 1) == '\r')
                --end;
            line.raw = body.mid(start, end - start);
            line.eol = body.mid(end, nl + 1 - end);
            start = nl + 1;
            if (!eolSeen) {
                m_eol = line.eol;
                eolSeen = true;
            }
        }
        m_lines.push_back(std::move(line));
    }
    // The encoding is judged on each line's text without its line end: a
    // character cut off at the end of a line (a file truncated inside its
    // last character) does not count against UTF-8. Judging the whole body
    // would accept it at the end of the file but reject it once a write has
    // put a line end after it, and every other line would then be read as
    // GB18030.
    m_gb18030 = false;
    for (const Line& line : m_lines) {
        // A fresh decoder for each line, so an error on one line is judged only there.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString probe = utf8.decode(line.raw);  // decoding is lazy: convert to see errors
        Q_UNUSED(probe);
        if (utf8.hasError()) {
            m_gb18030 = true;
            break;
        }
    }
    // Classification comes after the encoding is chosen because it decodes each line.
    for (Line& line : m_lines)
        classify(line);
    reindex();
}

// Only called for key lines, so an '=' exists; "Key = 5 " gives "5".
QString IniText::valueOf(int lineIndex) const
{
    const QString text = decode(m_lines[size_t(lineIndex)].raw);
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    return trimmed(QStringView(text).mid(eq + 1)).toString();
}

// The key as spelled in the file, kept when its value is rewritten.
QString IniText::keySpellingOf(int lineIndex) const
{
    const QString text = decode(m_lines[size_t(lineIndex)].raw);
    return trimmed(QStringView(text).left(text.indexOf(QLatin1Char('=')))).toString();
}

IniText::Line IniText::makeLine(const QString& text) const
{
    Line line;
    line.raw = encode(text);
    line.eol = m_eol;
    classify(line);
    return line;
}

// Completes the last line before lines are appended after it: a missing end becomes m_eol, and a
// bare CR becomes CRLF.
void IniText::endLastLine()
{
    if (m_lines.empty())
        return;
    if (m_lines.back().eol.isEmpty())
        m_lines.back().eol = m_eol;
    else if (m_lines.back().eol == "\r")
        m_lines.back().eol = QByteArrayLiteral("\r\n");
}

QByteArray IniText::serialize() const
{
    QByteArray out = m_bom;
    for (const Line& line : m_lines) {
        out += line.raw;
        out += line.eol;
    }
    return out;
}

bool IniText::hasSection(const QString& section) const
{
    return m_sections.contains(fold(section));
}

// Only the first key in the first occurrence of the section is seen.
bool IniText::find(const QString& section, const QString& key, QString* value) const
{
    const auto s = m_sections.constFind(fold(section));
    if (s == m_sections.cend())
        return false;
    const auto k = s->keys.constFind(fold(key));
    if (k == s->keys.cend())
        return false;
    *value = valueOf(*k);
    return true;
}

// Only lines the index points to are listed, so a repeated key appears once, with its first value.
QList<QPair<QString, QString>> IniText::keyValues(const QString& section) const
{
    QList<QPair<QString, QString>> result;
    const auto s = m_sections.constFind(fold(section));
    if (s == m_sections.cend())
        return result;
    for (int i = s->header + 1; i < s->end; ++i) {
        const Line& line = m_lines[size_t(i)];
        if (line.kind == Kind::Key && s->keys.value(line.name) == i)
            result.append({keySpellingOf(i), valueOf(i)});
    }
    return result;
}

// Only neighbouring updates are grouped: sections A, A, B, A give three runs.
void IniText::apply(const QList<IniFile::Update>& updates)
{
    // Runs of updates to one section are applied together; the result is the
    // same as applying every update on its own.
    for (qsizetype first = 0; first < updates.size();) {
        qsizetype last = first + 1;
        while (last < updates.size() && fold(updates.at(last).section) == fold(updates.at(first).section))
            ++last;
        applySection(updates.mid(first, last - first));
        first = last;
    }
}

// A key already in the file has its line rewritten with its original spelling. A new key repeated
// within the run updates its pending line, so the last value wins. Any other new key becomes a new
// line.
void IniText::applySection(const QList<IniFile::Update>& updates)
{
    const QString sectionName = cleanName(updates.first().section);
    const QString sectionKey = fold(sectionName);
    const auto found = m_sections.constFind(sectionKey);
    std::vector<Line> added;
    QHash<QString, size_t> addedIndex;
    for (const IniFile::Update& u : updates) {
        const QString k = cleanName(u.key);
        const QString v = singleLine(u.value);
        const QString folded = fold(k);
        if (found != m_sections.cend() && found->keys.contains(folded)) {
            const int line = found->keys.value(folded);
            m_lines[size_t(line)].raw = encode(keySpellingOf(line) + QLatin1Char('=') + v);
        } else if (addedIndex.contains(folded)) {
            Line& line = added[addedIndex.value(folded)];
            // The text before the first '=' is the key as first spelled in this run.
            line.raw = encode(decode(line.raw).section(QLatin1Char('='), 0, 0) + QLatin1Char('=') + v);
        } else {
            addedIndex.insert(folded, added.size());
            added.push_back(makeLine(k + QLatin1Char('=') + v));
        }
    }
    if (added.empty())
        return;
    if (found != m_sections.cend()) {
        // New keys go after the section's last non-blank line. With a header at 0, keys at 1 and
        // 2, a blank at 3 and the next header at 4, they go in at 3, and the blank line stays
        // before the next header.
        int at = found->end;
        while (at - 1 > found->header && m_lines[size_t(at - 1)].kind == Kind::Blank)
            --at;
        // At the end of the file, the last line is completed first; elsewhere the line before the
        // insertion gets a line end if it has none.
        if (at == int(m_lines.size()))
            endLastLine();
        else if (m_lines[size_t(at - 1)].eol.isEmpty())
            m_lines[size_t(at - 1)].eol = m_eol;
        m_lines.insert(m_lines.begin() + at, added.begin(), added.end());
    } else {
        // A missing section is appended at the end under the cleaned spelling of the first
        // update's name.
        endLastLine();
        m_lines.push_back(makeLine(QLatin1Char('[') + sectionName + QLatin1Char(']')));
        m_lines.insert(m_lines.end(), added.begin(), added.end());
    }
    // The inserted lines shift every later index, so the index is rebuilt.
    reindex();
}

} // namespace vd
