#include "PtySimulator.h"

#include "SimDeviceLink.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

namespace vd {

namespace {
constexpr int kClientWatchMs = 20;
} // namespace

PtySimulator::PtySimulator(const QString& model, bool standardProfile, QObject* parent)
    : QObject(parent), m_instrument(model, standardProfile)
{
    m_clock.start();
    const auto clock = [this] { return nowUsecs(); };
    m_pty = new SimPty(clock, this);
    connect(m_pty, &SimPty::bytesSent, this, &PtySimulator::bytesSent);
    m_net = new SimTcpCarrier(clock, this);
    connect(m_net, &SimTcpCarrier::bytesSent, this, &PtySimulator::bytesSent);
    connect(m_net, &SimTcpCarrier::clientChanged, this, &PtySimulator::onNetworkClientChanged);
    connect(m_net, &SimTcpCarrier::clientRefused, this, &PtySimulator::networkClientRefused);
    m_uart = new SimUart(clock, [this](const QByteArray& line, qint64 usecs) { handleReceivedLine(line, usecs); },
                         [this](const QByteArray& bytes) {
                             if (m_tcp)
                                 m_net->write(bytes);
                             else
                                 m_pty->write(bytes);
                         },
                         this);
    connect(m_uart, &SimUart::programLineChanged, this, &PtySimulator::programLineChanged);
    connect(m_pty, &SimPty::received, m_uart, &SimUart::receive);
    connect(m_net, &SimTcpCarrier::received, m_uart, &SimUart::receive);
    m_replies = new SimReplyScheduler(clock, [this](const QByteArray& bytes) { writeBytes(bytes); }, this);

    m_clientWatch = new QTimer(this);
    m_clientWatch->setInterval(kClientWatchMs);
    connect(m_clientWatch, &QTimer::timeout, this, &PtySimulator::watchClient);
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

bool PtySimulator::setFamily(const QString& family, const QString& model)
{
    QMutexLocker lock(&m_instrumentMutex);
    if (!m_instrument.setFamily(family, model))
        return false;
    m_uart->setQuietGapMs(m_instrument.commandsEndOnSilence() ? QuietGapMs : 0);
    return true;
}

QString PtySimulator::family() const
{
    QMutexLocker lock(&m_instrumentMutex);
    return m_instrument.family();
}

void PtySimulator::serveOverTcp(const QHostAddress& host, quint16 port)
{
    m_tcp = true;
    m_net->setListenAddress(host, port);
    // No line between program and instrument: nothing to garble, nothing to pace.
    m_uart->setFollowProgram();
    m_uart->setPaced(false);
}

void PtySimulator::setLaterClientsWait(bool wait)
{
    m_net->setLaterClientsWait(wait);
}

quint16 PtySimulator::tcpPort() const
{
    return m_tcp ? m_net->port() : 0;
}

void PtySimulator::onNetworkClientChanged(bool connected, const QString& peer)
{
    // A new connection starts clean; what the last one left unread or half sent is lost.
    m_uart->clearAll();
    dropPendingReplies();
    m_clientOpen.store(connected);
    m_clientSeen = m_clientSeen || connected;
    emit networkClientChanged(connected, peer);
}

bool PtySimulator::start(QString* error)
{
    if (!inOwnThread()) {
        bool ok = false;
        if (!callInOwnThread([this, error, &ok] { ok = start(error); }) && error)
            *error = QStringLiteral("the simulator's thread is not running");
        return ok;
    }
    if (isRunning())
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
    return m_tcp ? m_net->isOpen() : m_pty->isOpen();
}

QString PtySimulator::devicePath() const
{
    return m_tcp ? m_net->address() : m_pty->devicePath();
}

QString PtySimulator::linkPath() const
{
    QMutexLocker lock(&m_stateMutex);
    return m_linkPath;
}

bool PtySimulator::openPty(QString* error)
{
    if (m_tcp) {
        if (!m_net->open(error))
            return false;
        m_uart->clearAll();
        m_clientSeen = false;
        m_clientOpen = false;
        m_replies->setLineOpen(true);
        return true;
    }
    if (!m_pty->open(error))
        return false;
    m_uart->clearAll();
    m_uart->setTerminal(m_pty->terminal());
    m_clientSeen = false;
    m_clientOpen = false;
    m_clientWatch->start();
    m_replies->setLineOpen(true);
    return true;
}

void PtySimulator::closePty()
{
    m_clientWatch->stop();
    m_replies->setLineOpen(false);
    m_replies->clear();
    m_uart->clearAll();
    m_uart->setTerminal(-1);
    m_pty->close();
    m_net->close();
}

bool PtySimulator::makeLink(const QString& linkPath)
{
    const QString target = devicePath();
    if (m_tcp || linkPath.isEmpty() || target.isEmpty())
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
    SimDeviceLink::removeIfPointsAt(m_linkPath, m_pty->devicePath());
}

void PtySimulator::setFault(SimFault fault, bool on)
{
    m_replies->setFault(fault, on);
}

bool PtySimulator::faultOn(SimFault fault) const
{
    return m_replies->faultOn(fault);
}

void PtySimulator::clearFaults()
{
    m_replies->clearFaults();
}

void PtySimulator::setFaultSeed(quint64 seed)
{
    m_replies->setSeed(seed);
}

void PtySimulator::setReplyDelayMs(int ms)
{
    m_replies->setReplyDelayMs(ms);
}

void PtySimulator::setLateAnswers(const QByteArray& query, int every, int delayMs)
{
    const auto apply = [this, query, every, delayMs] { m_replies->setLateAnswers(query, every, delayMs); };
    if (inOwnThread() || !thread() || !thread()->isRunning())
        apply();
    else
        callInOwnThread(apply);
}

int PtySimulator::replyDelayMs() const
{
    return m_replies->replyDelayMs();
}

void PtySimulator::setGarbageMode(SimGarbageMode mode)
{
    m_replies->setGarbageMode(mode);
}

SimGarbageMode PtySimulator::garbageMode() const
{
    return m_replies->garbageMode();
}

void PtySimulator::setLineSettings(const SimLineSettings& settings)
{
    if (m_tcp)
        return;
    m_uart->setSettings(settings);
    afterLineSettingsChanged();
}

// From our own thread the new default is planted at once, so a program opening the port
// next finds it; from another thread the client watch does it within one look.
void PtySimulator::afterLineSettingsChanged()
{
    if (inOwnThread() && m_pty->isOpen() && !m_pty->clientHoldsPort())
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
    if (m_tcp)
        return;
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
    if (!isRunning())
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
    dropPendingReplies();
    m_pty->dropUnread();
    m_net->dropUnread();
}

void PtySimulator::dropPendingReplies()
{
    m_replies->clear();
    m_pty->clearUnwritten();
    m_uart->clearOutgoing();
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
    m_replies->answer(reply, usecs, line);
}

void PtySimulator::watchClient()
{
    if (m_tcp)
        return; // the carrier tells of every client as it comes and goes
    const bool open = m_pty->clientHoldsPort();
    // Our settings are the terminal's default while nobody has the port (a program that
    // leaves the line alone talks at them); with a program there, they are its own.
    if (!open)
        m_uart->plantIfChanged();
    m_uart->refresh();
    if (open != m_clientOpen.load()) {
        // Opened or closed since the last look: whatever the terminal still holds was
        // meant for the previous opening.
        m_pty->dropUnread();
        if (!open)
            dropPendingReplies();
    }
    m_clientOpen.store(open);
    m_clientSeen = m_clientSeen || open;
}

void PtySimulator::writeBytes(const QByteArray& bytes)
{
    if (!isRunning())
        return;
    watchClient();
    if (m_clientSeen && !m_clientOpen)
        return; // nobody listens: the bytes are lost on the line
    m_uart->send(bytes);
}

} // namespace vd
