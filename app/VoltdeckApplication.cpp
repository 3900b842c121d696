#include "VoltdeckApplication.h"

#include "ErrorBox.h"
#include "TerminationSignals.h"

#include <QPalette>
#include <QStyleFactory>
#include <QPointer>
#include <QWidget>
#include <exception>

namespace vd {

VoltdeckApplication::VoltdeckApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    applyBenchTheme();
}

void VoltdeckApplication::applyBenchTheme()
{
    // One dark theme for the front panel and every dialog, readable under a
    // bench lamp and the same on every desktop.
    setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette p;
    const QColor window(30, 37, 47);
    const QColor base(40, 49, 62);
    const QColor text(222, 230, 238);
    const QColor button(46, 57, 72);
    const QColor accent(52, 150, 190);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, QColor(250, 250, 230));
    p.setColor(QPalette::ToolTipText, QColor(20, 20, 20));
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, accent.lighter(130));
    p.setColor(QPalette::PlaceholderText, text.darker(160));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(110, 118, 128));
    p.setColor(QPalette::Disabled, QPalette::Base, window);
    p.setColor(QPalette::Disabled, QPalette::Button, QColor(38, 45, 56));
    setPalette(p);
}

bool VoltdeckApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        // Nobody may be there to click: the box informs while the link and the log go on.
        ErrorBox::inform(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ErrorBox::inform(tr("Unknown error"));
    }
    return false;
}

void VoltdeckApplication::MyErrorProc(const QString& message)
{
    ErrorBox::MyErrorProc(message);
}

void VoltdeckApplication::closeOnTerminationSignals(QWidget* mainWindow)
{
    auto* termination = new TerminationSignals(this);
    QPointer<QWidget> window(mainWindow);
    connect(termination, &TerminationSignals::received, this, [window] {
        if (window)
            window->close();
    });
}

} // namespace vd
