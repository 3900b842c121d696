#pragma once

#include "IniFile.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include <vector>

namespace vd {

// The text of a private-profile file as lines: parsed from its bytes, looked up, edited and
// written back out so that every line an edit does not touch stays byte for byte, with its
// line ending, byte-order mark and encoding (UTF-8, or GB18030 when the bytes are not valid
// UTF-8). Names match case-insensitively; the first section and the first key of a name win.
// Nothing here touches the disk: IniFile owns the file.
class IniText
{
public:
    // Blanks around a name or value: space, tab, CR, VT, FF.
    static QStringView trimmed(QStringView s);
    // A line break or NUL would end a line early: a value holding one could inject keys.
    static QString singleLine(const QString& text);
    // Names as written: single-line and trimmed. A valid section name is not empty and holds
    // no "]"; a valid key is not empty, holds no "=" and does not start with "[".
    static QString cleanName(const QString& name);
    static bool isValidSectionName(const QString& cleanName);
    static bool isValidKeyName(const QString& cleanName);

    // The text of a file's bytes; no bytes is an empty file.
    explicit IniText(const QByteArray& bytes = QByteArray());
    QByteArray serialize() const;

    bool hasSection(const QString& section) const;
    // The value text of the key, trimmed; false when the section or key is missing.
    bool find(const QString& section, const QString& key, QString* value) const;
    // Keys of the section (its first occurrence) as spelt, with their values, in file order;
    // a key repeated in the section appears once, with its first value.
    QList<QPair<QString, QString>> keyValues(const QString& section) const;

    // Replaces a key's value in place, appends a new key after the last non-blank line of its
    // section, appends a missing section at the end. The same result as one update at a time.
    void apply(const QList<IniFile::Update>& updates);

private:
    enum class Kind { Blank, Other, Section, Key };
    struct Line
    {
        QByteArray raw;  // without its line ending
        QByteArray eol;  // "\r\n", "\n", "\r" (last line only) or "" (last line without ending)
        Kind kind = Kind::Other;
        QString name;    // case-folded section or key name
    };
    struct Section
    {
        int header = -1;
        int end = -1;  // one past its last line
        QHash<QString, int> keys;
    };

    static QString fold(QStringView name);

    void parse(const QByteArray& bytes);

    QString decode(const QByteArray& raw) const;
    QByteArray encode(const QString& text) const;
    void classify(Line& line) const;
    void reindex();
    QString valueOf(int lineIndex) const;
    QString keySpellingOf(int lineIndex) const;
    Line makeLine(const QString& text) const;
    void endLastLine();
    void applySection(const QList<IniFile::Update>& updates);

    bool m_gb18030 = false;
    QByteArray m_bom;
    QByteArray m_eol = QByteArrayLiteral("\n");
    std::vector<Line> m_lines;
    QHash<QString, Section> m_sections;  // first occurrence of each name

    mutable QStringDecoder m_gbDecoder{"GB18030", QStringDecoder::Flag::Stateless};
    mutable QStringEncoder m_gbEncoder{"GB18030", QStringEncoder::Flag::Stateless};
};

} // namespace vd
