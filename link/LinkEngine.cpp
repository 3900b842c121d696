#include "LinkEngine.h"

#include "LinkTiming.h"
#include "PortAddress.h"
#include "Waits.h"

#include <algorithm>

namespace vd {

namespace {
// A late line that has ended is followed by silence; a few character times prove it.
constexpr int kMinLineGuard = 20;
// A socket has no character time. A late line comes in one or two segments, which loopback
// and a LAN deliver within a few milliseconds of each other; twice that proves it has ended.
// A slower, routed path only makes the engine wait the full quiet guard instead.
constexpr int kTcpLineGuard = 20;
} // namespace

LinkEngine::LinkEngine(QObject* parent)
    : QObject(parent)
    , m_port(this)
    , m_socket(this)
    , m_timerCommTimeOut(this)
    , m_timerCommState(this)
    , m_timerTXRX(this)
    , m_timerResync(this)
{
    // The reply time-out is a contract with the instrument (400 ms): never fire early.
    m_timerCommTimeOut.setTimerType(Qt::PreciseTimer);
    m_timerCommState.setTimerType(Qt::PreciseTimer);
    m_timerResync.setTimerType(Qt::PreciseTimer);
    m_timerResync.setSingleShot(true);
    m_timerCommTimeOut.setInterval(ReplyTimeout);
    m_timerCommState.setInterval(CommStateInterval);
    m_timerTXRX.setInterval(TxRxInterval);

    connect(&m_timerCommTimeOut, &QTimer::timeout, this, &LinkEngine::TimerCommTimeOutTimer);
    connect(&m_timerCommState, &QTimer::timeout, this, &LinkEngine::TimerCommStateTimer);
    connect(&m_timerTXRX, &QTimer::timeout, this, &LinkEngine::TimerTXRXTimer);
    connect(&m_timerResync, &QTimer::timeout, this, &LinkEngine::endResync);
    connect(&m_port, &QSerialPort::readyRead, this, &LinkEngine::onReadyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &LinkEngine::onErrorOccurred);
    connect(&m_socket, &QTcpSocket::readyRead, this, &LinkEngine::onReadyRead);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &LinkEngine::onSocketError);
    connect(&m_socket, &QTcpSocket::disconnected, this, &LinkEngine::notePortLoss);

    m_timerTXRX.start();
}

LinkEngine::~LinkEngine()
{
    m_ignorePortErrors = true;
    if (m_port.isOpen())
        m_port.close();
    m_socket.abort();
}

QIODevice& LinkEngine::device()
{
    if (m_tcp)
        return m_socket;
    return m_port;
}

bool LinkEngine::openPort(const LinkPortSettings& settings, QString* error, OpenFailure* failure)
{
    closePort();

    const PortAddress address = PortAddress::fromSetting(settings.CommPort);
    m_tcp = address.kind == PortAddress::Kind::Tcp || address.kind == PortAddress::Kind::Invalid;
    if (address.kind == PortAddress::Kind::Invalid) {
        m_tcpName = settings.CommPort.trimmed();
        if (error)
            *error = address.error;
        if (failure)
            *failure = OpenFailure::SettingsRefused;
        return false;
    }
    if (m_tcp)
        return openTcp(address.host, address.tcpPort, address.display(), error, failure);

    const QString name = address.serialName;
    const int baud = BaudFromSetting(settings.CommBaud);
    m_parity = ParityFromSetting(settings.CommParity, m_parity);

    m_port.setPortName(name);
    m_port.setBaudRate(baud);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setParity(m_parity);
    m_port.setFlowControl(QSerialPort::NoFlowControl);

    m_ignorePortErrors = true;
    const bool opened = !name.isEmpty() && m_port.open(QIODevice::ReadWrite);
    if (!opened) {
        OpenFailure kind = OpenFailure::NotConfigured;
        const QString message = openErrorMessage(name, baud, &kind);
        if (error)
            *error = message;
        if (failure)
            *failure = kind;
        m_port.clearError();
        m_ignorePortErrors = false;
        return false;
    }
    if (failure)
        *failure = OpenFailure::None;
    // Modem lines do not exist on a pseudo-terminal or on some adapters: failures are expected.
    m_port.setDataTerminalReady(true);
    m_port.setRequestToSend(false);
    m_port.clear(QSerialPort::AllDirections);
    m_port.clearError();
    m_ignorePortErrors = false;
    m_lossPending = false;
    m_discardingLine = false;
    m_receiveBuffer.clear();
    return true;
}

