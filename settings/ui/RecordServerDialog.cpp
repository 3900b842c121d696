#include "RecordServerDialog.h"

#include "ErrorBox.h"
#include "RecordServerSettings.h"
#include "SettingsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

namespace vd {

namespace {
template <typename W>
W* named(QWidget* parent, const char* name)
{
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}
} // namespace

RecordServerDialog::RecordServerDialog(SettingsStore& store, Tester tester, QWidget* parent)
    : QDialog(parent)
    , m_store(store)
    , m_tester(std::move(tester))
    , m_enabled(named<QCheckBox>(this, "CheckBoxRecordServerEnabled"))
    , m_host(named<QLineEdit>(this, "EditRecordServerHost"))
    , m_port(named<QSpinBox>(this, "SpinRecordServerPort"))
    , m_database(named<QLineEdit>(this, "EditRecordServerDatabase"))
    , m_user(named<QLineEdit>(this, "EditRecordServerUser"))
    , m_sslMode(named<QComboBox>(this, "ComboRecordServerSslMode"))
    , m_station(named<QLineEdit>(this, "EditRecordServerStation"))
    , m_test(named<QPushButton>(this, "ButtonRecordServerTest"))
    , m_setUpButton(named<QPushButton>(this, "ButtonRecordServerSetUp"))
    , m_result(named<QLabel>(this, "LabelRecordServerResult"))
    , m_ok(named<QPushButton>(this, "ButtonOk"))
    , m_cancel(named<QPushButton>(this, "ButtonCancel"))
{
    setObjectName(QStringLiteral("RecordServerDialog"));
    m_port->setRange(1, 65535);
    m_sslMode->addItems(RecordServerConfig::sslModes());
    m_station->setPlaceholderText(RecordServerConfig().stationName());
    m_result->setWordWrap(true);
    m_result->setMinimumWidth(360);
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_ok->setDefault(true);

    auto* form = new QFormLayout;
    const char* labelNames[] = {"LabelRecordServerHost", "LabelRecordServerPort", "LabelRecordServerDatabase",
                                "LabelRecordServerUser", "LabelRecordServerSslMode", "LabelRecordServerStation"};
    const QList<QWidget*> fields = {m_host, m_port, m_database, m_user, m_sslMode, m_station};
    for (int i = 0; i < fields.size(); ++i) {
        m_labels << named<QLabel>(this, labelNames[i]);
        form->addRow(m_labels.last(), fields.at(i));
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_test);
    buttons->addWidget(m_setUpButton);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* top = new QVBoxLayout(this);
    top->addWidget(m_enabled);
    top->addLayout(form);
    top->addWidget(m_result);
    top->addLayout(buttons);

    connect(m_test, &QPushButton::clicked, this, &RecordServerDialog::ButtonTestClick);
    connect(m_setUpButton, &QPushButton::clicked, this, &RecordServerDialog::ButtonSetUpClick);
    m_setUpButton->hide();
    connect(m_ok, &QPushButton::clicked, this, &RecordServerDialog::ButtonOkClick);
    connect(m_cancel, &QPushButton::clicked, this, &RecordServerDialog::reject);
    showConfig(RecordServerSettings::read(store.iniFile()));
    retranslate();
}

RecordServerDialog::~RecordServerDialog() = default;

void RecordServerDialog::setSetUp(Tester setUp)
{
    m_setUp = std::move(setUp);
    m_setUpButton->setVisible(bool(m_setUp));
}

void RecordServerDialog::showConfig(const RecordServerConfig& c)
{
    m_enabled->setChecked(c.enabled);
    m_host->setText(c.host);
    m_port->setValue(c.port);
    m_database->setText(c.database);
    m_user->setText(c.user);
    m_sslMode->setCurrentText(c.sslMode);
    m_station->setText(c.station);
}

RecordServerConfig RecordServerDialog::config() const
{
    RecordServerConfig c;
    c.enabled = m_enabled->isChecked();
    c.host = m_host->text().trimmed();
    c.port = m_port->value();
    c.database = m_database->text().trimmed();
    c.user = m_user->text().trimmed();
    c.sslMode = m_sslMode->currentText();
    c.station = m_station->text().trimmed();
    return c;
}

QString RecordServerDialog::testResult() const
{
    return m_result->text();
}

void RecordServerDialog::ButtonTestClick()
{
    runInBackground(m_tester);
}

void RecordServerDialog::ButtonSetUpClick()
{
    runInBackground(m_setUp);
}

void RecordServerDialog::runInBackground(const Tester& work)
{
    if (m_testing || !work)
        return;
    m_testing = true;
    m_test->setEnabled(false);
    m_setUpButton->setEnabled(false);
    m_result->setText(tr("Connecting..."));
    // The answer comes back to the dialog only if it is still open.
    QPointer<RecordServerDialog> self(this);
    auto* answer = new QString;
    QThread* worker = QThread::create([work, config = config(), answer] { *answer = work(config); });
    connect(worker, &QThread::finished, worker, [self, worker, answer] {
        if (self) {
            self->m_result->setText(*answer);
            self->m_testing = false;
            self->m_test->setEnabled(true);
            self->m_setUpButton->setEnabled(true);
        }
        delete answer;
        worker->deleteLater();
    });
    worker->start();
}

void RecordServerDialog::ButtonOkClick()
{
    const RecordServerConfig wanted = config();
    if (wanted.enabled && (wanted.host.isEmpty() || wanted.database.isEmpty() || wanted.user.isEmpty())) {
        ErrorBox::MyErrorProc(tr("A record server needs a host, a database and a user."), this);
        return;
    }
    if (!(wanted == RecordServerSettings::read(m_store.iniFile()))) {
        if (!RecordServerSettings::write(m_store, wanted)) {
            ErrorBox::MyErrorProc(m_store.lastError(), this);
            return;
        }
        m_changed = true;
    }
    accept();
}

void RecordServerDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void RecordServerDialog::retranslate()
{
    setWindowTitle(tr("Record Server"));
    m_enabled->setText(tr("Keep test records on a shared PostgreSQL server"));
    const QStringList captions = {tr("Host"), tr("Port"), tr("Database"), tr("User"), tr("SSL mode"), tr("Station")};
    for (int i = 0; i < m_labels.size(); ++i)
        m_labels.at(i)->setText(captions.at(i));
    m_test->setText(tr("Test connection"));
    m_setUpButton->setText(tr("Set up the server"));
    m_setUpButton->setToolTip(tr("Makes or upgrades the record tables. Needs an account allowed to create tables; "
                                 "stations record with an account that may only read and insert."));
    m_ok->setText(tr("OK"));
    m_cancel->setText(tr("Cancel"));
    if (!m_testing && m_result->text().isEmpty())
        m_result->setText(tr("The password comes from PGPASSWORD, ~/.pgpass or a service file, never from this program's settings."));
}

} // namespace vd
