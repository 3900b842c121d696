#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;

namespace vd {

class InstrumentState;
class LinkEngine;
class Poller;
class PowerCommands;
class SetPointControls;
class SettingsStore;

// Ten keys that each hold a voltage/current pair. A left click applies the
// pair at once (both knobs move, one combined command goes out); a right
// click opens the dialog that edits it.
class HotKeyPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int HotKeyCount = 10;

    HotKeyPanel(SettingsStore& store, SetPointControls& setPoints, LinkEngine& engine, Poller& poller,
                PowerCommands& commands, const InstrumentState& state, QWidget* parent = nullptr);

    QPushButton* hotKeyButton(int n) const;  // n = 1..10
    int SelectedHotKey() const { return m_selectedHotKey; }

    void SetHotKeyPara();
    void RunHotKeyClick();
    void ModifyHotKeyPara();

public slots:
    void retranslate();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ButtonHotKeyClick(int n);
    void ButtonHotKeyMouseDown(int n);
    void layoutChildren();

    SettingsStore& m_store;
    SetPointControls& m_setPoints;
    LinkEngine& m_engine;
    Poller& m_poller;
    PowerCommands& m_commands;
    const InstrumentState& m_state;
    int m_selectedHotKey = 1;
    QLabel* m_labelHotKey = nullptr;
    QList<QPushButton*> m_buttons;  // index 0 is ButtonHotKey1
};

} // namespace vd