bool LinkEngine::openTcp(const QString& host, quint16 port, const QString& shown, QString* error,
                         OpenFailure* failure)
{
    m_tcpName = shown;
    m_ignorePortErrors = true;
    m_socket.abort();
    m_socket.connectToHost(host, port);
    // Connecting is asynchronous; the window and every timer run meanwhile.
    WaitReplyWithMessages(TcpConnectTimeout, [this] {
        const auto state = m_socket.state();
        return state == QAbstractSocket::ConnectedState || state == QAbstractSocket::UnconnectedState;
    });
    if (m_socket.state() != QAbstractSocket::ConnectedState) {
        OpenFailure kind = OpenFailure::Other;
        QString message;
        switch (m_socket.error()) {
        case QAbstractSocket::ConnectionRefusedError:
            kind = OpenFailure::DeviceNotFound;
            message = tr("The instrument at %1 refused the connection (nothing listens on that port).").arg(shown);
            break;
        case QAbstractSocket::HostNotFoundError:
            kind = OpenFailure::Other;
            message = tr("The host of %1 is not known.").arg(shown);
            break;
        default:
            if (m_socket.state() != QAbstractSocket::UnconnectedState || AppClosing::isSet()) {
                // Switched off or unplugged: nothing answers at all.
                kind = OpenFailure::DeviceNotFound;
                message = tr("The instrument at %1 did not accept a connection within %2 s.")
                              .arg(shown)
                              .arg(TcpConnectTimeout / 1000);
            } else {
                message = tr("The connection to %1 failed: %2").arg(shown, m_socket.errorString());
            }
            break;
        }
        m_socket.abort();
        m_ignorePortErrors = false;
        if (error)
            *error = message;
        if (failure)
            *failure = kind;
        return false;
    }
    // Every line is one small write that waits for its answer: Nagle's delay would hold it.
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket.readAll();
    m_tcpOpen = true;
    m_ignorePortErrors = false;
    m_lossPending = false;
    m_discardingLine = false;
    m_receiveBuffer.clear();
    if (failure)
        *failure = OpenFailure::None;
    return true;
}

void LinkEngine::closePort()
{
    // A query still open on the old port can never be answered on a new one.
    m_timerCommTimeOut.stop();
    m_pendingReplyKind = 0;
    m_resyncing = false;
    m_timerResync.stop();
    m_receiveBuffer.clear();
    m_discardingLine = false;
    if (!isOpen())
        return;
    m_ignorePortErrors = true;
    if (m_tcp) {
        m_tcpOpen = false;
        m_socket.abort();
    } else {
        m_port.close();
        m_port.clearError();
    }
    m_ignorePortErrors = false;
    noteGate();
}

void LinkEngine::noteGate()
{
    const bool open = commandGateOpen();
    const bool closed = m_gateOpen && !open;
    m_gateOpen = open;
    if (closed)
        emit commandGateClosed();
}

bool LinkEngine::isOpen() const
{
    return m_tcp ? m_tcpOpen : m_port.isOpen();
}

QString LinkEngine::portName() const
{
    return m_tcp ? m_tcpName : m_port.portName();
}

int LinkEngine::resyncLineGuard() const
{
    // The platform's serial layer has no read-interval setting; the interval of ten
    // characters at the line's baud is what tells that a late line has really ended.
    if (m_tcp)
        return kTcpLineGuard;
    return std::max(kMinLineGuard, 2 * SerialReadIntervalTimeout(m_port.baudRate()));
}

QString LinkEngine::openErrorMessage(const QString& name, int baud, OpenFailure* failure) const
{
    if (name.isEmpty()) {
        *failure = OpenFailure::NotConfigured;
        return tr("No serial port is configured.");
    }
    switch (m_port.error()) {
    case QSerialPort::DeviceNotFoundError:
        *failure = OpenFailure::DeviceNotFound;
        return tr("The serial port %1 does not exist.").arg(name);
    case QSerialPort::PermissionError:
    case QSerialPort::OpenError:
        *failure = OpenFailure::InUseOrDenied;
        return tr("The serial port %1 is in use by another program or access to it is denied.")
            .arg(name);
    case QSerialPort::UnsupportedOperationError:
        *failure = OpenFailure::SettingsRefused;
        return tr("The serial port %1 does not accept the settings (%2 baud).").arg(name).arg(baud);
    default:
        *failure = OpenFailure::Other;
        return tr("The serial port %1 cannot be opened: %2").arg(name, m_port.errorString());
    }
}

void LinkEngine::setConnectionState(ConnectionState state)
{
    if (state == m_connectionState)
        return;
    m_connectionState = state;
    if (state == ConnectionState::Connected) {
        m_unansweredQueries = 0;
        m_sinceLastAnswer.start();
    }
    if (state == ConnectionState::Closed || state == ConnectionState::Opening
        || state == ConnectionState::Recovering)
        setLinkOk(false);
    emit connectionStateChanged(state);
    noteGate();
}

