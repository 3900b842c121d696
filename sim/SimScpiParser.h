#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QVector>

namespace vd {

struct SimScpiCommand {
    QByteArray header;        // canonical short form, e.g. "LIST:VOLT", "SYST:ERR", "*IDN"
    bool query = false;
    QList<QByteArray> params; // trimmed, split at ","
    bool known = false;       // header is one of the known ones
    bool syntaxOk = true;
};

// Splits one line at ";" into commands, resolving each header the way SCPI does:
// a header after ";" continues in the branch of the previous one ("LIST:VOLT 1,2;CURR 1,3"
// means LIST:CURR), a leading ":" goes back to the root (";:SYST:ERR?"). Long and short
// keyword forms are accepted in any case. A relative header that is unknown in the current
// branch is retried from the root, so "VOLT:PROT 5;VOLT 2" still reaches VOLT.
class SimScpiParser
{
public:
    explicit SimScpiParser(QSet<QByteArray> knownHeaders);

    QVector<SimScpiCommand> parse(const QByteArray& line) const;

    // "VOLTAGE" -> "VOLT", "curr" -> "CURR"; other words are returned upper-cased.
    static QByteArray canonicalKeyword(const QByteArray& word);
    // A whole-number parameter (surrounding blanks allowed); false, *out untouched, otherwise.
    static bool integerParameter(const QByteArray& text, int* out);

private:
    QSet<QByteArray> m_known;
};

} // namespace vd
