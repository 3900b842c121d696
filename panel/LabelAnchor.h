#pragma once

#include <QObject>
#include <QPointer>

class QLabel;
class QWidget;

namespace vd {

// Keeps a caption or unit label beside the control it belongs to, so the
// window layout only places the control and the label follows at any size.
class LabelAnchor : public QObject
{
    Q_OBJECT
public:
    enum class Side { RightCentre, RightTop, RightBottom, AboveLeft };

    LabelAnchor(QLabel* label, QWidget* target, Side side, int gap);

    void place();  // after a caption change; moves and resizes happen on their own

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QLabel> m_label;
    QPointer<QWidget> m_target;
    Side m_side;
    int m_gap;
};

} // namespace vd
