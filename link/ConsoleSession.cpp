#include "ConsoleSession.h"

#include "InstrumentState.h"
#include "LinkEngine.h"
#include "PowerCommands.h"

#include <QFile>
#include <QSaveFile>

namespace vd {

ConsoleSession::ConsoleSession(LinkEngine* engine, PowerCommands* commands, InstrumentState* state,
                               const QString& historyFile, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_commands(commands)
    , m_historyFile(historyFile)
{
    QFile file(historyFile);
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                m_history.append(QString::fromUtf8(line.trimmed()));
        while (m_history.size() > HistoryLength)
            m_history.removeFirst();
    }
    connect(state, &InstrumentState::consoleReply, this, [this](bool errorQueue, const QString& text) {
        m_answered = true;
        if (errorQueue)
            emit errorQueueRead(text);
        else
            emit replied(text);
    });
}

bool ConsoleSession::isQuery(const QString& line)
{
    return line.contains(QLatin1Char('?'));
}

QString ConsoleSession::notConnectedText()
{
    return tr("Not sent: the instrument is not connected.");
}

QString ConsoleSession::noReplyText()
{
    return tr("No reply within %1 s.").arg(ReplyWait / 1000.0);
}

void ConsoleSession::submit(const QString& typed)
{
    const QString line = typed.trimmed();
    if (line.isEmpty() || m_busy)
        return;
    remember(line);
    const QString refusal = m_refusal ? m_refusal() : QString();
    if (!refusal.isEmpty()) {
        emit refused(refusal);
        return;
    }
    if (!m_engine->admitCommand()) {
        emit refused(notConnectedText());
        return;
    }
    // Only printable ASCII goes to an instrument: a pasted control character could end the
    // line early or start another command.
    for (const QChar c : line) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) {
            emit refused(tr("Not sent: the line holds characters an instrument does not take."));
            return;
        }
    }
    m_busy = true;
    emit sent(line);
    if (isQuery(line)) {
        m_answered = false;
        m_engine->SendDataToCommPort(line, ReplyKind, ReplyWait, ReplyWait);
        if (!m_answered)
            emit replied(noReplyText());
    } else {
        m_engine->SendDataToCommPort(line, LinkEngine::NoReplyExpected, 0);
        const InstrumentFamily& family = m_commands->family();
        if (family.has(FamilyCommand::ReadError) && m_engine->isOpen()) {
            m_answered = false;
            m_engine->SendDataToCommPort(family.line(FamilyCommand::ReadError), ErrorQueueKind, ReplyWait, ReplyWait);
            if (!m_answered)
                emit errorQueueRead(noReplyText());
        }
    }
    m_busy = false;
}

void ConsoleSession::remember(const QString& line)
{
    m_history.removeAll(line);
    m_history.append(line);
    while (m_history.size() > HistoryLength)
        m_history.removeFirst();
    saveHistory();
}

void ConsoleSession::saveHistory() const
{
    if (m_historyFile.isEmpty())
        return;
    QSaveFile file(m_historyFile);
    if (!file.open(QIODevice::WriteOnly))
        return;  // a history that cannot be kept is no reason to refuse the line
    file.write(m_history.join(QLatin1Char('\n')).toUtf8() + '\n');
    file.commit();
}

} // namespace vd
