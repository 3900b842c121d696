#include "SimScpiTools.h"

#include <cmath>
#include <cstdio>

namespace vd::SimScpi {

namespace {

struct PatternNode {
    QByteArray longForm;  // upper-cased
    QByteArray shortForm; // the capitals of the manual's spelling
    bool optional = false;
    bool suffixAllowed = false;
};

QList<PatternNode> parsePattern(const char* pattern)
{
    // "[SOURce#]:VOLTage[:LEVel]" -> nodes; "[:X]" and ":[X]" mean the same.
    QByteArray text(pattern);
    text.replace("[:", ":[");
    if (text.startsWith(':'))
        text.remove(0, 1);
    QList<PatternNode> nodes;
    for (QByteArray part : text.split(':')) {
        PatternNode node;
        if (part.startsWith('[') && part.endsWith(']')) {
            node.optional = true;
            part = part.mid(1, part.size() - 2);
        }
        if (part.endsWith('#')) {
            node.suffixAllowed = true;
            part.chop(1);
        }
        for (char c : part) {
            if (c >= 'A' && c <= 'Z')
                node.shortForm += c;
        }
        node.longForm = part.toUpper();
        nodes.append(node);
    }
    return nodes;
}

bool nodeMatches(const SimScpiNode& node, const PatternNode& pattern)
{
    if (node.suffix >= 0 && !pattern.suffixAllowed)
        return false;
    return node.word == pattern.shortForm || node.word == pattern.longForm;
}

bool matchFrom(const QList<SimScpiNode>& nodes, int i, const QList<PatternNode>& pattern, int j, int* suffix)
{
    if (j == pattern.size())
        return i == nodes.size();
    const PatternNode& p = pattern.at(j);
    if (i < nodes.size() && nodeMatches(nodes.at(i), p)) {
        int inner = -1;
        if (matchFrom(nodes, i + 1, pattern, j + 1, &inner)) {
            if (p.suffixAllowed && suffix && *suffix < 0)
                *suffix = nodes.at(i).suffix;
            if (suffix && *suffix < 0)
                *suffix = inner;
            return true;
        }
    }
    return p.optional && matchFrom(nodes, i, pattern, j + 1, suffix);
}

// Splits at `separator` outside quotes and parentheses.
QList<QByteArray> splitTopLevel(const QByteArray& text, char separator)
{
    QList<QByteArray> parts;
    QByteArray current;
    int depth = 0;
    char quote = 0;
    for (char c : text) {
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            depth = qMax(0, depth - 1);
        } else if (c == separator && depth == 0) {
            parts.append(current);
            current.clear();
            continue;
        }
        current += c;
    }
    parts.append(current);
    return parts;
}

bool isHeaderChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ':' || c == '*'
        || c == '?' || c == '_';
}

} // namespace

QVector<SimScpiCall> splitLine(const QByteArray& line)
{
    QVector<SimScpiCall> calls;
    for (const QByteArray& raw : splitTopLevel(line, ';')) {
        const QByteArray segment = raw.trimmed();
        if (segment.isEmpty())
            continue; // empty commands between separators are harmless
        SimScpiCall call;
        int end = 0;
        while (end < segment.size() && segment.at(end) != ' ' && segment.at(end) != '\t')
            ++end;
        QByteArray header = segment.left(end);
        const QByteArray rest = segment.mid(end).trimmed();
        if (!rest.isEmpty()) {
            for (const QByteArray& p : splitTopLevel(rest, ','))
                call.params.append(p.trimmed());
        }
        for (char c : header)
            call.syntaxOk = call.syntaxOk && isHeaderChar(c);
        if (header.endsWith('?')) {
            call.query = true;
            header.chop(1);
        }
        if (header.contains('?'))
            call.syntaxOk = false;
        if (header.startsWith('*')) {
            call.common = header.toUpper();
            calls.append(call);
            continue;
        }
        call.absolute = header.startsWith(':');
        if (call.absolute)
            header.remove(0, 1);
        for (const QByteArray& word : header.split(':')) {
            SimScpiNode node;
            int digits = 0;
            while (digits < word.size() && word.at(word.size() - 1 - digits) >= '0'
                   && word.at(word.size() - 1 - digits) <= '9')
                ++digits;
            node.word = word.left(word.size() - digits).toUpper();
            if (digits > 0)
                node.suffix = word.right(digits).toInt();
            if (node.word.isEmpty())
                call.syntaxOk = false;
            call.nodes.append(node);
        }
        calls.append(call);
    }
    return calls;
}

