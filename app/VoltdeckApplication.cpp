#include "VoltdeckApplication.h"

#include <QMessageBox>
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
    QApplication::beep();
    QMessageBox box(QMessageBox::Information, QStringLiteral("Error"), message, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.exec();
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
