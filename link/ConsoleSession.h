#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

namespace vd {

class InstrumentState;
class LinkEngine;
class PowerCommands;

// The command console's exchange, without widgets: a typed line goes to the instrument
// through the command gate as it was typed; a query's reply comes back, and after any other
// line the instrument's error queue is read (where its family has one). The lines typed are
// kept in a history file, so they outlast a restart.
class ConsoleSession : public QObject
{
    Q_OBJECT
public:
    static constexpr int ReplyWait = 1500;  // a console query may take the instrument longer than a reading
    static constexpr int HistoryLength = 200;
    static constexpr quint8 ReplyKind = 14;
    static constexpr quint8 ErrorQueueKind = 15;

    ConsoleSession(LinkEngine* engine, PowerCommands* commands, InstrumentState* state, const QString& historyFile,
                   QObject* parent = nullptr);

    // Why a line may not go now ("" when it may): the shell knows when a sequence runs.
    void setRefusal(std::function<QString()> refusal) { m_refusal = std::move(refusal); }

    void submit(const QString& line);
    const QStringList& history() const { return m_history; }
    bool busy() const { return m_busy; }

    static bool isQuery(const QString& line);
    static QString notConnectedText();
    static QString noReplyText();

signals:
    void sent(const QString& line);
    void replied(const QString& text);
    void errorQueueRead(const QString& text);
    void refused(const QString& reason);

private:
    void remember(const QString& line);
    void saveHistory() const;

    LinkEngine* m_engine;
    PowerCommands* m_commands;
    QString m_historyFile;
    QStringList m_history;
    std::function<QString()> m_refusal;
    bool m_busy = false;
    bool m_answered = false;
};

} // namespace vd
