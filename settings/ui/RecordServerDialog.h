#pragma once

#include "RecordServerConfig.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace vd {

class SettingsStore;

// Where a station's test records go on a line that shares one PostgreSQL server: the
// [RecordServer] section, written on OK only. "Test connection" and "Set up the server" ask
// the server in the background and say what happened, so an unreachable host never freezes
// the dialog.
class RecordServerDialog : public QDialog
{
    Q_OBJECT
public:
    // The tester connects and answers in the current language; it runs off the window's thread.
    using Tester = std::function<QString(const RecordServerConfig&)>;

    RecordServerDialog(SettingsStore& store, Tester tester, QWidget* parent = nullptr);
    ~RecordServerDialog() override;
    // "Set up the server": makes or upgrades the tables with the account in the dialog (one
    // allowed to create tables); off the window's thread like the test.
    void setSetUp(Tester setUp);

    RecordServerConfig config() const;
    bool changed() const { return m_changed; }
    QString testResult() const;
    bool testRunning() const { return m_testing; }

    void ButtonTestClick();
    void ButtonSetUpClick();
    void ButtonOkClick();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void showConfig(const RecordServerConfig& config);
    void runInBackground(const Tester& work);

    SettingsStore& m_store;
    Tester m_tester;
    Tester m_setUp;
    bool m_changed = false;
    bool m_testing = false;
    QCheckBox* m_enabled;
    QLineEdit* m_host;
    QSpinBox* m_port;
    QLineEdit* m_database;
    QLineEdit* m_user;
    QComboBox* m_sslMode;
    QLineEdit* m_station;
    QPushButton* m_test;
    QPushButton* m_setUpButton;
    QLabel* m_result;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QList<QLabel*> m_labels;
};

} // namespace vd
