#pragma once
#include <QColor>
#include <QWidget>

namespace vd {

// A round indicator lamp (the TX and RX lamps of the link).
class Led : public QWidget
{
    Q_OBJECT
public:
    explicit Led(const QColor& onColor, QWidget* parent = nullptr);
    void setOn(bool on);
    bool isOn() const { return m_on; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_onColor;
    bool m_on = false;
};

} // namespace vd
