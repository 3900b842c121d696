#pragma once
#include "InstrumentClaim.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <deque>
#include <functional>

#include "ReplyOutcome.h"

namespace vd {

// A query whose answer has not come yet: its line serial, its reply kind and whether it is a
// marker.
struct OwedAnswer {
    quint64 line = 0;
    quint8 kind = 0;
    bool marker = false;
};

struct LinkPortSettings {
    QString CommPort;  // as stored; the port-name rule is applied when opening; or tcp://HOST:PORT
    int CommBaud = 9600;
    int CommParity = 0;
};

// Where the link stands. Only the connection set-up and the engine's own port-loss handling
// move it; everything the operator may command follows from it (commandGateOpen()).
enum class ConnectionState {
    Closed,       // no port (start, failed open)
    Opening,      // the set-up is (re)opening the port
    Identifying,  // port open, the instrument has not yet answered the whole set-up
    Connected,    // identified, state read, polling
    Recovering,   // the port went away; the set-up retries quietly
};

// Why a port could not be opened; a vanished device is retried quietly, anything else is
// reported once per episode.
enum class OpenFailure { None, NotConfigured, DeviceNotFound, InUseOrDenied, SettingsRefused, Other };

// The one path to the instrument: owns the port (a serial port, or a raw SCPI socket to an
// instrument on the network: the same lines either way), the connection state, the pending
// reply kind, the receive buffer and the link timers. One outstanding query at a time: senders
// check readyForQuery().
//
// The instrument answers its queries in order, and may lose an answer; it never answers out of
// order. So the engine keeps the queries whose answers are still owed, oldest first, and gives
// each line to the oldest owed query of its shape: a reading-shaped line answers the oldest
// owed reading query, an identification-shaped line (the marker) the oldest owed
// identification. After a reply time-out the timed-out query stays owed and the engine sends
// the marker ("*IDN?"): once a marker's answer or the late answer itself has come, no earlier
// answer can still be on its way, and the next query goes out. However late an answer is, it
// is never taken for another question (it still counts for its own); a lost answer is proved
// lost by the marker's answer.
class LinkEngine : public QObject
{
    Q_OBJECT
public:
    static constexpr int ReplyTimeout = 400;       // TimerCommTimeOut
    static constexpr int CommStateInterval = 500;  // TimerCommState
    static constexpr int TxRxInterval = 150;       // TimerTXRX
    static constexpr int MaxLineLength = 4096;     // bytes, line feed included
    // How long a marker may take before another is sent; a marker's answer usually ends the
    // resynchronisation within a round trip.
    static constexpr int ResyncQuietGuard = ReplyTimeout;
    // Markers owed at once at most: a silent instrument is not sent more (contact loss ends it).
    static constexpr int MaxOwedMarkers = 8;
    // A connected instrument that has answered none of this many queries over this long has
    // gone (switched off, cable out): the link stops claiming a connection.
    static constexpr int ContactLostQueries = 3;
    static constexpr int ContactLostAfter = 3000;
    static constexpr quint8 NoReplyExpected = 255;
    // A network instrument that has not accepted the connection by then is not there.
    static constexpr int TcpConnectTimeout = 3000;
    // Looking the host's name up comes first and has its own bound.
    static constexpr int TcpLookupTimeout = 10000;

    using ReplyHandler = std::function<ReplyOutcome(quint8 kind, const QByteArray& line)>;

    explicit LinkEngine(QObject* parent = nullptr);
    ~LinkEngine() override;

