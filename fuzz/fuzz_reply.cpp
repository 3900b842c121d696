// Reply lines as the instrument might send them: the bytes are cut into lines
// at each line feed, the way the link assembles its receive buffer, and every
// line is decoded for a reply kind taken from the input, so identification,
// states, maxima, set-points, readings and the list area all see every shape.
#include "InstrumentState.h"
#include "ReplyDecoding.h"

#include <QByteArray>
#include <QCoreApplication>
#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const quint8 firstKind = data[0];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), int(size - 1));

    vd::InstrumentState state;
    quint8 kind = firstKind;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        const QByteArray line = end < 0 ? bytes.mid(start) : bytes.mid(start, end - start + 1);
        start = end < 0 ? bytes.size() : end + 1;

        const int last = int(line.size()) - 1;
        bool converted = false;
        const double value = vd::ConvRevDataToNumericalValue(line, last, &converted);
        if (converted && !std::isfinite(value))
            __builtin_trap();
        vd::CheckRevDataValidValue(line, last);
        vd::CheckRevDataValidValue(line, last + 7);
        vd::TruncateReplyValue(value);
        state.handleReply(kind, line);
        // Every kind the link knows (and some it does not) on successive lines.
        kind = quint8(kind * 7 + 1) % 16;
    }
    for (double v : {state.MeasuredVoltage, state.MeasuredCurrent, state.MeasuredDvm, state.PresetVoltage,
                     state.PresetCurrent}) {
        if (!std::isfinite(v))
            __builtin_trap();
    }
    return 0;
}
