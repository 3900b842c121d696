#pragma once
#include <QByteArray>

namespace vd {

// Space, "+", "-", ".", the digits, "E" and "e".
bool IsNumberCharacter(char c);

// Collects number characters from the first byte on (at most last + 1 bytes), maps "." to the
// system decimal separator and converts; 0 when nothing converts. `converted` (optional) tells
// whether a number was found.
double ConvRevDataToNumericalValue(const QByteArray& bytes, int last);
double ConvRevDataToNumericalValue(const QByteArray& bytes, int last, bool* converted);

// A measurement line needs at least five bytes (line feed included), the first five of them
// number characters.
bool CheckRevDataValidValue(const QByteArray& bytes, int last);

// Truncation towards zero that stays defined for values outside the integer range (the
// instrument's bytes are not trusted): non-finite values give 0, others saturate.
qint64 TruncateReplyValue(double value);

} // namespace vd
