#include "InstrumentLink.h"

#include "LinkTiming.h"
#include "PortAddress.h"

#include <QDir>

namespace vd {

InstrumentLink::InstrumentLink(QObject* parent)
    : QObject(parent)
    , m_commands(&m_engine)
    , m_poller(&m_engine, &m_commands, &m_state)
    , m_setup(&m_engine, &m_commands, &m_state, &m_poller)
    , m_setPoints(&m_commands, 0.0)
{
    m_silence.setSingleShot(true);
    // A coarse timer may give up a twentieth early: the limit is a promise to the operator.
    m_silence.setTimerType(Qt::PreciseTimer);
    m_engine.setReplyHandler([this](quint8 kind, const QByteArray& line) { return m_state.handleReply(kind, line); });
    m_setup.setConfigProvider([this] { return m_config; });
    connect(&m_state, &InstrumentState::cvMaxReceived, this, [this](double volts) {
        m_cvMax = volts;
        m_setPoints.setVoltageMaximum(volts);
    });
    connect(&m_state, &InstrumentState::ccMaxReceived, this, [this](double amperes) { m_ccMax = amperes; });
    connect(&m_setup, &LinkSetup::setupCompleted, this, [this] {
        if (m_connected || m_failed)
            return;
        m_silence.stop();
        m_connected = true;
        emit connected();
    });
    // After the first connection a lost port is the set-up's to recover, and the sequences
    // under way stop on the closed command gate.
    connect(&m_setup, &LinkSetup::openFailed, this, [this](const QString& message) {
        if (!m_connected)
            fail(Failure::PortNotOpened, message);
    });
    connect(&m_silence, &QTimer::timeout, this, [this] {
        if (!m_connected)
            fail(Failure::Silent, silentText(m_portName, m_silence.interval()));
    });
}

InstrumentLink::~InstrumentLink()
{
    m_poller.stop();
    m_engine.closePort();
}

void InstrumentLink::connectTo(const LinkConfig& config, double ccMax, int silenceLimitMs)
{
    m_config = config;
    m_portName = PortNameFromSetting(config.port.CommPort);
    m_cvMax = config.CV_MAX;
    m_ccMax = ccMax;
    m_setPoints.setVoltageMaximum(m_cvMax);
    m_connected = false;
    m_failed = false;
    m_silence.start(silenceLimitMs);
    m_setup.schedule(1);
}

void InstrumentLink::fail(Failure failure, const QString& message)
{
    if (m_failed)
        return;
    m_failed = true;
    m_silence.stop();
    emit failed(failure, message);
}

QString InstrumentLink::silentText(const QString& port, int silenceLimitMs)
{
    if (PortAddress::looksLikeTcp(port))
        return tr("The instrument at %1 did not answer within %2 s: check that it is switched on and that "
                  "nothing else holds its connection (it serves one program at a time).")
            .arg(port)
            .arg(silenceLimitMs / 1000.0);
    return tr("The instrument on %1 did not answer within %2 s: check that it is switched on and connected, "
              "and that its baud rate and parity are those of the settings.")
        .arg(QDir::toNativeSeparators(port))
        .arg(silenceLimitMs / 1000.0);
}

} // namespace vd
