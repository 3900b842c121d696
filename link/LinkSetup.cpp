#include "LinkSetup.h"

#include "InstrumentFamily.h"

#include "InstrumentState.h"
#include "Poller.h"
#include "PortAddress.h"
#include "PowerCommands.h"
#include "Waits.h"

namespace vd {

namespace {
constexpr int kRetryWhileBusy = 100;
}

LinkSetup::LinkSetup(LinkEngine* engine, PowerCommands* commands, InstrumentState* state,
                     Poller* poller, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_commands(commands)
    , m_state(state)
    , m_poller(poller)
    , m_timerSetCommPara(this)
{
    m_timerSetCommPara.setSingleShot(true);
    m_timerSetCommPara.setInterval(100);
    connect(&m_timerSetCommPara, &QTimer::timeout, this, &LinkSetup::TimerSetCommParaTimer);
    connect(m_engine, &LinkEngine::portLost, this, &LinkSetup::onPortLost);
    connect(m_engine, &LinkEngine::contactLost, this, &LinkSetup::onContactLost);
}

void LinkSetup::setConfigProvider(std::function<LinkConfig()> provider)
{
    m_configProvider = std::move(provider);
}

void LinkSetup::schedule(int ms)
{
    m_recoveringLostPort = false;
    m_failureReported = false;
    ResetTimer(&m_timerSetCommPara, true, ms);
}

void LinkSetup::retryLater()
{
    ResetTimer(&m_timerSetCommPara, true, RetryDelay);
}

void LinkSetup::TimerSetCommParaTimer()
{
    m_timerSetCommPara.stop();
    InitCommPara();
}

void LinkSetup::onPortLost()
{
    // The adapter was pulled or the pty closed: no error boxes, the link shows as down and the
    // set-up retries quietly every second until the port is back.
    m_poller->setPollingEnabled(false);
    m_poller->stop();
    m_recoveringLostPort = true;
    if (!m_inSetup)
        retryLater();
    // A network instrument that lets us connect and then closes again and again before a
    // single answer is refusing us, usually for another client it serves: say so once, as
    // for a port in use. Once may be the instrument still letting go of our last connection.
    if (m_engine->isNetworkPort() && !m_engine->answeredSinceOpen()) {
        if (++m_closedBeforeAnswer >= ClosesBeforeTelling && !m_failureReported) {
            m_failureReported = true;
            emit openFailed(m_engine->lossText());
        }
    } else {
        m_closedBeforeAnswer = 0;
        m_failureReported = false;
    }
}

void LinkSetup::onContactLost()
{
    // The instrument went quiet (switched off, cable out): what it shows now is unknown, so
    // the panel locks and the set-up runs again, quietly, reading its state when it answers.
    m_poller->setPollingEnabled(false);
    m_poller->stop();
    m_engine->setConnectionState(ConnectionState::Identifying);
    m_recoveringLostPort = true;
    m_failureReported = false;
    if (!m_inSetup)
        ResetTimer(&m_timerSetCommPara, true, 0);
}

void LinkSetup::InitCommPara()
{
    if (AppClosing::isSet())
        return;
    if (m_inSetup) {
        // Re-entered from one of this set-up's own waits: run again once it has finished.
        ResetTimer(&m_timerSetCommPara, true, kRetryWhileBusy);
        return;
    }
    m_inSetup = true;
    const LinkConfig config = m_configProvider ? m_configProvider() : LinkConfig{};

    m_engine->closePort();
    m_poller->setPollingEnabled(false);
    m_poller->stop();
    m_engine->setLinkOk(false);
    m_state->InstrumentModel.clear();
    if (m_engine->connectionState() != ConnectionState::Recovering)
        m_engine->setConnectionState(ConnectionState::Opening);
    emit setupBegan();

    QString openError;
    OpenFailure failure = OpenFailure::None;
    const bool opened = m_engine->openPort(config.port, &openError, &failure);

    m_engine->clearReceiveBuffer();
    bool completed = false;
    if (opened) {
        // A family fixed in the settings may end its lines its own way, even the identification.
        const InstrumentFamily* fixed = InstrumentFamilies::byId(config.family);
        m_engine->setLineFormat(fixed ? QByteArray(fixed->terminator) : QByteArrayLiteral("\n"),
                                fixed ? fixed->quietEndMs : 0, fixed ? fixed->commandGapMs : 0);
        m_engine->setConnectionState(ConnectionState::Identifying);
        emit portOpened();
        m_commands->SendPowerReadProductInfomation(IdentificationWait);
        if (m_state->InstrumentModel.isEmpty())
            m_commands->SendPowerReadProductInfomation(IdentificationWait);
        emit modelTextChanged();

        if (m_engine->LinkOk()) {
            const InstrumentFamily& family = InstrumentFamilies::choose(config.family, m_state->IdentificationText);
            m_commands->setFamily(family);
            m_state->applyFamily(family);
            m_commands->setChannel(qMin(config.channel, m_state->Channels));
            if (m_cvMaxChanged) {
                m_commands->SendPowerSetCVMAX(config.CV_MAX, false, 0);
                m_cvMaxChanged = false;
            }
            m_commands->SendPowerReadOutputState(QueryWait);
            m_commands->SendPowerReadSenseState(QueryWait);
            m_commands->SendPowerReadCVMAX(QueryWait);
            m_commands->SendPowerReadCCMAX(QueryWait);
            if (!family.maximaByQuery)
                m_state->applyTableMaxima(m_commands->channel());
            emit maximaRead();
            m_commands->SendPowerReadPreSetVoltage(QueryWait);
            m_commands->SendPowerReadPreSetCurrent(QueryWait);
            emit statesRead(m_state->OutputState, m_state->SenseState);
            // The port may have been lost during one of the waits above.
            if (m_engine->isOpen()) {
                m_poller->setPollQueryIndex(0);
                m_poller->start();
                m_poller->setPollingEnabled(true);
                m_recoveringLostPort = false;
                m_failureReported = false;
                m_closedBeforeAnswer = 0;
                completed = true;
                m_engine->setConnectionState(ConnectionState::Connected);
                emit setupCompleted();
            }
        }
        if (!completed)
            retryLater();
    }
    if (!m_engine->isOpen())
        m_poller->stop();
    m_inSetup = false;

    if (!opened)
        onOpenFailed(failure, openError);
}

void LinkSetup::onOpenFailed(OpenFailure failure, const QString& message)
{
    if (failure == OpenFailure::NotConfigured || failure == OpenFailure::SettingsRefused) {
        // Only the operator can mend the settings; the configuration dialog schedules anew.
        m_engine->setConnectionState(ConnectionState::Closed);
        emit openFailed(message);
        return;
    }
    // An instrument switched on after the program, an adapter plugged in later, a port another
    // program lets go: retry quietly every second. The retry is armed before anyone is told,
    // so whatever shows the message can never hold the link. A vanished adapter coming back
    // is expected and needs no word; anything else is said once per episode.
    const bool tell = !m_failureReported && !(m_recoveringLostPort && failure == OpenFailure::DeviceNotFound);
    m_recoveringLostPort = true;
    m_engine->setConnectionState(ConnectionState::Recovering);
    retryLater();
    if (tell) {
        m_failureReported = true;
        emit openFailed(message);
    }
}

} // namespace vd
