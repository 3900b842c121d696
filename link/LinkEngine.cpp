#include "LinkEngine.h"

#include "LinkTiming.h"
#include "PortAddress.h"
#include "ReplyDecoding.h"
#include "Waits.h"

#include <QHostInfo>

#include <algorithm>
#include <memory>

namespace vd {

namespace {
const QByteArray kMarkerQuery = QByteArrayLiteral("*IDN?");
} // namespace

LinkEngine::LinkEngine(QObject* parent)
    : QObject(parent)
    , m_port(this)
    , m_socket(this)
    , m_timerCommTimeOut(this)
    , m_timerCommState(this)
    , m_timerTXRX(this)
    , m_timerResync(this)
    , m_timerQuietEnd(this)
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
    connect(&m_timerResync, &QTimer::timeout, this, &LinkEngine::TimerResyncTimer);
    m_timerQuietEnd.setSingleShot(true);
    m_timerQuietEnd.setInterval(0);
    connect(&m_timerQuietEnd, &QTimer::timeout, this, [this] {
        // The reply is whatever came before the quiet; the rest of the engine reads lines.
        if (!isOpen() || m_receiveBuffer.isEmpty())
            return;
        const QByteArray line = m_receiveBuffer + '\n';
        takeLine(line, line.size() <= MaxLineLength);
    });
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
    // Another VoltDeck process on this instrument would take every other reply: it is named,
    // and the port is tried again as for a missing instrument.
    QString held;
    if (!m_claim.claim(m_tcp ? address.display() : address.serialName, &held)) {
        if (m_tcp)
            m_tcpName = address.display();
        else
            m_port.setPortName(address.serialName);
        if (error)
            *error = held;
        if (failure)
            *failure = OpenFailure::InUseOrDenied;
        return false;
    }
    if (m_tcp) {
        const bool connected = openTcp(address.host, address.tcpPort, address.display(), error, failure);
        if (!connected)
            m_claim.release();
        return connected;
    }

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
        m_claim.release();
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
    m_answeredSinceOpen = false;
    m_discardingLine = false;
    m_receiveBuffer.clear();
    return true;
}

bool LinkEngine::lookUp(const QString& host, const QString& shown, QHostAddress* address, QString* error)
{
    // A literal address needs no lookup; a name is looked up on its own, so a slow name
    // server is reported as such and never eats the instrument's connect time.
    if (address->setAddress(host))
        return true;
    struct Lookup {
        bool done = false;
        QHostInfo info;
    };
    auto lookup = std::make_shared<Lookup>();
    const int id = QHostInfo::lookupHost(host, this, [lookup](const QHostInfo& info) {
        lookup->info = info;
        lookup->done = true;
        WakeWaits();
    });
    WaitReplyWithMessages(TcpLookupTimeout, [lookup] { return lookup->done; });
    if (!lookup->done) {
        QHostInfo::abortHostLookup(id);
        if (error)
            *error = tr("The name of %1 could not be looked up within %2 s.").arg(shown).arg(TcpLookupTimeout / 1000);
        return false;
    }
    const QList<QHostAddress> found = lookup->info.addresses();
    if (lookup->info.error() != QHostInfo::NoError || found.isEmpty()) {
        if (error)
            *error = lookup->info.error() == QHostInfo::HostNotFound
                         ? tr("The host of %1 is not known.").arg(shown)
                         : tr("The name of %1 could not be looked up: %2").arg(shown, lookup->info.errorString());
        return false;
    }
    // Prefer IPv4, as instruments' LAN interfaces mostly speak only that.
    *address = found.first();
    for (const QHostAddress& candidate : found) {
        if (candidate.protocol() == QAbstractSocket::IPv4Protocol) {
            *address = candidate;
            break;
        }
    }
    return true;
}

QString LinkEngine::lossText() const
{
    if (!m_tcp)
        return tr("The serial port %1 went away.").arg(portName());
    if (m_lossError == QAbstractSocket::RemoteHostClosedError || m_lossError == QAbstractSocket::UnknownSocketError)
        return tr("The instrument at %1 closed the connection before answering: another program holds the "
                  "instrument's connection (it serves one program at a time).")
            .arg(portName());
    return tr("The connection to %1 was lost: %2").arg(portName(), m_lossErrorText);
}

bool LinkEngine::openTcp(const QString& host, quint16 port, const QString& shown, QString* error,
                         OpenFailure* failure)
{
    m_tcpName = shown;
    m_ignorePortErrors = true;
    m_socket.abort();
    QHostAddress address;
    if (!lookUp(host, shown, &address, error)) {
        m_ignorePortErrors = false;
        if (failure)
            *failure = OpenFailure::Other;
        return false;
    }
    m_socket.connectToHost(address, port);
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
    m_answeredSinceOpen = false;
    m_lossError = QAbstractSocket::UnknownSocketError;
    m_lossErrorText.clear();
    m_ignorePortErrors = false;
    m_lossPending = false;
    m_discardingLine = false;
    m_receiveBuffer.clear();
    if (failure)
        *failure = OpenFailure::None;
    return true;
}