    // Applies the settings (port-name, baud and parity rules) and opens the port. On failure
    // *error holds a message in the current language naming the port, *failure its kind.
    // A network address is connected to with a message-pumping wait of at most
    // TcpConnectTimeout: the window keeps running; baud and parity do not apply to it.
    bool openPort(const LinkPortSettings& settings, QString* error, OpenFailure* failure = nullptr);
    void closePort();
    bool isOpen() const;
    QString portName() const;  // the device, or tcp://HOST:PORT
    // How lines end: the terminator sent after each line, and for instruments whose replies
    // carry none, the quiet that ends a reply (0: replies end with a line feed, as always).
    void setLineFormat(const QByteArray& terminator, int quietEndMs, int commandGapMs = 0);
    bool isNetworkPort() const { return m_tcp; }
    // Whether the instrument has answered a query since the port was opened.
    bool answeredSinceOpen() const { return m_answeredSinceOpen; }
    // Why the port was lost, in the current language (the socket's own reason over the network).
    QString lossText() const;
    qint32 baudRate() const { return m_port.baudRate(); }
    QSerialPort::Parity parity() const { return m_parity; }

    ConnectionState connectionState() const { return m_connectionState; }
    void setConnectionState(ConnectionState state);

    // The command gate: whether an operator's or a sequence's command may go to the
    // instrument now. admitCommand() also tells the operator (commandRefused) when not.
    bool commandGateOpen() const;
    bool admitCommand();

    // replyTimeoutMs: how long the query's transaction stays open for its answer (never less
    // than ReplyTimeout); an instrument busy with a slow operation answers late but validly.
    void SendDataToCommPort(const QString& command, quint8 kind, int waitMs,
                            int replyTimeoutMs = ReplyTimeout);

    quint8 PendingReplyKind() const { return m_pendingReplyKind; }
    // A late answer to a reading query may still be on its way.
    bool isResynchronising() const { return m_resyncing; }
    // No transaction open and no late reply possibly on its way: a query may go out.
    // Also false while a line waits out the command gap: a poll sent meanwhile would make it
    // wait again, and again.
    bool readyForQuery() const { return m_pendingReplyKind == 0 && !m_resyncing && m_linesAwaitingGap == 0; }
    // Queries whose answers are owed (timed out, not yet answered nor proved lost).
    int owedAnswers() const { return int(m_owed.size()); }
    // The identification's query: its answer cannot be taken for a reading, so it serves as
    // the marker that proves the line in step again.
    static bool isMarkerQuery(const QByteArray& command);
    bool ReplyReceived() const { return m_replyReceived; }
    // Every line written to the instrument, query or set line, takes the next serial number
    // (from 1); lastLineSerial() is the latest one. While a reply line is being handled,
    // answeredQueryLine() is the serial of the query it answers, and 0 at any other time. The
    // instrument works through its lines in order, so a reading whose query has a higher serial
    // than a set line was taken after that set line.
    quint64 lastLineSerial() const { return m_lineSerial; }
    quint64 answeredQueryLine() const { return m_answeringQueryLine; }
    bool LinkOk() const { return m_linkOk; }
    void setLinkOk(bool ok);
    QByteArray ReceiveBuffer() const { return m_receiveBuffer; }
    void clearReceiveBuffer();

    // Called for every complete line that answers a pending query (and for lines arriving
    // with nothing pending, kind 0).
    void setReplyHandler(ReplyHandler handler);

