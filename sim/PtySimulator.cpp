#include "PtySimulator.h"

#include "SimDeviceLink.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace vd {

namespace {

constexpr int kMaxUnwrittenBytes = 1024 * 1024;   // replies nobody reads are dropped past this
constexpr int kReadRetryMs = 50;
constexpr int kClientWatchMs = 20;

void setCloseOnExec(int fd)
{
    const int flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0)
        ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
}

} // namespace

PtySimulator::PtySimulator(const QString& model, bool standardProfile, QObject* parent)
    : QObject(parent), m_instrument(model, standardProfile)
{
    m_clock.start();
    m_uart = new SimUart([this] { return nowUsecs(); },
                         [this](const QByteArray& line, qint64 usecs) { handleReceivedLine(line, usecs); },
                         [this](const QByteArray& bytes) { writeToTerminal(bytes); }, this);
    connect(m_uart, &SimUart::programLineChanged, this, &PtySimulator::programLineChanged);
    m_sendTimer = new QTimer(this);
    m_sendTimer->setSingleShot(true);
    m_sendTimer->setTimerType(Qt::PreciseTimer);
    connect(m_sendTimer, &QTimer::timeout, this, &PtySimulator::sendDueChunks);

    m_clientWatch = new QTimer(this);
    m_clientWatch->setInterval(kClientWatchMs);
    connect(m_clientWatch, &QTimer::timeout, this, &PtySimulator::watchClient);

    m_babbleTimer = new QTimer(this);
    m_babbleTimer->setInterval(BabbleIntervalMs);
    connect(m_babbleTimer, &QTimer::timeout, this, [this] {
        // Printable noise that never holds a line feed.
        static const QByteArray noise("#~?%&*@!");
        writeBytes(noise);
    });

    m_readRetryTimer = new QTimer(this);
    m_readRetryTimer->setSingleShot(true);
    connect(m_readRetryTimer, &QTimer::timeout, this, [this] {
        if (m_readNotifier)
            m_readNotifier->setEnabled(true);
    });
}

PtySimulator::~PtySimulator()
{
    closePty();
    removeLinkFile();
}

bool PtySimulator::inOwnThread() const
{
    return QThread::currentThread() == thread();
}

bool PtySimulator::callInOwnThread(const std::function<void()>& call)
{
    // Blocking on a thread that runs no event loop would never return.
    if (!thread() || !thread()->isRunning()) {
        qWarning("PtySimulator: its thread is not running; call ignored");
        return false;
    }
    QMetaObject::invokeMethod(this, call, Qt::BlockingQueuedConnection);
    return true;
}

bool PtySimulator::start(QString* error)
{
    if (!inOwnThread()) {
        bool ok = false;
        if (!callInOwnThread([this, error, &ok] { ok = start(error); }) && error)
            *error = QStringLiteral("the simulator's thread is not running");
        return ok;
    }
    if (m_master >= 0)
        return true;
    if (!m_clockStarted) {
        m_clock.restart();
        m_clockStarted = true;
    }
    return openPty(error);
}

void PtySimulator::stop()
{
    if (!inOwnThread()) {
        callInOwnThread([this] { stop(); });
        return;
    }
    closePty();
    removeLinkFile();
    QMutexLocker lock(&m_stateMutex);
    m_linkPath.clear();
}

bool PtySimulator::isRunning() const
{
    QMutexLocker lock(&m_stateMutex);
    return m_master >= 0;
}

QString PtySimulator::devicePath() const
{
    QMutexLocker lock(&m_stateMutex);
    return m_devicePath;
}

QString PtySimulator::linkPath() const
{
    QMutexLocker lock(&m_stateMutex);
    return m_linkPath;
}