void LinkEngine::setLineFormat(const QByteArray& terminator, int quietEndMs, int commandGapMs)
{
    m_terminator = terminator;
    m_commandGapMs = qMax(0, commandGapMs);
    m_timerQuietEnd.stop();
    m_timerQuietEnd.setInterval(qMax(0, quietEndMs));
}

void LinkEngine::closePort()
{
    m_timerQuietEnd.stop();
    // A query still open on the old port can never be answered on a new one.
    m_timerCommTimeOut.stop();
    m_pendingReplyKind = 0;
    forgetOwedAnswers();
    m_receiveBuffer.clear();
    m_discardingLine = false;
    m_claim.release();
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
    QByteArray bytes = command.toLatin1();
    // A marker's answer cannot be mistaken for a reading: it may go out while late readings
    // are still owed, and it helps prove them answered or lost.
    const bool marker = query && isMarkerQuery(bytes);
    const auto ready = [this, marker] { return m_pendingReplyKind == 0 && (marker || !m_resyncing); };
    if (query && !ready()) {
        waitUntilReadyForQuery(ready);
        // Not in step within the bound: sending now could pair a late answer with this query.
        if (!isOpen() || !ready())
            return;
    }
    bytes.append(m_terminator);
    // An instrument that frames commands by the quiet between them would read two as one.
    // Another sender (a poll tick, a knob) may write during the wait: then the wait starts over.
    while (m_commandGapMs > 0 && m_sinceWrite.isValid() && m_sinceWrite.elapsed() < m_commandGapMs) {
        ++m_linesAwaitingGap;
        DelayWithMessages(int(m_commandGapMs - m_sinceWrite.elapsed()));
        --m_linesAwaitingGap;
        // A query still needs the line to itself.
        if (!isOpen() || (query && !ready()))
            return;
    }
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
    if (query) {
        m_openQueryLine = m_lineSerial;
        m_owed.push_back({m_lineSerial, kind, marker});
    }
    handToPort(bytes);
    if (query) {
        // A listener of this query's answer may already have opened the next transaction,
        // which clears m_replyReceived again: this sender's own transaction is over all the same.
        const quint64 serial = m_querySerial;
        WaitReplyWithMessages(waitMs, [this, serial] { return m_replyReceived || m_querySerial != serial; });
    } else
        DelayWithMessages(waitMs);
}

void LinkEngine::waitUntilReadyForQuery(const std::function<bool()>& ready)
{
    // A sender whose own wait ended before its answer came must not put a new query over the
    // open one: the late answer would be taken for the new quantity. Bounded, so an instrument
    // that never gets back in step cannot hold a sender forever.
    WaitReplyWithMessages(ReplyTimeout + 2 * ResyncQuietGuard, [this, &ready] { return ready() || !isOpen(); });
}

bool LinkEngine::isMarkerQuery(const QByteArray& command)
{
    return command.trimmed().toUpper() == kMarkerQuery;
}

bool LinkEngine::isMarkerReply(const QByteArray& line) const
{
    // An identification is fields with commas, a maker's name first; a reading is one number.
    const QByteArray text = line.trimmed();
    if (text.isEmpty())
        return false;
    if (!m_identificationLine.isEmpty() && text == m_identificationLine)
        return true;
    return text.contains(',') && !IsNumberCharacter(text.at(0));
}

void LinkEngine::settleThrough(std::deque<OwedAnswer>::iterator last)
{
    // Answers come in order: everything asked before the answered query is answered or lost.
    m_owed.erase(m_owed.begin(), std::next(last));
}

void LinkEngine::updateResync()
{
    const bool pending = m_pendingReplyKind != 0;
    const bool lateReadingOwed = std::any_of(m_owed.begin(), m_owed.end(), [&](const OwedAnswer& owed) {
        return !owed.marker && !(pending && owed.line == m_openQueryLine);
    });
    if (lateReadingOwed == m_resyncing)
        return;
    m_resyncing = lateReadingOwed;
    if (m_resyncing) {
        sendMarker();
    } else {
        m_timerResync.stop();
        WakeWaits();
    }
}

void LinkEngine::sendMarker()
{
    const int owedMarkers = int(std::count_if(m_owed.begin(), m_owed.end(),
                                              [](const OwedAnswer& owed) { return owed.marker; }));
    m_timerResync.start(ResyncQuietGuard);
    if (owedMarkers >= MaxOwedMarkers || !isOpen())
        return;
    QByteArray bytes = kMarkerQuery;
    bytes.append(m_terminator);
    ++m_lineSerial;
    m_owed.push_back({m_lineSerial, 0, true});
    if (!m_timerCommState.isActive())
        m_timerCommState.start();
    handToPort(bytes);
}

