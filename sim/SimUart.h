#pragma once

#include "SimLineClock.h"
#include "SimLineGarbler.h"
#include "SimLineSettings.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>

#include <atomic>
#include <functional>

class QTimer;

namespace vd {

// The instrument's serial port: its own line settings against those the program applied
// to the pseudo-terminal, and the time bytes take on the line.
//
// Settings differ: what either side receives is garbled (SimLineGarbler). Paced: a command
// is taken when its last byte would have arrived at the instrument's baud rate, and reply
// bytes leave one byte time after another, so a reply reaches the program in pieces.
// Unpaced: bytes pass at once, as through a pseudo-terminal.
//
// The setters and getters are safe from any thread; receive(), send() and the clearing
// belong to the thread the object lives in.
class SimUart : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<qint64()>;                          // steady microseconds
    using LineHandler = std::function<void(const QByteArray& line, qint64 usecs)>;
    using Writer = std::function<void(const QByteArray& bytes)>;

    SimUart(Clock clock, LineHandler lineHandler, Writer writer, QObject* parent = nullptr);

    // Fixed settings are compared with the program's; unfixed (the default), the port takes
    // whatever the program uses, so nothing is ever garbled and pacing uses the program's rate.
    void setSettings(const SimLineSettings& settings); // fixes them
    void setFollowProgram();
    bool fixed() const;
    SimLineSettings settings() const;  // ours as set (9600 8N1 until set)
    SimLineSettings effective() const; // the ones in force: ours when fixed, else the program's
    void setPaced(bool paced);
    bool paced() const { return m_paced.load(); }
    void setGarbleSeed(quint64 seed);
    // For makes whose commands carry no terminator: above 0, what arrived is handed over as
    // one command line once the line has been quiet this long; 0 (the default) ends lines at
    // line feeds.
    void setQuietGapMs(int ms) { m_quietGapMs = qMax(0, ms); }
    int quietGapMs() const { return m_quietGapMs; }

    // The program's side: the terminal's settings as last read (reads happen on every
    // received block, every reply byte sent, and every refresh()). setTerminal() puts our
    // settings on the terminal as its default (plantTerminalLine); plantIfChanged() does so
    // again after our settings changed, and must only be called while no program has the
    // port open, since the planted parity flag is what the program's choice is read against.
    void setTerminal(int fd);
    void plantIfChanged();
    void refresh();
    SimLineSettings programSettings() const;
    bool mismatched() const;

    // Bytes the program wrote, read at nowUsecs; complete lines go to the line handler
    // (without their line feed), in order, when they have arrived.
    void receive(const QByteArray& bytes, qint64 nowUsecs);
    // Reply bytes to put on the line; they reach the writer when they have left.
    void send(const QByteArray& bytes);

    void clearOutgoing();  // bytes not yet sent are lost
    void clearAll();       // and the partial line and lines still arriving

signals:
    // A read found other settings on the terminal ("19200 8N1"), or a program that opened it
    // in exclusive mode, even one that keeps the terminal's default; once for each, so a
    // program opening at new settings is told once. Mismatched when they differ from our
    // fixed ones.
    void programLineChanged(const QString& description, bool mismatched);

private:
    struct Arriving {
        qint64 dueUsecs = 0;
        QByteArray line;
    };

    void deliverArrived();
    void endQuietBurst();
    void releaseSent();
    void writeOut(const QByteArray& bytes);

    Clock m_clock;
    LineHandler m_lineHandler;
    Writer m_writer;

    mutable QMutex m_mutex; // m_own, m_program, m_garble seeds
    SimLineSettings m_own;
    bool m_fixed = false;
    SimLineSettings m_program;
    SimLineSettings m_planted; // last put on the terminal; its parity flag reads the program's
    bool m_plantedOdd = false;
    bool m_held = false; // a program had the terminal open in exclusive mode at the last read
    std::atomic<bool> m_paced{false};
    std::atomic<int> m_terminal{-1};

    SimLineGarbler m_receiveGarbler;
    SimLineGarbler m_sendGarbler;
    bool m_receiveWasGarbled = false;
    QByteArray m_lineBuffer;
    QList<Arriving> m_arriving;
    SimLineClock m_receiveClock;
    SimLineClock m_sendClock;
    QTimer* m_receiveTimer = nullptr;
    QTimer* m_sendTimer = nullptr;
    QTimer* m_quietTimer = nullptr;
    int m_quietGapMs = 0;
    qint64 m_lastByteUsecs = 0; // when the burst's last byte arrived
    quint64 m_generation = 0; // counts clearAll(), so a handler that clears stops delivery
};

} // namespace vd
