#pragma once

#include <QObject>

class QComboBox;
class QLabel;
class QWidget;

namespace vd {

// Which output of a multi-channel supply the knobs, keypad, hot keys, switches and sequences
// act on. Shown only while the instrument has more than one channel.
class ChannelSelector : public QObject
{
    Q_OBJECT
public:
    explicit ChannelSelector(QWidget* parent);

    QComboBox* combo() const { return m_combo; }
    void setChannelCount(int count, int selected);
    int channel() const;
    // Back to a channel without telling anyone (a choice that could not be made).
    void showChannel(int channel);

signals:
    void channelChosen(int channel);

protected:
    bool event(QEvent* event) override;

private:
    void retranslate();

    QLabel* m_label;
    QComboBox* m_combo;
};

} // namespace vd
