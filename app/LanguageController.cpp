#include "LanguageController.h"

#include "Translations.h"

#include <QWidget>

namespace vd {

LanguageController::LanguageController(QObject* parent)
    : QObject(parent)
{
}

void LanguageController::ChangeLanguage(quint8 language, QWidget* window, const std::function<void()>& afterCaptions)
{
    if (language == m_appliedLanguage)
        return;
    const bool suspend = window && window->updatesEnabled();
    if (suspend)
        window->setUpdatesEnabled(false);
    Translations::apply(language);
    if (afterCaptions)
        afterCaptions();
    if (suspend)
        window->setUpdatesEnabled(true);
    m_appliedLanguage = language;
}

} // namespace vd
