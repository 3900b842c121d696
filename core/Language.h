#pragma once

#include <QString>
#include <QtGlobal>

class QLocale;

namespace vd {

// The locale as a Windows-style language identifier in four upper-case hex
// digits: "0804" Chinese (China), "0404" Chinese (Taiwan), "0C04" Chinese
// (Hong Kong), "0409" English (United States), ... ; "0000" when unknown.
QString LocaleLanguageId(const QLocale& locale);

// LocaleLanguageId of QLocale::system().
QString SystemLocaleLanguageId();

// The language rule: with autoDetect, Chinese (0) exactly for "0804", else
// English (1); without it, English exactly when manualLanguage is non-zero.
quint8 LanguageFromRule(bool autoDetect, int manualLanguage, const QString& localeId);

} // namespace vd
