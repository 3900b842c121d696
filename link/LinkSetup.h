#pragma once
#include "LinkEngine.h"

#include <QObject>
#include <QTimer>
#include <functional>

namespace vd {

class PowerCommands;
class InstrumentState;
class Poller;

struct LinkConfig {
    LinkPortSettings port;
    double CV_MAX = 0.0;
    QString family = QStringLiteral("auto");  // "auto": the identification decides
    int channel = 1;
};

// The connection set-up (InitCommPara): opens the port, identifies the instrument, reads its
// state and starts polling; retries every second while the instrument stays silent.
class LinkSetup : public QObject
{
    Q_OBJECT
public:
    static constexpr int RetryDelay = 1000;
    static constexpr int IdentificationWait = 400;
    static constexpr int QueryWait = 300;
    // Connections a network instrument closes before answering, in a row, before it is told.
    static constexpr int ClosesBeforeTelling = 3;

    LinkSetup(LinkEngine* engine, PowerCommands* commands, InstrumentState* state, Poller* poller,
              QObject* parent = nullptr);

    void setConfigProvider(std::function<LinkConfig()> provider);
    // Arms TimerSetCommPara (the shell: 100 ms at start, 1000 ms after the configuration
    // dialog). An explicit schedule reports the next open failure again.
    void schedule(int ms);
    bool isScheduled() const { return m_timerSetCommPara.isActive(); }
    void setCvMaxChanged(bool changed) { m_cvMaxChanged = changed; }
    bool CvMaxChanged() const { return m_cvMaxChanged; }
    // True after a lost port until a set-up succeeds or the shell schedules one itself.
    bool isRecoveringLostPort() const { return m_recoveringLostPort; }

    void InitCommPara();

signals:
    void setupBegan();
    void portOpened();
    void modelTextChanged();
    void maximaRead();
    void statesRead(quint8 output, quint8 sense);
    void setupCompleted();
    void openFailed(const QString& message);

private:
    void TimerSetCommParaTimer();
    void onPortLost();
    void onContactLost();
    void retryLater();
    void onOpenFailed(OpenFailure failure, const QString& message);

    LinkEngine* m_engine;
    PowerCommands* m_commands;
    InstrumentState* m_state;
    Poller* m_poller;
    std::function<LinkConfig()> m_configProvider;
    QTimer m_timerSetCommPara;
    bool m_cvMaxChanged = false;
    bool m_recoveringLostPort = false;
    bool m_failureReported = false;  // one message per lost-port episode
    bool m_inSetup = false;
    int m_closedBeforeAnswer = 0;
};

} // namespace vd
