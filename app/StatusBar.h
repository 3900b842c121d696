#pragma once
#include <QObject>

class QLabel;
class QWidget;

namespace vd {

// The three status-bar fields at the bottom of the main window.
class StatusBar : public QObject
{
    Q_OBJECT
public:
    explicit StatusBar(QWidget* window);

    QLabel* modelLabel() const { return m_model; }
    QLabel* systemLabel() const { return m_system; }
    QLabel* commLabel() const { return m_comm; }
    QLabel* folderLabel() const { return m_folder; }

    void SetStatusBarModel(bool identified);
    void SetStatusBarComm(bool linkOk);
    void setSystemNormal(bool normal);     // "Working Normally" or empty
    void showNotConnected();               // a command was refused because the port is closed
    void setSettingsFolderNote(const QString& folder);  // shown only when settings live elsewhere
    void retranslate();

private:
    QLabel* m_model;
    QLabel* m_system;
    QLabel* m_comm;
    QLabel* m_folder;
    bool m_identified = false;
    bool m_linkOk = false;
    bool m_systemNormal = false;
    bool m_notConnected = false;
    QString m_folderPath;
};

} // namespace vd
