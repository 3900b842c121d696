#include "SimPty.h"

#include "SimLineSettings.h"

#include <QMutexLocker>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace vd {

namespace {

constexpr int kMaxUnwrittenBytes = 1024 * 1024; // replies nobody reads are dropped past this
constexpr int kReadRetryMs = 50;

void setCloseOnExec(int fd)
{
    const int flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0)
        ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
}

QString failure(const char* call)
{
    return QStringLiteral("%1 failed: %2").arg(QLatin1String(call), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

SimPty::SimPty(Clock clock, QObject* parent) : QObject(parent), m_clock(std::move(clock))
{
    m_readRetryTimer = new QTimer(this);
    m_readRetryTimer->setSingleShot(true);
    connect(m_readRetryTimer, &QTimer::timeout, this, [this] {
        if (m_readNotifier)
            m_readNotifier->setEnabled(true);
    });
}

SimPty::~SimPty()
{
    close();
}

bool SimPty::open(QString* error)
{
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        if (error)
            *error = failure("openpty");
        return false;
    }
    char name[128] = {};
    if (::ptsname_r(master, name, sizeof name) != 0) {
        if (error)
            *error = failure("ptsname");
        ::close(master);
        ::close(slave);
        return false;
    }
    // Raw on our own end too: no echo of the program's commands, no CR/LF translation.
    termios tio {};
    if (::tcgetattr(slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(slave, TCSANOW, &tio);
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    setCloseOnExec(master);
    setCloseOnExec(slave);

    {
        QMutexLocker lock(&m_mutex);
        m_master = master;
        // Holding a slave descriptor keeps the master readable while the program has the
        // port closed; without it every read on the master fails with EIO.
        m_slave = slave;
        m_devicePath = QString::fromLocal8Bit(name);
    }
    m_readNotifier = new QSocketNotifier(master, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &SimPty::onReadable);
    m_writeNotifier = new QSocketNotifier(master, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &SimPty::flushUnwritten);
    return true;
}

void SimPty::close()
{
    // deleteLater: this may run inside the read notifier's own activation (a handler of
    // received() hanging up), where deleting it at once is not allowed.
    for (QSocketNotifier* notifier : {m_readNotifier, m_writeNotifier}) {
        if (notifier) {
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
    }
    m_readNotifier = nullptr;
    m_writeNotifier = nullptr;
    m_readRetryTimer->stop();
    m_unwritten.clear();

    QMutexLocker lock(&m_mutex);
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
    m_master = -1;
    m_slave = -1;
}

bool SimPty::isOpen() const
{
    QMutexLocker lock(&m_mutex);
    return m_master >= 0;
}

QString SimPty::devicePath() const
{
    QMutexLocker lock(&m_mutex);
    return m_devicePath;
}

bool SimPty::clientHoldsPort() const
{
    return terminalHeldExclusively(m_slave);
}

void SimPty::dropUnread()
{
    if (m_slave >= 0)
        ::tcflush(m_slave, TCIFLUSH);
}

void SimPty::onReadable()
{
    char block[4096];
    QByteArray bytes;
    qint64 usecs = 0;
    for (;;) {
        const ssize_t n = ::read(m_master, block, sizeof block);
        if (n > 0) {
            usecs = m_clock();
            bytes.append(block, int(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // EIO (no slave end open) or end of file: the notifier would fire again at once,
        // so look again a little later instead of spinning.
        m_readNotifier->setEnabled(false);
        m_readRetryTimer->start(kReadRetryMs);
        break;
    }
    // Handed over only after reading: a handler may hang up or restart.
    if (!bytes.isEmpty())
        emit received(bytes, usecs);
}

void SimPty::write(const QByteArray& bytes)
{
    if (m_master < 0 || m_unwritten.size() + bytes.size() > kMaxUnwrittenBytes)
        return;
    m_unwritten += bytes;
    flushUnwritten();
}

void SimPty::clearUnwritten()
{
    m_unwritten.clear();
}

void SimPty::flushUnwritten()
{
    while (!m_unwritten.isEmpty() && m_master >= 0) {
        const ssize_t n = ::write(m_master, m_unwritten.constData(), size_t(m_unwritten.size()));
        if (n > 0) {
            const QByteArray sent = m_unwritten.left(int(n));
            m_unwritten.remove(0, int(n));
            emit bytesSent(sent, m_clock());
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The terminal's buffer is full (nobody reads): go on when it drains.
            if (m_writeNotifier)
                m_writeNotifier->setEnabled(true);
            return;
        }
        m_unwritten.clear();
    }
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(false);
}

} // namespace vd
