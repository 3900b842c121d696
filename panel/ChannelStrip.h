#pragma once

#include <QLabel>
#include <QTimer>
#include <QVector>

namespace vd {

// Every output of a multi-channel supply at a glance: its measured voltage and current and
// whether it is switched on, the selected one marked. Hidden for a single output.
class ChannelStrip : public QLabel
{
    Q_OBJECT
public:
    explicit ChannelStrip(QWidget* parent);

    void setChannelCount(int count, int selected);
    void setSelected(int channel);
    // quantity: 0 measured voltage, 1 measured current.
    void showReading(int channel, int quantity, double value);
    void showOutput(int channel, bool on);
    int channelCount() const { return int(m_rows.size()); }
    // The text as it stands (the shown text catches up within RefreshMs).
    QString rowText(int channel) const;

    static constexpr int RefreshMs = 200;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Row {
        double volts = qQNaN();
        double amps = qQNaN();
        int output = -1;  // unknown until read
    };
    void refreshSoon();
    void refresh();
    void fitFont();

    QVector<Row> m_rows;
    int m_selected = 1;
    QTimer m_refresh;
};

} // namespace vd
