#pragma once
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTcpSocket>
#include <QTimer>
#include <functional>

#include "ReplyOutcome.h"

namespace vd {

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
// check readyForQuery(); a reply is taken as the answer to the latest query, so after a reply
// time-out the engine resynchronises (drops input until the line is quiet) before the next
// query goes out.
class LinkEngine : public QObject
{
    Q_OBJECT
public:
    static constexpr int ReplyTimeout = 400;       // TimerCommTimeOut
    static constexpr int CommStateInterval = 500;  // TimerCommState
    static constexpr int TxRxInterval = 150;       // TimerTXRX
    static constexpr int MaxLineLength = 4096;     // bytes, line feed included
    static constexpr int ResyncQuietGuard = ReplyTimeout;  // silence that proves nothing is late
    // A connected instrument that has answered none of this many queries over this long has
    // gone (switched off, cable out): the link stops claiming a connection.
    static constexpr int ContactLostQueries = 3;
    static constexpr int ContactLostAfter = 3000;
    static constexpr quint8 NoReplyExpected = 255;
    // A network instrument that has not accepted the connection by then is not there.
    static constexpr int TcpConnectTimeout = 3000;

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
    bool isNetworkPort() const { return m_tcp; }
    qint32 baudRate() const { return m_port.baudRate(); }
    QSerialPort::Parity parity() const { return m_parity; }
    // The gap after a late line that shows it has ended: ten characters at the line's baud.
    int resyncLineGuard() const;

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
    bool isResynchronising() const { return m_resyncing; }
    // No transaction open and no late reply possibly on its way: a query may go out.
    bool readyForQuery() const { return m_pendingReplyKind == 0 && !m_resyncing; }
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
    // Input thrown away while resynchronising after a time-out.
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
    QIODevice& device();
    void handlePortLost();
    void handleLine(const QByteArray& line, bool contentUsable);
    void discardLateInput(const QByteArray& block);
    void startResync();
    void endResync();
    void waitUntilReadyForQuery();
    void TimerCommTimeOutTimer();
    void TimerCommStateTimer();
    void TimerTXRXTimer();
    void setLeds(bool tx, bool rx);
    void noteAnswer(bool answered);
    QString openErrorMessage(const QString& name, int baud, OpenFailure* failure) const;

    QSerialPort m_port;
    QTcpSocket m_socket;
    bool m_tcp = false;      // the open (or last opened) port is the socket
    bool m_tcpOpen = false;  // connected, until closePort(): a dropped peer is handled as a loss
    QString m_tcpName;
    QTimer m_timerCommTimeOut;
    QTimer m_timerCommState;
    QTimer m_timerTXRX;
    QTimer m_timerResync;
    ReplyHandler m_replyHandler;
    QByteArray m_receiveBuffer;
    QSerialPort::Parity m_parity = QSerialPort::NoParity;
    ConnectionState m_connectionState = ConnectionState::Closed;
    quint64 m_querySerial = 0;  // sends that expect a reply
    int m_unansweredQueries = 0;
    QElapsedTimer m_sinceLastAnswer;
    QElapsedTimer m_resyncClock;
    qint64 m_noisyPeriodsCounted = 0;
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
};

} // namespace vd
