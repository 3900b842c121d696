#pragma once

#include "SimFault.h"
#include "SimInstrument.h"
#include "SimPty.h"
#include "SimReplyScheduler.h"
#include "SimTcpCarrier.h"
#include "SimUart.h"

#include <QHostAddress>

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

class QTimer;

namespace vd {

// The instrument behind a pseudo-terminal: the program opens devicePath() (or the link made
// by makeLink()) with QSerialPort exactly like a USB serial adapter.
//
// Or, after serveOverTcp(), behind its LAN port: devicePath() is then "tcp://HOST:PORT", one
// client at a time. The instrument, its faults and the reply timing are the same; only the
// byte carrier differs, so line settings and pacing mean nothing there and are ignored, and
// hangUp()/restart() drop the connection and stop listening / listen again on the same port.
//
// Threads: the object works in the thread it lives in. It may be moved to a QThread before
// start(); start(), stop(), hangUp(), restart() and discardUnreadReplies() called from
// another thread are carried out in the object's thread (blocking until done), so that
// thread must be running its event loop. The fault switches, the reply delay, the line
// settings, pacing, the log, listMemory() and withInstrument() are safe from any thread; instrument() is for the object's own thread
// (or before start()). Delete the object in its thread, or after that thread has finished.
//
// Like a real adapter, replies to a closed port are lost: a client that opens the port in
// exclusive mode (QSerialPort does) is followed, and what it left unread when closing is
// dropped, so a reopened port never starts with stale replies. Clients that do not use
// exclusive mode (terminal programs) simply get every reply.
class PtySimulator : public QObject
{
    Q_OBJECT

public:
    struct LoggedLine {
        qint64 usecs = 0;  // steady clock, microseconds since the first start()
        QByteArray line;   // without the line feed; a carriage return sent by the program stays
    };

    explicit PtySimulator(const QString& model = QStringLiteral("K3562"), bool standardProfile = false,
                          QObject* parent = nullptr);
    ~PtySimulator() override;

    // Before start(): the make to play (see SimInstrument::setFamily). Makes whose commands
    // carry no terminator get theirs ended by a quiet line (QuietGapMs).
    static constexpr int QuietGapMs = 20;
    bool setFamily(const QString& family, const QString& model = QString());
    QString family() const;

    // Before start(): serve on a TCP port instead of a pseudo-terminal (port 0: a free one).
    void serveOverTcp(const QHostAddress& host = QHostAddress(QHostAddress::LocalHost), quint16 port = 0);
    bool servesTcp() const { return m_tcp; }
    // Over TCP: a second client waits for the first to leave instead of being refused.
    void setLaterClientsWait(bool wait);
    quint16 tcpPort() const;

    bool start(QString* error = nullptr); // opens the pseudo-terminal; no-op when running
    void stop();                          // closes it and removes the link
    bool isRunning() const;
    QString devicePath() const;           // slave path, e.g. /dev/pts/7, or tcp://HOST:PORT

    // Symlink linkPath -> devicePath(), replacing whatever is there; kept up to date by
    // restart() and removed by hangUp(), stop() and the destructor.
    bool makeLink(const QString& linkPath);
    QString linkPath() const;

    void setFault(SimFault fault, bool on);
    bool faultOn(SimFault fault) const;
    void clearFaults();
    void setFaultSeed(quint64 seed);
    void setReplyDelayMs(int ms); // added to every reply (SlowReplies adds its own delay)
    // Every `every`th answer to queries starting with `query` delayMs late (never when < 0).
    void setLateAnswers(const QByteArray& query, int every, int delayMs);
    int replyDelayMs() const;
    void setGarbageMode(SimGarbageMode mode);
    SimGarbageMode garbageMode() const;

    // The instrument's own line settings. Once set (psu-sim always sets them, 9600 8N1 by
    // default), a program at other settings on the terminal gets and sends garbage (see
    // SimUart). Until then, and after followProgramLine(), the instrument works at whatever
    // the program applies. setBaud() and setParity() fix the settings too.
    void setLineSettings(const SimLineSettings& settings);
    void followProgramLine();
    bool lineFixed() const;
    SimLineSettings lineSettings() const; // ours (9600 8N1 until set)
    void setBaud(int baud);
    void setParity(SimParity parity);
    // What the program last applied to the terminal, and whether it differs from ours.
    SimLineSettings programLineSettings() const;
    bool lineMismatched() const;
    // Paced: commands and replies take their time on the line at our baud rate (off by
    // default here; psu-sim turns it on).
    void setPaced(bool paced);
    bool paced() const;

    // The adapter is pulled: both ends close, the device node and the link disappear,
    // and the program's port reports an error.
    void hangUp();
    // The adapter comes back: a new pseudo-terminal (a new devicePath()) and the link re-pointed.
    bool restart(QString* error = nullptr);

    // True while a client in exclusive mode (QSerialPort) has the port open, as last seen
    // (the simulator looks every 20 ms and whenever a line comes in).
    bool clientOpen() const { return m_clientOpen.load(); }

    // Drops replies not yet read by the program and those still waiting to be sent.
    void discardUnreadReplies();

    QList<LoggedLine> receivedLines() const;
    QList<QByteArray> receivedLineTexts() const;
    void clearLog();
    qint64 nowUsecs() const; // the log's clock

    SimInstrument& instrument() { return m_instrument; }
    // A copy of the list memory as it stands (a finished repartition included); any thread.
    SimListMemory listMemory();
    // Runs fn with the instrument while no line is being handled; safe from any thread.
    void withInstrument(const std::function<void(SimInstrument&)>& fn);

signals:
    void lineReceived(const QByteArray& line, qint64 usecs);
    void bytesSent(const QByteArray& bytes, qint64 usecs); // each block written to the line
    void hungUp();
    void restarted(const QString& devicePath);
    // A program opened the port, or put other line settings on the terminal (see SimUart).
    void programLineChanged(const QString& description, bool mismatched);
    // Over TCP: a program connected (peer "HOST:PORT") or left (empty peer); a second one was
    // turned away.
    void networkClientChanged(bool connected, const QString& peer);
    void networkClientRefused(const QString& peer);

private:
    bool inOwnThread() const;
    bool callInOwnThread(const std::function<void()>& call);
    bool openPty(QString* error);
    void closePty();
    void handleReceivedLine(const QByteArray& line, qint64 usecs);
    void afterLineSettingsChanged();
    void writeBytes(const QByteArray& bytes);
    void dropPendingReplies();
    void watchClient();
    void removeLinkFile();
    void onNetworkClientChanged(bool connected, const QString& peer);

    SimInstrument m_instrument;
    mutable QMutex m_instrumentMutex;

    SimPty* m_pty = nullptr;
    SimTcpCarrier* m_net = nullptr;
    bool m_tcp = false;
    SimUart* m_uart = nullptr;
    SimReplyScheduler* m_replies = nullptr;

    QString m_linkPath;
    mutable QMutex m_stateMutex; // m_linkPath, m_log

    QTimer* m_clientWatch = nullptr;
    bool m_clientSeen = false; // a client in exclusive mode has had the port open
    std::atomic<bool> m_clientOpen{false};

    QElapsedTimer m_clock;
    bool m_clockStarted = false;
    QList<LoggedLine> m_log;
};

} // namespace vd