// Qt queues written bytes and sends them at the event loop's next pass, however late that is.
// An instrument that frames commands by the quiet between them gets each line handed to the
// system at once, and its quiet counted from then: a line queued, sent late and followed by
// the next on time would reach it as one.
void LinkEngine::handToPort(const QByteArray& bytes)
{
    device().write(bytes);
    if (m_commandGapMs > 0) {
        if (m_tcp)
            m_socket.flush();
        else
            m_port.flush();
    }
    m_sinceWrite.start();
    emit bytesWritten(bytes);
}

void LinkEngine::TimerResyncTimer()
{
    if (!m_resyncing)
        return;
    // A marker unanswered for a reply time-out counts like any unanswered query, so an
    // instrument gone silent (or one that only babbles) loses contact as it would polling.
    noteAnswer(false);
    if (m_resyncing)
        sendMarker();
}

void LinkEngine::forgetOwedAnswers()
{
    // A closed port owes nothing: a new connection's first answers are its own.
    m_owed.clear();
    m_resyncing = false;
    m_timerResync.stop();
}

void LinkEngine::onReadyRead()
{
    // Bytes of a port closed meanwhile (a socket's last segment) answer nothing.
    if (!isOpen())
        return;
    const QByteArray block = device().readAll();
    if (block.isEmpty())
        return;
    if (m_timerQuietEnd.interval() > 0) {
        m_receiveBuffer.append(block);
        if (m_receiveBuffer.size() >= MaxLineLength)
            m_receiveBuffer.clear();  // no reply of such an instrument is that long: noise
        m_timerQuietEnd.start();
        return;
    }
    if (m_discardingLine) {
        // The rest of an over-long line: drop everything up to its line feed.
        const int lf = block.indexOf('\n');
        if (lf < 0)
            return;
        m_discardingLine = false;
        takeLine(QByteArray(), false);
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
    takeLine(line, line.size() <= MaxLineLength);
}

void LinkEngine::takeLine(const QByteArray& line, bool contentUsable)
{
    const bool pending = m_pendingReplyKind != 0;
    const bool markerReply = contentUsable && isMarkerReply(line);
    const auto owedOfShape = std::find_if(m_owed.begin(), m_owed.end(),
                                          [markerReply](const OwedAnswer& owed) { return owed.marker == markerReply; });
    const bool answersOpenQuery = pending && owedOfShape != m_owed.end() && owedOfShape->line == m_openQueryLine;
    // With nothing of its shape owed, a line answers the open query as before (an
    // identification that is not shaped like one, garbage) or nobody (kind 0).
    const bool nothingOwedOfItsShape = owedOfShape == m_owed.end();
    const auto open = std::find_if(m_owed.begin(), m_owed.end(),
                                   [this](const OwedAnswer& owed) { return owed.line == m_openQueryLine; });
    const bool openIsMarker = pending && open != m_owed.end() && open->marker;

    if (answersOpenQuery || (markerReply && openIsMarker) || (nothingOwedOfItsShape && !(markerReply && pending))) {
        if (owedOfShape != m_owed.end())
            settleThrough(owedOfShape);
        else if (pending && open != m_owed.end())
            settleThrough(open);
        const QByteArray text = line.trimmed();
        if (openIsMarker && contentUsable && !text.isEmpty() && !IsNumberCharacter(text.at(0)))
            m_identificationLine = text;
        updateResync();
        handleLine(line, contentUsable);
    } else {
        // An answer to an earlier question: what it answers is settled, the open query (if
        // any) keeps waiting for its own.
        const bool lateReading = owedOfShape != m_owed.end() && !owedOfShape->marker;
        const OwedAnswer answered = lateReading ? *owedOfShape : OwedAnswer{};
        if (owedOfShape != m_owed.end())
            settleThrough(owedOfShape);
        m_receiveBuffer.clear();
        updateResync();
        emit lateInputDiscarded(line);
        if (lateReading && contentUsable)
            deliverLate(answered, line);
    }
    updateResync();
}

void LinkEngine::deliverLate(const OwedAnswer& owed, const QByteArray& line)
{
    // Late is not wrong: the answer is its own query's, so it counts for that quantity (an
    // instrument that always answers late is still read, and still there), but it proves no
    // healthy link.
    ReplyOutcome outcome;
    const quint64 outerQueryLine = m_answeringQueryLine;
    m_answeringQueryLine = owed.line;
    if (m_replyHandler)
        outcome = m_replyHandler(owed.kind, line);
    m_answeringQueryLine = outerQueryLine;
    if (outcome.valid) {
        m_answeredSinceOpen = true;
        noteAnswer(true);
    }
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
    if (answered) {
        m_answeredSinceOpen = true;
        setLinkOk(true);
    }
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
    if (!m_ignorePortErrors && isOpen() && !m_lossPending) {
        m_lossError = error;
        m_lossErrorText = m_socket.errorString();
    }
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
    noteAnswer(false);
    // The answer stays owed: it may still be on its way and must not be taken for the next
    // query's. A reading query's late answer starts the resynchronisation.
    if (isOpen())
        updateResync();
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
