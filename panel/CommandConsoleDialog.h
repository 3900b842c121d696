#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vd {

class ConsoleSession;

// The command console: a line typed here goes to the instrument as typed, for what the panel
// does not offer. The log shows what went, the replies, the error queue and refusals; Up and
// Down walk the history, which outlasts a restart.
class CommandConsoleDialog : public QDialog
{
    Q_OBJECT
public:
    CommandConsoleDialog(ConsoleSession* session, QWidget* parent = nullptr);

    QPlainTextEdit* log() const { return m_log; }
    QLineEdit* input() const { return m_input; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void send();
    void append(const QString& prefix, const QString& text);
    void retranslate();

    ConsoleSession* m_session;
    QLabel* m_hint;
    QPlainTextEdit* m_log;
    QLineEdit* m_input;
    QPushButton* m_send;
    int m_historyIndex = -1;  // -1: not walking the history
};

} // namespace vd
