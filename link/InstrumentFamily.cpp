#include "InstrumentFamily.h"

#include "InstrumentFamilyTable.h"

#include "Helpers.h"

#include <QRegularExpression>

namespace vd {

namespace {

// Wire numbers: "." and a fixed number of decimals whatever the locale.
QString wireNumber(double value, int decimals, int width)
{
    if (width > 0)
        return FormatWithDot("%0*.*f", width, decimals, value);
    return FormatWithDot("%-.*f", decimals, value);
}

} // namespace

QString InstrumentFamily::line(FamilyCommand c, int channel, double value, double value2, bool on) const
{
    const char* pattern = commands[size_t(c)];
    if (!pattern)
        return QString();
    QString text = QString::fromLatin1(pattern);
    // "on form|off form": switches spelled as two commands rather than one with a word.
    const int bar = text.indexOf(QLatin1Char('|'));
    if (bar >= 0)
        text = on ? text.left(bar) : text.mid(bar + 1);
    text.replace(QLatin1String("{ch}"), QString::number(channel));
    text.replace(QLatin1String("{on}"), QString::fromLatin1(on ? onWord : offWord));
    const bool amps = c == FamilyCommand::SetCurrent || c == FamilyCommand::SetCurrentMax;
    text.replace(QLatin1String("{v}"), wireNumber(value, amps ? ampDecimals : voltDecimals, numberWidth));
    text.replace(QLatin1String("{a}"),
                 wireNumber(c == FamilyCommand::SetVoltageCurrent ? value2 : value, ampDecimals, numberWidth));
    return text;
}

bool InstrumentFamily::modelLimits(const QString& model, int channel, ChannelLimits* limits, int* channels) const
{
    const QString upper = model.trimmed().toUpper();
    for (int i = 0; i < modelCount; ++i) {
        const FamilyModel& m = models[i];
        if (upper != QLatin1String(m.model))
            continue;
        if (channels)
            *channels = m.channels;
        if (channel < 1 || channel > m.channels)
            return false;
        if (limits)
            *limits = m.limits[size_t(channel - 1)];
        return true;
    }
    return false;
}

namespace InstrumentFamilies {

const InstrumentFamily& original()
{
    return familyTable()[0];
}

int count()
{
    return familyTableSize();
}

const InstrumentFamily& at(int index)
{
    return familyTable()[(index >= 0 && index < count()) ? index : 0];
}

const InstrumentFamily* byId(const QString& id)
{
    for (int i = 0; i < count(); ++i)
        if (id.compare(QLatin1String(at(i).id), Qt::CaseInsensitive) == 0)
            return &at(i);
    return nullptr;
}

const InstrumentFamily& forIdentification(const QString& identification)
{
    // The original family answers for anything no other row claims, as it always has.
    for (int i = 1; i < count(); ++i) {
        const QRegularExpression pattern(QString::fromLatin1(at(i).identifyPattern),
                                         QRegularExpression::CaseInsensitiveOption);
        if (pattern.match(identification).hasMatch())
            return at(i);
    }
    return original();
}

const InstrumentFamily& choose(const QString& setting, const QString& identification)
{
    const InstrumentFamily* fixed = byId(setting.trimmed());
    return fixed ? *fixed : forIdentification(identification);
}

QString automaticId()
{
    return QStringLiteral("auto");
}

} // namespace InstrumentFamilies

} // namespace vd
