#include "StatusBar.h"

#include "Instance.h"

#include <QDir>
#include <QLabel>
#include <QWidget>

namespace vd {

StatusBar::StatusBar(QWidget* window)
    : QObject(window)
    , m_model(new QLabel(window))
    , m_system(new QLabel(window))
    , m_comm(new QLabel(window))
    , m_notice(new QLabel(window))
    , m_folder(new QLabel(window))
    , m_spool(new QLabel(window))
    , m_port(new QLabel(window))
    , m_instance(new QLabel(window))
    , m_noticeTimer(this)
{
    m_model->setObjectName(QStringLiteral("LabelStatusBarModel"));
    m_system->setObjectName(QStringLiteral("LabelStatusBarSystem"));
    m_comm->setObjectName(QStringLiteral("LabelStatusBarComm"));
    m_notice->setObjectName(QStringLiteral("LabelStatusBarNotice"));
    m_folder->setObjectName(QStringLiteral("LabelStatusBarFolder"));
    m_spool->setObjectName(QStringLiteral("LabelStatusBarSpool"));
    m_spool->setStyleSheet(QStringLiteral("color: #ffb03c;"));
    m_spool->hide();
    m_port->setObjectName(QStringLiteral("LabelStatusBarPort"));
    m_instance->setObjectName(QStringLiteral("LabelStatusBarInstance"));
    m_instance->setVisible(!Instance::current().isEmpty());
    m_instance->setToolTip(Instance::current());
    m_port->hide();
    for (QLabel* l : {m_model, m_system, m_comm, m_folder, m_port, m_instance})
        l->setStyleSheet(QStringLiteral("color: #c9d6e2;"));
    m_notice->setStyleSheet(QStringLiteral("color: #ffb03c;"));
    m_folder->hide();
    m_noticeTimer.setSingleShot(true);
    m_noticeTimer.setInterval(NoticeDuration);
    connect(&m_noticeTimer, &QTimer::timeout, this, &StatusBar::clearNotice);
    retranslate();
}

void StatusBar::followLink(LinkEngine* engine)
{
    connect(engine, &LinkEngine::linkOkChanged, this, &StatusBar::SetStatusBarComm);
    connect(engine, &LinkEngine::connectionStateChanged, this, [this, engine](ConnectionState state) {
        setConnectionState(state);
        setNetworkAddress(engine->isNetworkPort() ? engine->portName() : QString());
    });
    connect(engine, &LinkEngine::commandRefused, this, &StatusBar::showCommandRefused);
}

void StatusBar::setNetworkAddress(const QString& address)
{
    m_networkAddress = address;
    showAddressUnlessNotice();
    retranslate();
}

void StatusBar::showAddressUnlessNotice()
{
    // The status row has no spare place: a notice takes the address's place while it shows.
    m_port->setVisible(!m_networkAddress.isEmpty() && m_notice->text().isEmpty());
}

void StatusBar::SetStatusBarModel(bool identified)
{
    m_identified = identified;
    m_model->setText(identified ? tr("Model: DC Power Supply") : tr("Model: "));
}

void StatusBar::SetStatusBarComm(bool linkOk)
{
    m_linkOk = linkOk;
    const QString wanted = linkOk ? tr("Comm Sucessful") : tr("Comm Waiting...");
    if (m_comm->text() != wanted)
        m_comm->setText(wanted);
}

void StatusBar::setConnectionState(ConnectionState state)
{
    // A refusal's notice explained the state that has just ended; why a sequence stopped
    // still matters until the instrument is back.
    if (!m_noticeHeld && (!m_noticeSticky || state == ConnectionState::Connected))
        clearNotice();
    // An instrument given up is not working normally, whether or not the set-up has begun yet.
    if (state != ConnectionState::Connected && m_systemNormal)
        setSystemNormal(false);
}

void StatusBar::setSystemNormal(bool normal)
{
    m_systemNormal = normal;
    m_system->setText(normal ? tr("Working Normally") : QString());
}

void StatusBar::showCommandRefused()
{
    showNotice([] { return tr("Not connected"); });
}

void StatusBar::showNotice(std::function<QString()> text, bool sticky)
{
    m_noticeText = std::move(text);
    m_noticeSticky = sticky;
    m_noticeHeld = false;
    m_noticeTimer.setInterval(NoticeDuration);
    m_notice->setText(m_noticeText());
    showAddressUnlessNotice();
    if (sticky)
        m_noticeTimer.stop();
    else
        m_noticeTimer.start();
}

void StatusBar::showStartNote(std::function<QString()> text)
{
    showNotice(std::move(text));
    // Said at start, when the link's first states come and go: it stays its own time.
    m_noticeHeld = true;
    m_noticeTimer.start(StartNoteDuration);
}

void StatusBar::clearNotice()
{
    m_noticeHeld = false;
    m_noticeTimer.setInterval(NoticeDuration);
    m_noticeText = nullptr;
    m_noticeSticky = false;
    m_noticeTimer.stop();
    m_notice->clear();
    showAddressUnlessNotice();
}

void StatusBar::setSettingsFolderNote(const QString& folder)
{
    m_folderPath = folder;
    m_folder->setVisible(!folder.isEmpty() && !m_delivery.active);
    retranslate();
}

void StatusBar::setRecordDelivery(const DeliveryState& state)
{
    m_delivery = state;
    m_spool->setVisible(state.active);
    m_folder->setVisible(!m_folderPath.isEmpty() && !state.active);
    retranslate();
}

void StatusBar::retranslate()
{
    if (m_delivery.active) {
        const DeliveryState& d = m_delivery;
        QString text;
        if (d.problem != ServerProblem::None)
            text = d.waiting > 0 ? tr("Records: %1 waiting, %2").arg(d.waiting).arg(DeliveryState::shortText(d.problem))
                                 : tr("Records: %1").arg(DeliveryState::shortText(d.problem));
        else if (d.waiting > 0)
            text = tr("Records: %1 waiting").arg(d.waiting);
        else
            text = tr("Records: delivered");
        QString tip = d.detail;
        if (!d.damagedSpool.isEmpty()) {
            text += tr("; damaged spool moved aside");
            tip += (tip.isEmpty() ? QString() : QStringLiteral("\n"))
                + tr("The damaged spool's runs are kept in %1.").arg(QDir::toNativeSeparators(d.damagedSpool));
        }
        m_spool->setText(text);
        m_spool->setToolTip(tip);
        m_spool->setStyleSheet(d.problem == ServerProblem::None && d.damagedSpool.isEmpty()
                                   ? QStringLiteral("color: #c9d6e2;")
                                   : QStringLiteral("color: #ffb03c;"));
    }
    SetStatusBarModel(m_identified);
    SetStatusBarComm(m_linkOk);
    if (!Instance::current().isEmpty())
        m_instance->setText(tr("Instance %1").arg(Instance::current()));
    if (m_noticeText)
        m_notice->setText(m_noticeText());
    if (m_systemNormal)
        m_system->setText(tr("Working Normally"));
    if (!m_folderPath.isEmpty())
        m_folder->setText(tr("Settings in %1").arg(m_folderPath));
    // The address alone fits the row; the tooltip says what it is.
    m_port->setText(m_networkAddress);
    m_port->setToolTip(m_networkAddress.isEmpty() ? QString() : tr("Instrument at %1").arg(m_networkAddress));
}

} // namespace vd