    bool txLed() const { return m_txLed; }
    bool rxLed() const { return m_rxLed; }
    bool isReplyTimeoutRunning() const { return m_timerCommTimeOut.isActive(); }
    bool isCommStateRunning() const { return m_timerCommState.isActive(); }

signals:
    void connectionStateChanged(vd::ConnectionState state);
    // The command gate has just closed (the link left Connected or its port closed): every
    // sequence under way ends here, with nothing more sent.
    void commandGateClosed();
    void linkOkChanged(bool ok);
    void commandRefused();
    void ledsChanged(bool tx, bool rx);
    // The open port became unusable (pty closed, adapter pulled); the port is closed already.
    void portLost();
    void bytesWritten(const QByteArray& data);
    // A complete line arrived (after the reply handler and the end of the transaction).
    void lineReceived(const QByteArray& line);
    // A line that answers an earlier question than the one open (a late answer, a marker's
    // answer): it ends no transaction. A late answer to a reading query still goes to the
    // reply handler as the answer to its own query (answeredQueryLine() tells which), so an
    // instrument that always answers late is still read; it never sets LinkOk.
    void lateInputDiscarded(const QByteArray& bytes);
    // Connected, but the instrument has stopped answering (see ContactLostQueries).
    void contactLost();

private:
    // Emits commandGateClosed() when the gate was open and no longer is.
    void noteGate();
    bool m_gateOpen = false;
    void onReadyRead();
    void onErrorOccurred(QSerialPort::SerialPortError error);
    void onSocketError(QAbstractSocket::SocketError error);
    void notePortLoss();
    bool openTcp(const QString& host, quint16 port, const QString& shown, QString* error,
                 OpenFailure* failure);
    bool lookUp(const QString& host, const QString& shown, QHostAddress* address, QString* error);
    QIODevice& device();
    void handToPort(const QByteArray& bytes);
    void handlePortLost();
    void takeLine(const QByteArray& line, bool contentUsable);
    void deliverLate(const OwedAnswer& owed, const QByteArray& line);
    void handleLine(const QByteArray& line, bool contentUsable);
    bool isMarkerReply(const QByteArray& line) const;
    void settleThrough(std::deque<OwedAnswer>::iterator last);
    void updateResync();
    void sendMarker();
    void TimerResyncTimer();
    void forgetOwedAnswers();
    void waitUntilReadyForQuery(const std::function<bool()>& ready);
    void TimerCommTimeOutTimer();
    void TimerCommStateTimer();
    void TimerTXRXTimer();
    void setLeds(bool tx, bool rx);
    void noteAnswer(bool answered);
    QString openErrorMessage(const QString& name, int baud, OpenFailure* failure) const;

    QSerialPort m_port;
    QTcpSocket m_socket;
    bool m_tcp = false;      // the open (or last opened) port is the socket
    InstrumentClaim m_claim;
    bool m_tcpOpen = false;  // connected, until closePort(): a dropped peer is handled as a loss
    QString m_tcpName;
    QTimer m_timerCommTimeOut;
    QTimer m_timerCommState;
    QTimer m_timerTXRX;
    QTimer m_timerResync;
    QTimer m_timerQuietEnd;       // a reply without a terminator ends when the line falls quiet
    QByteArray m_terminator = "\n";
    int m_commandGapMs = 0;        // the least time between two lines, for instruments that need it
    int m_linesAwaitingGap = 0;
    QElapsedTimer m_sinceWrite;
    ReplyHandler m_replyHandler;
    QByteArray m_receiveBuffer;
    QSerialPort::Parity m_parity = QSerialPort::NoParity;
    ConnectionState m_connectionState = ConnectionState::Closed;
    quint64 m_querySerial = 0;  // sends that expect a reply
    int m_unansweredQueries = 0;
    QElapsedTimer m_sinceLastAnswer;
    std::deque<OwedAnswer> m_owed;  // oldest first
    QByteArray m_identificationLine;  // the instrument's last identification answer
    quint64 m_lineSerial = 0;
    quint64 m_openQueryLine = 0;       // line serial of the latest query
    quint64 m_answeringQueryLine = 0;  // set only while its reply is handled
    int m_txRxCounter = 0;
    quint8 m_pendingReplyKind = 0;
    bool m_replyReceived = false;
    bool m_linkOk = false;
    bool m_txLed = false;
    bool m_rxLed = false;
    bool m_discardingLine = false;
    bool m_resyncing = false;
    bool m_ignorePortErrors = false;
    bool m_lossPending = false;
    bool m_answeredSinceOpen = false;
    QAbstractSocket::SocketError m_lossError = QAbstractSocket::UnknownSocketError;
    QString m_lossErrorText;
};

} // namespace vd
