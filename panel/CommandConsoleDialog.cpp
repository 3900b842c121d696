#include "CommandConsoleDialog.h"

#include "ConsoleSession.h"

#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vd {

namespace {
constexpr int kLogLines = 2000;
constexpr int kLineLength = 256;
}

CommandConsoleDialog::CommandConsoleDialog(ConsoleSession* session, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
    , m_hint(new QLabel(this))
    , m_log(new QPlainTextEdit(this))
    , m_input(new QLineEdit(this))
    , m_send(new QPushButton(this))
{
    setObjectName(QStringLiteral("FormCommandConsole"));
    setModal(false);
    m_hint->setObjectName(QStringLiteral("LabelConsoleHint"));
    m_hint->setWordWrap(true);
    m_log->setObjectName(QStringLiteral("MemoConsoleLog"));
    m_log->setReadOnly(true);
    m_log->setMaximumBlockCount(kLogLines);
    m_log->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_input->setObjectName(QStringLiteral("EditConsoleLine"));
    m_input->setMaxLength(kLineLength);
    m_input->setFont(m_log->font());
    m_input->installEventFilter(this);
    m_send->setObjectName(QStringLiteral("ButtonConsoleSend"));
    m_send->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_hint, 0, 0, 1, 2);
    grid->addWidget(m_log, 1, 0, 1, 2);
    grid->addWidget(m_input, 2, 0);
    grid->addWidget(m_send, 2, 1);
    resize(560, 380);

    connect(m_send, &QPushButton::clicked, this, &CommandConsoleDialog::send);
    connect(m_input, &QLineEdit::returnPressed, this, &CommandConsoleDialog::send);
    connect(session, &ConsoleSession::sent, this, [this](const QString& line) { append(QStringLiteral("> "), line); });
    connect(session, &ConsoleSession::replied, this, [this](const QString& text) { append(QStringLiteral("< "), text); });
    connect(session, &ConsoleSession::errorQueueRead, this,
            [this](const QString& text) { append(QStringLiteral("? "), text); });
    connect(session, &ConsoleSession::refused, this, [this](const QString& text) { append(QStringLiteral("! "), text); });
    retranslate();
}

void CommandConsoleDialog::send()
{
    const QString line = m_input->text();
    if (line.trimmed().isEmpty())
        return;
    m_input->clear();
    m_historyIndex = -1;
    m_send->setEnabled(false);
    m_session->submit(line);
    m_send->setEnabled(true);
    m_input->setFocus();
}

void CommandConsoleDialog::append(const QString& prefix, const QString& text)
{
    m_log->appendPlainText(prefix + text);
}

bool CommandConsoleDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_input && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QStringList& history = m_session->history();
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && !history.isEmpty()) {
            if (key == Qt::Key_Up)
                m_historyIndex = m_historyIndex < 0 ? int(history.size()) - 1 : qMax(0, m_historyIndex - 1);
            else if (m_historyIndex >= 0)
                m_historyIndex = m_historyIndex + 1 < history.size() ? m_historyIndex + 1 : -1;
            m_input->setText(m_historyIndex < 0 ? QString() : history.at(m_historyIndex));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CommandConsoleDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void CommandConsoleDialog::retranslate()
{
    setWindowTitle(tr("Command Console"));
    m_hint->setText(tr("Commands are sent to the instrument as typed. A query (with \"?\") shows its reply; after "
                       "any other command the instrument's error queue is shown. Up and Down recall earlier lines."));
    m_send->setText(tr("Send"));
}

} // namespace vd
