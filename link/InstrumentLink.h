#pragma once

#include "InstrumentState.h"
#include "LinkEngine.h"
#include "LinkSetPointPath.h"
#include "LinkSetup.h"
#include "Poller.h"
#include "PowerCommands.h"

#include <QObject>
#include <QTimer>

namespace vd {

// The link's parts wired as the main window wires them, without widgets: the engine, the
// instrument's state, its commands, the poller, the program's own connection set-up and a
// set-point path through the command gate. For programs that have no window (the scheme
// runner) and must give up on an instrument that does not answer.
class InstrumentLink : public QObject
{
    Q_OBJECT
public:
    enum class Failure { PortNotOpened, Silent };
    static constexpr int DefaultSilenceLimitMs = 5000;

    explicit InstrumentLink(QObject* parent = nullptr);
    ~InstrumentLink() override;

    // Runs the connection set-up at once. connected() comes when it has finished (identified,
    // state and maxima read, polling); failed() when the port cannot be opened, or when the
    // set-up has not finished within silenceLimitMs (the set-up keeps retrying until the link
    // is deleted). config.CV_MAX and ccMax are the maxima until the instrument tells its own.
    void connectTo(const LinkConfig& config, double ccMax, int silenceLimitMs = DefaultSilenceLimitMs);
    bool isConnected() const { return m_connected; }

    LinkEngine* engine() { return &m_engine; }
    InstrumentState* state() { return &m_state; }
    PowerCommands* commands() { return &m_commands; }
    Poller* poller() { return &m_poller; }
    LinkSetup* setup() { return &m_setup; }
    LinkSetPointPath* setPoints() { return &m_setPoints; }
    QString portName() const { return m_portName; }

    double cvMax() const { return m_cvMax; }
    double ccMax() const { return m_ccMax; }

    static QString silentText(const QString& port, int silenceLimitMs);

signals:
    void connected();
    void failed(vd::InstrumentLink::Failure failure, const QString& message);

private:
    void fail(Failure failure, const QString& message);

    LinkEngine m_engine;
    InstrumentState m_state;
    PowerCommands m_commands;
    Poller m_poller;
    LinkSetup m_setup;
    LinkSetPointPath m_setPoints;
    QTimer m_silence;
    LinkConfig m_config;
    QString m_portName;
    double m_cvMax = 0.0;
    double m_ccMax = 0.0;
    bool m_connected = false;
    bool m_failed = false;
};

} // namespace vd