bool matches(const QList<SimScpiNode>& nodes, const char* pattern, int* suffix)
{
    int found = -1;
    if (!matchFrom(nodes, 0, parsePattern(pattern), 0, &found))
        return false;
    if (suffix)
        *suffix = found;
    return true;
}

int prefixedChannel(const QByteArray& word, const QList<QByteArray>& prefixes)
{
    const QByteArray upper = word.trimmed().toUpper();
    for (const QByteArray& prefix : prefixes) {
        if (!upper.startsWith(prefix) || upper.size() == prefix.size())
            continue;
        bool ok = false;
        const int n = upper.mid(prefix.size()).toInt(&ok);
        if (ok && n > 0)
            return n;
    }
    return 0;
}

bool channelList(const QByteArray& text, QList<int>* channels)
{
    QByteArray t = text.trimmed();
    t.replace(" ", "");
    if (!t.startsWith("(@") || !t.endsWith(')'))
        return false;
    t = t.mid(2, t.size() - 3);
    channels->clear();
    for (const QByteArray& item : t.split(',')) {
        const QList<QByteArray> range = item.split(':');
        bool okFrom = false;
        bool okTo = false;
        const int from = range.value(0).toInt(&okFrom);
        const int to = range.size() == 2 ? range.at(1).toInt(&okTo) : from;
        if (!okFrom || (range.size() == 2 && !okTo) || range.size() > 2)
            return false;
        for (int ch = qMin(from, to); ch <= qMax(from, to); ++ch)
            channels->append(ch);
    }
    return !channels->isEmpty();
}

bool isKeyword(const QByteArray& text, const char* longForm)
{
    QByteArray shortForm;
    for (const char* c = longForm; *c; ++c) {
        if (*c >= 'A' && *c <= 'Z')
            shortForm += *c;
    }
    const QByteArray upper = text.trimmed().toUpper();
    return upper == shortForm || upper == QByteArray(longForm).toUpper();
}

bool number(const QByteArray& text, double* out)
{
    QByteArray t = text.trimmed().toUpper();
    double scale = 1.0;
    // Units the SCPI standard allows after a value; milli is the only prefix worth having here.
    for (const char* unit : {"MV", "MA", "MW", "V", "A", "W", "S"}) {
        if (t.endsWith(unit) && t.size() > int(qstrlen(unit))) {
            scale = (unit[0] == 'M' && unit[1]) ? 0.001 : 1.0;
            t.chop(int(qstrlen(unit)));
            break;
        }
    }
    bool ok = false;
    const double value = t.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return false;
    *out = value * scale;
    return true;
}

bool onOff(const QByteArray& text, bool* on)
{
    const QByteArray upper = text.trimmed().toUpper();
    if (upper == "ON" || upper == "1") {
        *on = true;
        return true;
    }
    if (upper == "OFF" || upper == "0") {
        *on = false;
        return true;
    }
    return false;
}

QByteArray fixed(double value, int decimals)
{
    if (std::fabs(value) < 0.5 * std::pow(10.0, -decimals))
        value = 0.0; // no "-0.000"
    return QByteArray::number(value, 'f', decimals);
}

QByteArray keysightReal(double value)
{
    if (std::fabs(value) < 5e-10)
        value = 0.0;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%+.8E", value);
    return QByteArray(buffer);
}

} // namespace vd::SimScpi
