#include "AboutDialog.h"

#include "ScrollingText.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStringList>

#ifndef VOLTDECK_VERSION
#define VOLTDECK_VERSION ""
#endif

namespace vd {

AboutDialog::AboutDialog(quint8 language, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_text(new ScrollingText(this))
{
    setObjectName(QStringLiteral("AboutForm"));
    setFixedSize(254, 348);
    setModal(true);
    m_text->setVersionText(versionText());
    ChangeLanguage(language);
    if (parent) {
        const QWidget* top = parent->window();
        move(top->geometry().center() - rect().center());
    }
}

QString AboutDialog::caption()
{
    return tr("About Power Software");
}

QString AboutDialog::versionText(bool longForm)
{
    // The build's own version ("major.minor.patch"); missing parts count as 0.
    QStringList parts = QStringLiteral(VOLTDECK_VERSION).split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    while (parts.size() < 4)
        parts.append(QStringLiteral("0"));
    return longForm ? parts.mid(0, 4).join(QLatin1Char('.')) : parts.mid(0, 2).join(QLatin1Char('.'));
}

QStringList AboutDialog::aboutLines()
{
    return {tr("<Title1>Power V<Version>"),
            QString(),
            tr("<Title2>Main Function Module"),
            tr("<Text1>Sysytem Configuration"),
            tr("Hotkeys Setting"),
            tr("Voltage Sweeping Function"),
            tr("Free Setting Function"),
            tr("LIST Programming Function"),
            tr("AutoTest Function"),
            tr("Graph Management Function"),
            tr("Query Printing Function"),
            QString(),
            tr("<Title2>User's Guide"),
            tr("<Text1>Please refer to the software manual."),
            QString(),
            QString(),
            QStringLiteral("<Title2>"),
            tr("Thanks for buying products!")};
}

void AboutDialog::ChangeLanguage(quint8)
{
    // The catalogues installed for the current language decide the column;
    // the lines are rebuilt in one go so the text never mixes languages.
    m_text->setUpdatesEnabled(false);
    m_text->setLines(aboutLines());
    m_text->setUpdatesEnabled(true);
}

void AboutDialog::changeEvent(QEvent* event)
{
    // Normally gone before the language can change (it is modal); kept right anyway.
    if (event->type() == QEvent::LanguageChange) {
        ChangeLanguage(0);
        setWindowTitle(caption());
    }
    QDialog::changeEvent(event);
}

void AboutDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    m_text->setGeometry(rect());
}

} // namespace vd
