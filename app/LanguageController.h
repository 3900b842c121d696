#pragma once
#include <QObject>
#include <functional>

class QWidget;

namespace vd {

// Decides the operator's language and applies it: `UiLanguage` (0 Chinese,
// other English) and `AppliedLanguage` (what the main window shows; 2 at start
// so the first change always applies).
class LanguageController : public QObject
{
    Q_OBJECT
public:
    explicit LanguageController(QObject* parent = nullptr);

    quint8 UiLanguage() const { return m_uiLanguage; }
    void setUiLanguage(quint8 language) { m_uiLanguage = language; }
    quint8 AppliedLanguage() const { return m_appliedLanguage; }

    // Applies `language` to every window unless it is already applied.
    // `afterCaptions` runs while redrawing of `window` is suspended, after the
    // translators are swapped (the shell rebuilds its status texts there).
    void ChangeLanguage(quint8 language, QWidget* window, const std::function<void()>& afterCaptions);

private:
    quint8 m_uiLanguage = 0;
    quint8 m_appliedLanguage = 2;
};

} // namespace vd
