#pragma once
#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTimer>
#include <functional>

namespace vd {

struct LinkPortSettings {
    QString CommPort;  // as stored; the port-name rule is applied when opening
    int CommBaud = 9600;
    int CommParity = 0;
};

// The one path to the instrument: owns the serial port, the pending reply kind, the receive
// buffer and the link timers. One outstanding query at a time is the senders' duty (they
// check PendingReplyKind()); a reply is taken as the answer to the latest query.
class LinkEngine : public QObject
{
    Q_OBJECT
public:
    static constexpr int ReplyTimeout = 400;       // TimerCommTimeOut
    static constexpr int CommStateInterval = 500;  // TimerCommState
    static constexpr int TxRxInterval = 150;       // TimerTXRX
    static constexpr int MaxLineLength = 4096;     // bytes, line feed included
    static constexpr quint8 NoReplyExpected = 255;

    using ReplyHandler = std::function<bool(quint8 kind, const QByteArray& line)>;

    explicit LinkEngine(QObject* parent = nullptr);
    ~LinkEngine() override;

    // Applies the settings (port-name, baud and parity rules) and opens the port. On failure
    // *error holds a message in the current language naming the port.
    bool openPort(const LinkPortSettings& settings, QString* error);
    void closePort();
    bool isOpen() const;
    QString portName() const;
    qint32 baudRate() const { return m_port.baudRate(); }
    QSerialPort::Parity parity() const { return m_parity; }
    int readIntervalTimeout() const { return m_readIntervalTimeout; }

    void SendDataToCommPort(const QString& command, quint8 kind, int waitMs);

    quint8 PendingReplyKind() const { return m_pendingReplyKind; }
    bool ReplyReceived() const { return m_replyReceived; }
    bool LinkOk() const { return m_linkOk; }
    void setLinkOk(bool ok);
    QByteArray ReceiveBuffer() const { return m_receiveBuffer; }
    void clearReceiveBuffer();

    // Called for every complete line with the kind pending when it arrived; returns whether
    // the reply counts as received (ends a sender's wait).
    void setReplyHandler(ReplyHandler handler);

    bool txLed() const { return m_txLed; }
    bool rxLed() const { return m_rxLed; }
    bool isReplyTimeoutRunning() const { return m_timerCommTimeOut.isActive(); }
    bool isCommStateRunning() const { return m_timerCommState.isActive(); }

signals:
    void linkOkChanged(bool ok);
    void ledsChanged(bool tx, bool rx);
    // The open port became unusable (pty closed, adapter pulled); the port is closed already.
    void portLost();
    void bytesWritten(const QByteArray& data);
    // A complete line arrived (after the reply handler and the end of the transaction).
    void lineReceived(const QByteArray& line);

private:
    void onReadyRead();
    void onErrorOccurred(QSerialPort::SerialPortError error);
    void handlePortLost();
    void handleLine(const QByteArray& line, bool contentUsable);
    void TimerCommTimeOutTimer();
    void TimerCommStateTimer();
    void TimerTXRXTimer();
    void setLeds(bool tx, bool rx);
    QString openErrorMessage(const QString& name, int baud) const;

    QSerialPort m_port;
    QTimer m_timerCommTimeOut;
    QTimer m_timerCommState;
    QTimer m_timerTXRX;
    ReplyHandler m_replyHandler;
    QByteArray m_receiveBuffer;
    QSerialPort::Parity m_parity = QSerialPort::NoParity;
    int m_readIntervalTimeout = 0;
    quint64 m_querySerial = 0;  // sends that expect a reply
    int m_txRxCounter = 0;
    quint8 m_pendingReplyKind = 0;
    bool m_replyReceived = false;
    bool m_linkOk = false;
    bool m_txLed = false;
    bool m_rxLed = false;
    bool m_discardingLine = false;
    bool m_ignorePortErrors = false;
    bool m_lossPending = false;
};

} // namespace vd
