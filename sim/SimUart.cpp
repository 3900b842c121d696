#include "SimUart.h"

#include <QMutexLocker>
#include <QTimer>

namespace vd {

namespace {
constexpr int kMaxLineBytes = 64 * 1024; // a line longer than this is cut and handled

int msUntil(qint64 dueUsecs, qint64 nowUsecs)
{
    return int(qMax<qint64>(0, (dueUsecs - nowUsecs + 999) / 1000));
}
} // namespace

SimUart::SimUart(Clock clock, LineHandler lineHandler, Writer writer, QObject* parent)
    : QObject(parent), m_clock(std::move(clock)), m_lineHandler(std::move(lineHandler)), m_writer(std::move(writer))
{
    m_receiveTimer = new QTimer(this);
    m_receiveTimer->setSingleShot(true);
    m_receiveTimer->setTimerType(Qt::PreciseTimer);
    connect(m_receiveTimer, &QTimer::timeout, this, &SimUart::deliverArrived);
    m_sendTimer = new QTimer(this);
    m_sendTimer->setSingleShot(true);
    m_sendTimer->setTimerType(Qt::PreciseTimer);
    connect(m_sendTimer, &QTimer::timeout, this, &SimUart::releaseSent);
    m_quietTimer = new QTimer(this);
    m_quietTimer->setSingleShot(true);
    m_quietTimer->setTimerType(Qt::PreciseTimer);
    connect(m_quietTimer, &QTimer::timeout, this, &SimUart::endQuietBurst);
}

void SimUart::setSettings(const SimLineSettings& settings)
{
    QMutexLocker lock(&m_mutex);
    m_own = settings;
    m_fixed = true;
}

void SimUart::setFollowProgram()
{
    QMutexLocker lock(&m_mutex);
    m_fixed = false;
}

bool SimUart::fixed() const
{
    QMutexLocker lock(&m_mutex);
    return m_fixed;
}

SimLineSettings SimUart::effective() const
{
    QMutexLocker lock(&m_mutex);
    return m_fixed ? m_own : m_program;
}

SimLineSettings SimUart::settings() const
{
    QMutexLocker lock(&m_mutex);
    return m_own;
}

void SimUart::setPaced(bool paced)
{
    m_paced.store(paced);
}

void SimUart::setGarbleSeed(quint64 seed)
{
    QMutexLocker lock(&m_mutex);
    m_receiveGarbler.setSeed(seed);
    m_sendGarbler.setSeed(seed ^ 0x5a5a5a5a5a5a5a5aULL);
}

void SimUart::setTerminal(int fd)
{
    m_terminal.store(fd);
    {
        QMutexLocker lock(&m_mutex);
        m_planted = SimLineSettings();
        m_planted.baud = 0; // nothing planted yet
        m_held = false;
    }
    plantIfChanged();
}

void SimUart::plantIfChanged()
{
    const int fd = m_terminal.load();
    {
        QMutexLocker lock(&m_mutex);
        if (fd < 0 || m_planted == m_own || !plantTerminalLine(fd, m_own))
            return;
        m_planted = m_own;
        m_plantedOdd = plantedParityOdd(m_own);
    }
    refresh();
}

void SimUart::refresh()
{
    const int fd = m_terminal.load();
    SimTerminalLine seen;
    if (!readTerminalLine(fd, &seen))
        return;
    const bool held = terminalHeldExclusively(fd);
    QMutexLocker lock(&m_mutex);
    const SimLineSettings program = interpretTerminalLine(seen, m_plantedOdd);
    const bool opened = held && !m_held;
    m_held = held;
    if (program == m_program && !opened)
        return;
    m_program = program;
    const bool mismatched = m_fixed && m_own != m_program;
    lock.unlock();
    emit programLineChanged(describe(program), mismatched);
}

SimLineSettings SimUart::programSettings() const
{
    QMutexLocker lock(&m_mutex);
    return m_program;
}

bool SimUart::mismatched() const
{
    QMutexLocker lock(&m_mutex);
    return m_fixed && m_own != m_program;
}

void SimUart::receive(const QByteArray& bytes, qint64 nowUsecs)
{
    refresh();
    QByteArray data = bytes;
    SimLineSettings own;
    {
        QMutexLocker lock(&m_mutex);
        own = m_fixed ? m_own : m_program;
        if (own != m_program) {
            data = m_receiveGarbler.garble(bytes, m_program, m_own);
            m_receiveWasGarbled = true;
        } else if (m_receiveWasGarbled) {
            // The firmware drops a line that had framing errors in it.
            m_lineBuffer.clear();
            m_receiveWasGarbled = false;
        }
    }
    const bool paced = m_paced.load();
    double doneUsecs = double(nowUsecs);
    double byteUsecs = 0.0;
    if (paced) {
        m_receiveClock.setByteUsecs(own.byteUsecs());
        byteUsecs = m_receiveClock.byteUsecs();
        doneUsecs = m_receiveClock.receive(int(data.size()), nowUsecs);
    }
    if (m_quietGapMs > 0) {
        m_lineBuffer += data;
        if (m_lineBuffer.size() > kMaxLineBytes)
            m_lineBuffer = m_lineBuffer.right(kMaxLineBytes);
        m_lastByteUsecs = qint64(doneUsecs + byteUsecs * qMax(0, int(data.size()) - 1) + 0.5);
        endQuietBurst();
        return;
    }
    for (int i = 0; i < data.size(); ++i, doneUsecs += byteUsecs) {
        const char c = data.at(i);
        if (c != '\n') {
            m_lineBuffer += c;
            if (m_lineBuffer.size() <= kMaxLineBytes)
                continue;
        }
        m_arriving.append(Arriving{qint64(doneUsecs + 0.5), m_lineBuffer});
        m_lineBuffer.clear();
    }
    deliverArrived();
}

void SimUart::deliverArrived()
{
    const quint64 generation = m_generation;
    while (!m_arriving.isEmpty()) {
        const qint64 now = m_clock();
        if (m_paced.load() && m_arriving.first().dueUsecs > now) {
            m_receiveTimer->start(msUntil(m_arriving.first().dueUsecs, now));
            return;
        }
        const Arriving line = m_arriving.takeFirst();
        m_lineHandler(line.line, line.dueUsecs);
        if (m_generation != generation)
            return; // the handler hung up or restarted
    }
}

void SimUart::endQuietBurst()
{
    if (m_lineBuffer.isEmpty())
        return;
    const qint64 due = m_lastByteUsecs + qint64(m_quietGapMs) * 1000;
    const qint64 now = m_clock();
    if (due > now) {
        m_quietTimer->start(msUntil(due, now));
        return;
    }
    m_arriving.append(Arriving{m_lastByteUsecs, m_lineBuffer});
    m_lineBuffer.clear();
    deliverArrived();
}

void SimUart::send(const QByteArray& bytes)
{
    if (!m_paced.load() && !m_sendClock.hasQueued()) {
        writeOut(bytes);
        return;
    }
    m_sendClock.setByteUsecs(effective().byteUsecs());
    m_sendClock.queue(bytes, m_clock());
    releaseSent();
}

void SimUart::releaseSent()
{
    const qint64 now = m_clock();
    // Pacing switched off meanwhile: what is queued goes at once.
    const QByteArray sent = m_paced.load() ? m_sendClock.takeSent(now) : m_sendClock.takeSent(INT64_MAX / 2);
    if (!sent.isEmpty())
        writeOut(sent);
    if (m_sendClock.hasQueued())
        m_sendTimer->start(msUntil(m_sendClock.nextDoneUsecs(), now));
}

void SimUart::writeOut(const QByteArray& bytes)
{
    refresh();
    QByteArray out = bytes;
    {
        QMutexLocker lock(&m_mutex);
        if (m_fixed && m_own != m_program)
            out = m_sendGarbler.garble(bytes, m_own, m_program);
    }
    if (!out.isEmpty())
        m_writer(out);
}

void SimUart::clearOutgoing()
{
    m_sendClock.clear();
    m_sendTimer->stop();
}

void SimUart::clearAll()
{
    ++m_generation;
    clearOutgoing();
    m_receiveClock.clear();
    m_receiveTimer->stop();
    m_quietTimer->stop();
    m_arriving.clear();
    m_lineBuffer.clear();
    m_receiveWasGarbled = false;
}

} // namespace vd
