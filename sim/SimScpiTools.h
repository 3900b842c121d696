#pragma once

#include <QByteArray>
#include <QList>
#include <QVector>

namespace vd {

// One header node as received: the keyword upper-cased, a numeric suffix split off
// ("SOUR2" -> SOUR, 2; "CH1" -> CH, 1; no suffix -> -1).
struct SimScpiNode {
    QByteArray word;
    int suffix = -1;
};

// One command of a line, its header not yet resolved against a branch.
struct SimScpiCall {
    QList<SimScpiNode> nodes; // empty for common commands
    QByteArray common;        // "*IDN", "*RST", ...; empty otherwise
    bool absolute = false;    // the header began with ':'
    bool query = false;
    bool syntaxOk = true;
    QList<QByteArray> params; // split at top-level commas (not inside "(@...)" or quotes), trimmed
};

// SCPI text handling shared by the dialects of other makes. Dialects match headers against
// patterns written the way the makers' manuals print them:
//   "[SOURce#]:VOLTage[:LEVel][:IMMediate][:AMPLitude]"
// brackets mark optional nodes, lower-case letters the part a short form leaves out, and '#'
// a node that may carry a numeric suffix (a channel). A node written all in capitals ("CH#")
// has no short form.
namespace SimScpi {

// Splits a line at ';' (outside quotes and parentheses) into calls.
QVector<SimScpiCall> splitLine(const QByteArray& line);

// True when nodes match the pattern; *suffix gets the first '#' node's suffix (-1 when absent).
bool matches(const QList<SimScpiNode>& nodes, const char* pattern, int* suffix = nullptr);

// "CH2" -> 2 for the given prefixes ("CH", "OUT", "OUTP", "OUTPUT"), case-insensitive; 0 otherwise.
int prefixedChannel(const QByteArray& word, const QList<QByteArray>& prefixes);

// "(@2)", "(@1,3)", "(@1:3)" -> channel numbers; false when the text is no channel list.
bool channelList(const QByteArray& text, QList<int>* channels);

// Keyword forms of parameters: "MAXimum" matches "MAX" and "MAXIMUM", any case.
bool isKeyword(const QByteArray& text, const char* longForm);

// A decimal number with an optional unit ("5", "5.0V", "500mA", "1e-3"); false otherwise.
bool number(const QByteArray& text, double* out);

// "ON"/"1" and "OFF"/"0"; false for anything else.
bool onOff(const QByteArray& text, bool* on);

// Fixed decimals, never "-0.000".
QByteArray fixed(double value, int decimals);
// SCPI NR3 as Keysight writes it: "+5.00000000E+00".
QByteArray keysightReal(double value);

} // namespace SimScpi

} // namespace vd
