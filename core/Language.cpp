#include "Language.h"

#include <QLocale>

namespace vd {
namespace {

struct PrimaryId
{
    QLocale::Language language;
    quint16 id;
};

// Primary language identifiers; the sub-language defaults to 1.
constexpr PrimaryId kPrimary[] = {
    {QLocale::Arabic, 0x01},     {QLocale::Bulgarian, 0x02},  {QLocale::Catalan, 0x03},
    {QLocale::Chinese, 0x04},    {QLocale::Czech, 0x05},      {QLocale::Danish, 0x06},
    {QLocale::German, 0x07},     {QLocale::Greek, 0x08},      {QLocale::English, 0x09},
    {QLocale::Spanish, 0x0A},    {QLocale::Finnish, 0x0B},    {QLocale::French, 0x0C},
    {QLocale::Hebrew, 0x0D},     {QLocale::Hungarian, 0x0E},  {QLocale::Icelandic, 0x0F},
    {QLocale::Italian, 0x10},    {QLocale::Japanese, 0x11},   {QLocale::Korean, 0x12},
    {QLocale::Dutch, 0x13},      {QLocale::NorwegianBokmal, 0x14}, {QLocale::Polish, 0x15},
    {QLocale::Portuguese, 0x16}, {QLocale::Romanian, 0x18},   {QLocale::Russian, 0x19},
    {QLocale::Croatian, 0x1A},   {QLocale::Slovak, 0x1B},     {QLocale::Albanian, 0x1C},
    {QLocale::Swedish, 0x1D},    {QLocale::Thai, 0x1E},       {QLocale::Turkish, 0x1F},
    {QLocale::Urdu, 0x20},       {QLocale::Indonesian, 0x21}, {QLocale::Ukrainian, 0x22},
    {QLocale::Belarusian, 0x23}, {QLocale::Slovenian, 0x24},  {QLocale::Estonian, 0x25},
    {QLocale::Latvian, 0x26},    {QLocale::Lithuanian, 0x27}, {QLocale::Persian, 0x29},
    {QLocale::Vietnamese, 0x2A}, {QLocale::Armenian, 0x2B},   {QLocale::Basque, 0x2D},
    {QLocale::Macedonian, 0x2F}, {QLocale::Afrikaans, 0x36},  {QLocale::Georgian, 0x37},
    {QLocale::Hindi, 0x39},      {QLocale::Malay, 0x3E},      {QLocale::Kazakh, 0x3F},
    {QLocale::Swahili, 0x41},    {QLocale::Bengali, 0x45},    {QLocale::Tamil, 0x49},
    {QLocale::Mongolian, 0x50},
};

struct RegionalId
{
    QLocale::Language language;
    QLocale::Territory territory;
    quint16 id;
};

constexpr RegionalId kRegional[] = {
    {QLocale::Chinese, QLocale::China, 0x0804},
    {QLocale::Chinese, QLocale::Taiwan, 0x0404},
    {QLocale::Chinese, QLocale::HongKong, 0x0C04},
    {QLocale::Chinese, QLocale::Singapore, 0x1004},
    {QLocale::Chinese, QLocale::Macao, 0x1404},
    {QLocale::English, QLocale::UnitedStates, 0x0409},
    {QLocale::English, QLocale::UnitedKingdom, 0x0809},
    {QLocale::English, QLocale::Australia, 0x0C09},
    {QLocale::English, QLocale::Canada, 0x1009},
    {QLocale::English, QLocale::NewZealand, 0x1409},
    {QLocale::English, QLocale::Ireland, 0x1809},
    {QLocale::English, QLocale::SouthAfrica, 0x1C09},
    {QLocale::English, QLocale::India, 0x4009},
    {QLocale::English, QLocale::Singapore, 0x4809},
    {QLocale::German, QLocale::Switzerland, 0x0807},
    {QLocale::German, QLocale::Austria, 0x0C07},
    {QLocale::French, QLocale::Belgium, 0x080C},
    {QLocale::French, QLocale::Canada, 0x0C0C},
    {QLocale::French, QLocale::Switzerland, 0x100C},
    {QLocale::Spanish, QLocale::Spain, 0x0C0A},
    {QLocale::Spanish, QLocale::Mexico, 0x080A},
    {QLocale::Portuguese, QLocale::Brazil, 0x0416},
    {QLocale::Portuguese, QLocale::Portugal, 0x0816},
    {QLocale::Dutch, QLocale::Belgium, 0x0813},
    {QLocale::Italian, QLocale::Switzerland, 0x0810},
    {QLocale::Swedish, QLocale::Finland, 0x081D},
};

} // namespace

QString LocaleLanguageId(const QLocale& locale)
{
    const QLocale::Language language = locale.language();
    const QLocale::Territory territory = locale.territory();
    quint16 id = 0;
    for (const RegionalId& r : kRegional) {
        if (r.language == language && r.territory == territory) {
            id = r.id;
            break;
        }
    }
    if (id == 0) {
        for (const PrimaryId& p : kPrimary) {
            if (p.language == language) {
                id = quint16(0x0400 | p.id);
                break;
            }
        }
    }
    return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')).toUpper();
}

QString SystemLocaleLanguageId()
{
    return LocaleLanguageId(QLocale::system());
}

quint8 LanguageFromRule(bool autoDetect, int manualLanguage, const QString& localeId)
{
    if (autoDetect)
        return localeId == QLatin1String("0804") ? 0 : 1;
    return manualLanguage != 0 ? 1 : 0;
}

} // namespace vd
