#include "SimScpiParser.h"

namespace vd {

namespace {

struct Keyword { const char* longForm; int shortLength; };
constexpr Keyword kKeywords[] = {
    {"VOLTAGE", 4}, {"CURRENT", 4}, {"OUTPUT", 4}, {"SYSTEM", 4}, {"SENSE", 4},
    {"PROTECTION", 4}, {"MEASURE", 4}, {"LIST", 4}, {"AREA", 4}, {"RCL", 3},
    {"MODE", 4}, {"COUNT", 4}, {"WIDTH", 4}, {"ERROR", 3}, {"DVM", 3}, {"STATE", 4},
};

bool isHeaderChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
        || c == ':' || c == '*' || c == '?' || c == '_';
}

QByteArray joinPath(const QList<QByteArray>& nodes)
{
    QByteArray out;
    for (const QByteArray& node : nodes) {
        if (!out.isEmpty())
            out += ':';
        out += node;
    }
    return out;
}

} // namespace

SimScpiParser::SimScpiParser(QSet<QByteArray> knownHeaders) : m_known(std::move(knownHeaders)) {}

QByteArray SimScpiParser::canonicalKeyword(const QByteArray& word)
{
    const QByteArray upper = word.toUpper();
    for (const Keyword& k : kKeywords) {
        const QByteArray longForm(k.longForm);
        if (upper == longForm || upper == longForm.left(k.shortLength))
            return longForm.left(k.shortLength);
    }
    return upper;
}

QVector<SimScpiCommand> SimScpiParser::parse(const QByteArray& line) const
{
    QVector<SimScpiCommand> commands;
    QList<QByteArray> branch; // nodes of the previous header without its leaf

    const QList<QByteArray> segments = line.split(';');
    for (const QByteArray& rawSegment : segments) {
        const QByteArray segment = rawSegment.trimmed();
        SimScpiCommand cmd;
        if (segment.isEmpty()) {
            // Empty commands between separators are harmless on the instrument too.
            continue;
        }
        int end = 0;
        while (end < segment.size() && !QByteArray(" \t").contains(segment.at(end)))
            ++end;
        QByteArray header = segment.left(end);
        const QByteArray rest = segment.mid(end).trimmed();
        if (!rest.isEmpty()) {
            for (const QByteArray& p : rest.split(','))
                cmd.params.append(p.trimmed());
        }
        for (char c : header) {
            if (!isHeaderChar(c))
                cmd.syntaxOk = false;
        }
        if (header.endsWith('?')) {
            cmd.query = true;
            header.chop(1);
        }
        if (header.contains('?'))
            cmd.syntaxOk = false;

        if (header.startsWith('*')) {
            cmd.header = header.toUpper();
            cmd.known = cmd.syntaxOk && m_known.contains(cmd.header);
            commands.append(cmd);
            continue; // common commands leave the branch alone
        }

        const bool absolute = header.startsWith(':');
        if (absolute)
            header.remove(0, 1);
        QList<QByteArray> nodes;
        for (const QByteArray& node : header.split(':')) {
            if (node.isEmpty())
                cmd.syntaxOk = false;
            nodes.append(canonicalKeyword(node));
        }

        QList<QByteArray> resolved = absolute ? nodes : branch + nodes;
        if (!absolute && !branch.isEmpty() && !m_known.contains(joinPath(resolved))
            && m_known.contains(joinPath(nodes)))
            resolved = nodes;

        cmd.header = joinPath(resolved);
        cmd.known = cmd.syntaxOk && m_known.contains(cmd.header);
        resolved.removeLast();
        branch = resolved;
        commands.append(cmd);
    }
    return commands;
}

bool SimScpiParser::integerParameter(const QByteArray& text, int* out)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (ok)
        *out = value;
    return ok;
}

} // namespace vd