bool LinkEngine::commandGateOpen() const
{
    return m_connectionState == ConnectionState::Connected && isOpen();
}

bool LinkEngine::admitCommand()
{
    if (commandGateOpen())
        return true;
    emit commandRefused();
    return false;
}

void LinkEngine::setLinkOk(bool ok)
{
    if (m_linkOk == ok)
        return;
    m_linkOk = ok;
    emit linkOkChanged(ok);
}

void LinkEngine::clearReceiveBuffer()
{
    m_receiveBuffer.clear();
}

void LinkEngine::setReplyHandler(ReplyHandler handler)
{
    m_replyHandler = std::move(handler);
}

void LinkEngine::SendDataToCommPort(const QString& command, quint8 kind, int waitMs, int replyTimeoutMs)
{
    if (!isOpen())
        return;
    const bool query = kind != NoReplyExpected;
    if (query && !readyForQuery()) {
        waitUntilReadyForQuery();
        if (!isOpen())
            return;
    }
    QByteArray bytes = command.toLatin1();
    bytes.append('\n');
    if (query) {
        // A new transaction starts a new line, also after an over-long one that never ended.
        m_receiveBuffer.clear();
        m_discardingLine = false;
        m_pendingReplyKind = kind;
        ++m_querySerial;
        ResetTimer(&m_timerCommTimeOut, true, std::max(int(ReplyTimeout), replyTimeoutMs));
        m_replyReceived = false;
    }
    // A set line expects nothing back: a query's reply half-way in keeps its first bytes and its
    // time-out, so a knob turned during a poll never shortens "12.3456" to "2.3456".
    if (!m_timerCommState.isActive())
        m_timerCommState.start();
    ++m_lineSerial;
    if (query)
        m_openQueryLine = m_lineSerial;
    device().write(bytes);
    emit bytesWritten(bytes);
    if (query) {
        // A listener of this query's answer may already have opened the next transaction,
        // which clears m_replyReceived again: this sender's own transaction is over all the same.
        const quint64 serial = m_querySerial;
        WaitReplyWithMessages(waitMs, [this, serial] { return m_replyReceived || m_querySerial != serial; });
    } else
        DelayWithMessages(waitMs);
}

void LinkEngine::waitUntilReadyForQuery()
{
    // A sender whose own wait ended before its answer came must not put a new query over the
    // open one: the late answer would be taken for the new quantity. Bounded, so an instrument
    // that never stops talking cannot hold a sender forever.
    WaitReplyWithMessages(ReplyTimeout + 2 * ResyncQuietGuard,
                          [this] { return readyForQuery() || !isOpen(); });
    endResync();
}

void LinkEngine::startResync()
{
    m_resyncing = true;
    m_receiveBuffer.clear();
    m_discardingLine = false;
    m_resyncClock.start();
    m_noisyPeriodsCounted = 0;
    m_timerResync.start(ResyncQuietGuard);
}

void LinkEngine::endResync()
{
    if (!m_resyncing)
        return;
    m_resyncing = false;
    m_timerResync.stop();
    WakeWaits();
}

void LinkEngine::discardLateInput(const QByteArray& block)
{
    // Only one query was open, so once its late line has ended the line will stay quiet;
    // before that, wait a whole reply time-out of silence.
    m_timerResync.start(block.contains('\n') ? resyncLineGuard() : ResyncQuietGuard);
    emit lateInputDiscarded(block);
    // A line that never falls quiet answers nothing: each reply time-out of it counts as an
    // unanswered query, so an instrument that babbles is given up like a silent one.
    const qint64 periods = m_resyncClock.elapsed() / ReplyTimeout;
    while (m_resyncing && m_noisyPeriodsCounted < periods) {
        ++m_noisyPeriodsCounted;
        noteAnswer(false);
    }
}

void LinkEngine::onReadyRead()
{
    // Bytes of a port closed meanwhile (a socket's last segment) answer nothing.
    if (!isOpen())
        return;
    const QByteArray block = device().readAll();
    if (block.isEmpty())
        return;
    if (m_resyncing) {
        discardLateInput(block);
        return;
    }
    if (m_discardingLine) {
        // The rest of an over-long line: drop everything up to its line feed.
        const int lf = block.indexOf('\n');
        if (lf < 0)
            return;
        m_discardingLine = false;
        handleLine(QByteArray(), false);
        m_receiveBuffer = block.mid(lf + 1);
        if (m_receiveBuffer.isEmpty())
            return;
    } else {
        m_receiveBuffer.append(block);
    }

    // Only the very last byte decides: two lines in one block are taken as one line.
    if (!m_receiveBuffer.endsWith('\n')) {
        if (m_receiveBuffer.size() >= MaxLineLength) {
            m_receiveBuffer.clear();
            m_discardingLine = true;
        }
        return;
    }
    const QByteArray line = m_receiveBuffer;
    handleLine(line, line.size() <= MaxLineLength);
}

