#pragma once
#include "LinkEngine.h"
#include "ServerProblem.h"

#include <QObject>
#include <QTimer>

#include <functional>

class QLabel;
class QWidget;

namespace vd {

// The status-bar fields at the bottom of the main window. The communication field always
// shows the link as it is now; a refused command adds a short notice beside it, which goes
// when the connection state changes.
class StatusBar : public QObject
{
    Q_OBJECT
public:
    static constexpr int NoticeDuration = 5000;
    static constexpr int StartNoteDuration = 15000;

    explicit StatusBar(QWidget* window);

    QLabel* modelLabel() const { return m_model; }
    QLabel* systemLabel() const { return m_system; }
    QLabel* commLabel() const { return m_comm; }
    QLabel* noticeLabel() const { return m_notice; }
    QLabel* folderLabel() const { return m_folder; }
    QLabel* spoolLabel() const { return m_spool; }  // the record-server field
    QLabel* portLabel() const { return m_port; }
    QLabel* instanceLabel() const { return m_instance; }  // shown only for a named instance

    // The link's own signals: its indicator, its state, refused commands, and where a network
    // instrument is (a serial port's name is not shown, as before).
    void followLink(LinkEngine* engine);

    void SetStatusBarModel(bool identified);
    void SetStatusBarComm(bool linkOk);
    void setConnectionState(vd::ConnectionState state);
    void setSystemNormal(bool normal);     // "Working Normally" or empty
    void showCommandRefused();             // a command was refused: the instrument is not connected
    // A notice beside the link field; `text` is asked again on a language change. A plain
    // notice goes when the connection state changes or after NoticeDuration; a sticky one (a
    // sequence stopped by a lost link) stays while the set-up retries, until the link is
    // Connected again.
    void showNotice(std::function<QString()> text, bool sticky = false);
    // A note at start that the link's first state changes leave alone (StartNoteDuration).
    void showStartNote(std::function<QString()> text);
    void setSettingsFolderNote(const QString& folder);  // shown only when settings live elsewhere
    // The record-server field: delivered, runs waiting, or why they cannot be delivered (the
    // server's own words in its tooltip); hidden while records stay in local files.
    void setRecordDelivery(const vd::DeliveryState& state);
    // tcp://HOST:PORT, or empty (hidden); shown in the notice's place while no notice is.
    void setNetworkAddress(const QString& address);
    void retranslate();

private:
    void clearNotice();
    void showAddressUnlessNotice();

    QLabel* m_model;
    QLabel* m_system;
    QLabel* m_comm;
    QLabel* m_notice;
    QLabel* m_folder;
    QLabel* m_spool;
    QLabel* m_port;
    QLabel* m_instance;
    bool m_noticeHeld = false;
    QTimer m_noticeTimer;
    bool m_identified = false;
    bool m_linkOk = false;
    bool m_systemNormal = false;
    std::function<QString()> m_noticeText;
    bool m_noticeSticky = false;
    QString m_folderPath;
    DeliveryState m_delivery;
    QString m_networkAddress;
};

} // namespace vd
