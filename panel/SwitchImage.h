#pragma once

#include <QWidget>

namespace vd {

// A toggle switch face drawn at any size in the 44:94 proportion of the
// panel's switch pictures. It only shows a state and reports presses; the
// owner decides what a press means.
class SwitchImage : public QWidget
{
    Q_OBJECT
public:
    explicit SwitchImage(QWidget* parent = nullptr);

    bool isOn() const { return m_on; }
    void setOn(bool on);

    QSize sizeHint() const override { return {44, 94}; }

signals:
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRectF faceRect() const;

    bool m_on = false;
};

} // namespace vd