void LinkEngine::handleLine(const QByteArray& line, bool contentUsable)
{
    const quint8 kind = m_pendingReplyKind;
    const quint64 serial = m_querySerial;
    m_receiveBuffer.clear();
    // The transaction ends with its line, before anyone hears of it: a listener that asks for
    // the next quantity at once sends it at once, instead of waiting out this query's time-out.
    if (kind != 0) {
        m_timerCommTimeOut.stop();
        m_pendingReplyKind = 0;
    }

    ReplyOutcome outcome;
    // A listener may wait for a reply of its own inside the handler: the outer line's
    // query is restored afterwards.
    const quint64 outerQueryLine = m_answeringQueryLine;
    m_answeringQueryLine = kind != 0 ? m_openQueryLine : 0;
    if (contentUsable && m_replyHandler)
        outcome = m_replyHandler(kind, line);
    m_answeringQueryLine = outerQueryLine;
    // A listener's own query, sent from the handler, waits for its own answer.
    if (outcome.received && serial == m_querySerial)
        m_replyReceived = true;
    // Only a well-formed answer to an open query shows the link as working; garbage and
    // unsolicited lines leave the link-lost indicator running.
    const bool answered = kind != 0 && outcome.valid;

    // A query a listener sent from the handler keeps the link-lost timer running for its own
    // answer; a set command sent there expects none.
    if (serial == m_querySerial && answered)
        m_timerCommState.stop();
    if (kind != 0)
        noteAnswer(answered);
    if (answered)
        setLinkOk(true);
    emit lineReceived(line);
}

void LinkEngine::onErrorOccurred(QSerialPort::SerialPortError error)
{
    if (m_ignorePortErrors || m_tcp || !m_port.isOpen())
        return;
    switch (error) {
    case QSerialPort::ResourceError:
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
        notePortLoss();
        break;
    default:
        break;
    }
}

void LinkEngine::onSocketError(QAbstractSocket::SocketError error)
{
    // A time-out of a socket operation is not a loss; everything else after connecting is
    // (peer closed, reset, network gone), like a pulled adapter.
    if (error == QAbstractSocket::SocketTimeoutError)
        return;
    notePortLoss();
}

void LinkEngine::notePortLoss()
{
    if (m_ignorePortErrors || !isOpen())
        return;
    // Closing inside the port's own notification is unsafe; close from the event loop.
    if (!m_lossPending) {
        m_lossPending = true;
        QMetaObject::invokeMethod(this, &LinkEngine::handlePortLost, Qt::QueuedConnection);
    }
}

void LinkEngine::handlePortLost()
{
    if (!m_lossPending)
        return;
    m_lossPending = false;
    if (!isOpen())
        return;
    closePort();
    m_timerCommState.stop();
    setLinkOk(false);
    setLeds(false, false);
    setConnectionState(ConnectionState::Recovering);
    emit portLost();
}

void LinkEngine::TimerCommTimeOutTimer()
{
    m_timerCommTimeOut.stop();
    m_pendingReplyKind = 0;
    setLeds(false, false);
    // The answer may still be on its way: it must not be taken for the next query's.
    startResync();
    noteAnswer(false);
}

void LinkEngine::noteAnswer(bool answered)
{
    if (answered || !m_sinceLastAnswer.isValid()) {
        m_unansweredQueries = 0;
        m_sinceLastAnswer.start();
        return;
    }
    ++m_unansweredQueries;
    if (m_connectionState == ConnectionState::Connected && m_unansweredQueries >= ContactLostQueries
        && m_sinceLastAnswer.elapsed() >= ContactLostAfter) {
        m_unansweredQueries = 0;
        m_sinceLastAnswer.start();
        emit contactLost();
    }
}

void LinkEngine::TimerCommStateTimer()
{
    setLinkOk(false);
}

void LinkEngine::TimerTXRXTimer()
{
    m_txRxCounter = (m_txRxCounter + 1) % 3;
    if (m_txRxCounter == 0)
        setLeds(m_txLed || isOpen(), m_rxLed || m_linkOk);
    else if (m_txRxCounter == 2)
        setLeds(false, false);
}

void LinkEngine::setLeds(bool tx, bool rx)
{
    if (tx == m_txLed && rx == m_rxLed)
        return;
    m_txLed = tx;
    m_rxLed = rx;
    emit ledsChanged(tx, rx);
}

} // namespace vd