bool PtySimulator::openPty(QString* error)
{
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        if (error)
            *error = QStringLiteral("openpty failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    char name[128] = {};
    if (::ptsname_r(master, name, sizeof name) != 0) {
        if (error)
            *error = QStringLiteral("ptsname failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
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
        QMutexLocker lock(&m_stateMutex);
        m_master = master;
        // Holding a slave descriptor keeps the master readable while the program has the
        // port closed; without it every read on the master fails with EIO.
        m_slave = slave;
        m_devicePath = QString::fromLocal8Bit(name);
    }
    m_uart->clearAll();
    m_uart->setTerminal(slave);

    m_readNotifier = new QSocketNotifier(master, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &PtySimulator::onReadable);
    m_writeNotifier = new QSocketNotifier(master, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &PtySimulator::flushUnwritten);
    m_clientSeen = false;
    m_clientOpen = false;
    m_clientWatch->start();
    updateBabble();
    return true;
}

void PtySimulator::closePty()
{
    // deleteLater: this may run inside the read notifier's own activation (a handler of
    // lineReceived hanging up), where deleting it at once is not allowed.
    for (QSocketNotifier* notifier : {m_readNotifier, m_writeNotifier}) {
        if (notifier) {
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
    }
    m_readNotifier = nullptr;
    m_writeNotifier = nullptr;
    if (m_sendTimer)
        m_sendTimer->stop();
    if (m_readRetryTimer)
        m_readRetryTimer->stop();
    if (m_clientWatch)
        m_clientWatch->stop();
    if (m_babbleTimer)
        m_babbleTimer->stop();
    m_outQueue.clear();
    m_unwritten.clear();
    m_uart->clearAll();
    m_uart->setTerminal(-1);

    QMutexLocker lock(&m_stateMutex);
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
    m_master = -1;
    m_slave = -1;
}

bool PtySimulator::makeLink(const QString& linkPath)
{
    const QString target = devicePath();
    if (linkPath.isEmpty() || target.isEmpty())
        return false;
    if (!SimDeviceLink::point(linkPath, target, this))
        return false;
    QMutexLocker lock(&m_stateMutex);
    m_linkPath = linkPath;
    return true;
}

void PtySimulator::removeLinkFile()
{
    QMutexLocker lock(&m_stateMutex);
    SimDeviceLink::removeIfPointsAt(m_linkPath, m_devicePath);
}

void PtySimulator::setFault(SimFault fault, bool on)
{
    if (on)
        m_faults.fetch_or(SimReplyShaper::bit(fault));
    else
        m_faults.fetch_and(~SimReplyShaper::bit(fault));
    if (fault == SimFault::Babble)
        QMetaObject::invokeMethod(this, &PtySimulator::updateBabble, Qt::QueuedConnection);
}

void PtySimulator::updateBabble()
{
    if (faultOn(SimFault::Babble) && m_master >= 0)
        m_babbleTimer->start();
    else
        m_babbleTimer->stop();
}

bool PtySimulator::faultOn(SimFault fault) const
{
    return (m_faults.load() & SimReplyShaper::bit(fault)) != 0;
}

void PtySimulator::clearFaults()
{
    m_faults.store(0);
    QMetaObject::invokeMethod(this, &PtySimulator::updateBabble, Qt::QueuedConnection);
}

void PtySimulator::setFaultSeed(quint64 seed)
{
    QMutexLocker lock(&m_shaperMutex);
    m_shaper.setSeed(seed);
}

void PtySimulator::setReplyDelayMs(int ms)
{
    m_replyDelayMs.store(qMax(0, ms));
}

int PtySimulator::replyDelayMs() const
{
    return m_replyDelayMs.load();
}

void PtySimulator::setGarbageMode(SimGarbageMode mode)
{
    QMutexLocker lock(&m_shaperMutex);
    m_shaper.setGarbageMode(mode);
}

SimGarbageMode PtySimulator::garbageMode() const
{
    QMutexLocker lock(&m_shaperMutex);
    return m_shaper.garbageMode();
}

void PtySimulator::setLineSettings(const SimLineSettings& settings)
{
    m_uart->setSettings(settings);
    afterLineSettingsChanged();
}

// From our own thread the new default is planted at once, so a program opening the port
// next finds it; from another thread the client watch does it within one look.
void PtySimulator::afterLineSettingsChanged()
{
    if (inOwnThread() && m_master >= 0 && !clientHasPortOpen())
        m_uart->plantIfChanged();
}

void PtySimulator::followProgramLine()
{
    m_uart->setFollowProgram();
}

bool PtySimulator::lineFixed() const
{
    return m_uart->fixed();
}

SimLineSettings PtySimulator::lineSettings() const
{
    return m_uart->settings();
}

void PtySimulator::setBaud(int baud)
{
    SimLineSettings s = m_uart->settings();
    s.baud = baud;
    setLineSettings(s);
}

void PtySimulator::setParity(SimParity parity)
{
    SimLineSettings s = m_uart->settings();
    s.parity = parity;
    setLineSettings(s);
}

SimLineSettings PtySimulator::programLineSettings() const
{
    m_uart->refresh();
    return m_uart->programSettings();
}

bool PtySimulator::lineMismatched() const
{
    m_uart->refresh();
    return m_uart->mismatched();
}

void PtySimulator::setPaced(bool paced)
{
    m_uart->setPaced(paced);
}

bool PtySimulator::paced() const
{
    return m_uart->paced();
}

void PtySimulator::hangUp()
{
    if (!inOwnThread()) {
        callInOwnThread([this] { hangUp(); });
        return;
    }
    if (m_master < 0)
        return;
    removeLinkFile();
    closePty();
    emit hungUp();
}

bool PtySimulator::restart(QString* error)
{
    if (!inOwnThread()) {
        bool ok = false;
        if (!callInOwnThread([this, error, &ok] { ok = restart(error); }) && error)
            *error = QStringLiteral("the simulator's thread is not running");
        return ok;
    }
    closePty();
    if (!openPty(error))
        return false;
    const QString link = linkPath();
    if (!link.isEmpty() && !SimDeviceLink::point(link, devicePath(), this)) {
        if (error)
            *error = QStringLiteral("cannot point %1 at %2").arg(link, devicePath());
        return false;
    }
    emit restarted(devicePath());
    return true;
}

void PtySimulator::discardUnreadReplies()
{
    if (!inOwnThread()) {
        callInOwnThread([this] { discardUnreadReplies(); });
        return;
    }
    m_outQueue.clear();
    m_unwritten.clear();
    m_sendTimer->stop();
    m_uart->clearOutgoing();
    if (m_slave >= 0)
        ::tcflush(m_slave, TCIFLUSH);
}

QList<PtySimulator::LoggedLine> PtySimulator::receivedLines() const
{
    QMutexLocker lock(&m_stateMutex);
    return m_log;
}

QList<QByteArray> PtySimulator::receivedLineTexts() const
{
    QMutexLocker lock(&m_stateMutex);
    QList<QByteArray> lines;
    lines.reserve(m_log.size());
    for (const LoggedLine& entry : m_log)
        lines.append(entry.line);
    return lines;
}

void PtySimulator::clearLog()
{
    QMutexLocker lock(&m_stateMutex);
    m_log.clear();
}

qint64 PtySimulator::nowUsecs() const
{
    return m_clock.nsecsElapsed() / 1000;
}

void PtySimulator::withInstrument(const std::function<void(SimInstrument&)>& fn)
{
    QMutexLocker lock(&m_instrumentMutex);
    fn(m_instrument);
}

SimListMemory PtySimulator::listMemory()
{
    QMutexLocker lock(&m_instrumentMutex);
    return m_instrument.listMemory();
}

void PtySimulator::onReadable()
{
    char block[4096];
    QByteArray bytes;
    qint64 usecs = 0;
    for (;;) {
        const ssize_t n = ::read(m_master, block, sizeof block);
        if (n > 0) {
            usecs = nowUsecs();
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
    // Handed over only after reading: a handler of lineReceived may hang up or restart.
    if (!bytes.isEmpty())
        m_uart->receive(bytes, usecs);
}

void PtySimulator::handleReceivedLine(const QByteArray& line, qint64 usecs)
{
    {
        QMutexLocker lock(&m_stateMutex);
        m_log.append(LoggedLine{usecs, line});
    }
    emit lineReceived(line, usecs);
    watchClient();

    QByteArray reply;
    {
        QMutexLocker lock(&m_instrumentMutex);
        reply = m_instrument.handleLine(line);
    }
    if (reply.isEmpty()) {
        m_setLineSinceQuery = true;
        return;
    }
    const bool busyApplying = m_setLineSinceQuery && faultOn(SimFault::DropAfterSet);
    m_setLineSinceQuery = false;
    if (!busyApplying)
        queueReply(reply, usecs);
}

void PtySimulator::queueReply(const QByteArray& reply, qint64 receivedUsecs)
{
    QList<SimReplyShaper::Block> blocks;
    {
        QMutexLocker lock(&m_shaperMutex);
        blocks = m_shaper.shape(reply, m_faults.load(), m_replyDelayMs.load());
    }
    for (const SimReplyShaper::Block& block : blocks)
        scheduleChunk(receivedUsecs + block.delayUsecs, block.bytes);
}

void PtySimulator::scheduleChunk(qint64 dueUsecs, const QByteArray& bytes)
{
    // Replies leave in the order their lines came in, whatever delays were switched meanwhile.
    if (!m_outQueue.isEmpty())
        dueUsecs = qMax(dueUsecs, m_outQueue.last().dueUsecs);
    if (m_outQueue.isEmpty() && dueUsecs <= nowUsecs()) {
        writeBytes(bytes);
        return;
    }
    m_outQueue.append(Chunk{dueUsecs, bytes});
    if (m_outQueue.size() == 1)
        sendDueChunks();
}

void PtySimulator::sendDueChunks()
{
    while (!m_outQueue.isEmpty() && m_outQueue.first().dueUsecs <= nowUsecs())
        writeBytes(m_outQueue.takeFirst().bytes);
    if (!m_outQueue.isEmpty()) {
        const qint64 waitUsecs = m_outQueue.first().dueUsecs - nowUsecs();
        m_sendTimer->start(int(qMax<qint64>(0, (waitUsecs + 999) / 1000)));
    }
}

bool PtySimulator::clientHasPortOpen() const
{
    int exclusive = 0;
    return m_slave >= 0 && ::ioctl(m_slave, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
}

void PtySimulator::watchClient()
{
    const bool open = clientHasPortOpen();
    // Our settings are the terminal's default while nobody has the port (a program that
    // leaves the line alone talks at them); with a program there, they are its own.
    if (!open)
        m_uart->plantIfChanged();
    m_uart->refresh();
    if (open != m_clientOpen.load()) {
        // Opened or closed since the last look: whatever the terminal still holds was
        // meant for the previous opening.
        ::tcflush(m_slave, TCIFLUSH);
        if (open) {
            m_uart->announce(); // also a program that keeps the terminal's default
        } else {
            m_outQueue.clear();
            m_unwritten.clear();
            m_sendTimer->stop();
            m_uart->clearOutgoing();
        }
    }
    m_clientOpen.store(open);
    m_clientSeen = m_clientSeen || open;
}

void PtySimulator::writeBytes(const QByteArray& bytes)
{
    if (m_master < 0)
        return;
    watchClient();
    if (m_clientSeen && !m_clientOpen)
        return; // nobody listens: the bytes are lost on the line
    m_uart->send(bytes);
}

void PtySimulator::writeToTerminal(const QByteArray& bytes)
{
    if (m_master < 0 || m_unwritten.size() + bytes.size() > kMaxUnwrittenBytes)
        return;
    m_unwritten += bytes;
    flushUnwritten();
}

void PtySimulator::flushUnwritten()
{
    while (!m_unwritten.isEmpty() && m_master >= 0) {
        const ssize_t n = ::write(m_master, m_unwritten.constData(), size_t(m_unwritten.size()));
        if (n > 0) {
            const QByteArray sent = m_unwritten.left(int(n));
            m_unwritten.remove(0, int(n));
            emit bytesSent(sent, nowUsecs());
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
