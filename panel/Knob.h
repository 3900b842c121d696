#pragma once

#include <QString>
#include <QWidget>

namespace vd {

// Rotary set-point knob. The position runs from 0 to a settable maximum and is
// always held inside that range. Keys and wheel move it by fixed steps; a drag
// turns it by angle. The operator's change is reported once it is complete
// (key released, each wheel notch, mouse released); positions set from code
// report nothing, so the owner decides what reaches the instrument.
class Knob : public QWidget
{
    Q_OBJECT
public:
    explicit Knob(QWidget* parent = nullptr);

    double position() const { return m_position; }
    void setPosition(double position);

    double maximum() const { return m_maximum; }
    void setMaximum(double maximum);  // minimum stays 0; a position above is pulled down

    double arrowStep() const { return m_arrowStep; }
    void setArrowStep(double step);
    double pageStep() const { return m_pageStep; }
    void setPageStep(double step);
    double wheelStep() const { return m_wheelStep; }
    void setWheelStep(double step);

    QString unit() const { return m_unit; }
    void setUnit(const QString& unit);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void positionChanged(double position);
    void positionChangeFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void moveTo(double position);
    double fraction() const;
    double angleAt(const QPointF& point) const;  // degrees clockwise from 12 o'clock
    QRectF dialRect() const;

    double m_position = 0.0;
    double m_maximum = 100.0;
    double m_arrowStep = 0.005;
    double m_pageStep = 0.5;
    double m_wheelStep = 0.01;
    QString m_unit;
    int m_wheelRemainder = 0;
    int m_pressedKey = 0;
    bool m_dragging = false;
    bool m_dragMoved = false;
    double m_dragAngle = 0.0;
};

} // namespace vd
