#pragma once
#include <QtGlobal>

namespace vd {

// Swaps the application's translators: 0 installs the Chinese catalogues of
// every module (and Qt's own, for standard dialog buttons), any other value
// removes them so the English source texts show. Qt then sends
// QEvent::LanguageChange to every widget, which re-applies its captions.
class Translations
{
public:
    static void apply(quint8 language);
    static quint8 current();  // 0 Chinese, 1 English (English before any apply)
};

} // namespace vd
