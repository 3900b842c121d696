#include "VoltdeckApplication.h"

#include "ErrorBox.h"

#include <QPalette>
#include <QStyleFactory>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <csignal>
#include <exception>
#include <sys/socket.h>
#include <unistd.h>

namespace vd {
namespace {
int g_signalFds[2] = {-1, -1};

void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(g_signalFds[0], &byte, 1);
}
} // namespace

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
        MyErrorProc(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        MyErrorProc(tr("Unknown error"));
    }
    return false;
}

void VoltdeckApplication::MyErrorProc(const QString& message)
{
    ErrorBox::MyErrorProc(message);
}

void VoltdeckApplication::closeOnTerminationSignals(QWidget* mainWindow)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalFds) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, this);
    QPointer<QWidget> window(mainWindow);
    connect(notifier, &QSocketNotifier::activated, this, [window] {
        char byte;
        [[maybe_unused]] const auto n = ::read(g_signalFds[1], &byte, 1);
        if (window)
            window->close();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace vd
