#pragma once
#include <QDialog>

namespace vd {

class ScrollingText;

// The about box: a small fixed window filled by a slowly scrolling text with
// the program's title, its version and its main functions. Created anew for
// each opening, so it always shows the current language.
class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDialog(quint8 language, QWidget* parent = nullptr);

    static QString caption();  // set by the opener in the current language
    // "major.minor" of the program's version (short) or all four parts (long).
    static QString versionText(bool longForm = false);
    static QStringList aboutLines();  // the 18 lines, in the current language

    void ChangeLanguage(quint8 language);
    ScrollingText* text() const { return m_text; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ScrollingText* m_text;
};

} // namespace vd
