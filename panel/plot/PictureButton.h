#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace vd {

enum class PlotIcon { Scroll, Zoom, ZoomIn, ZoomOut, ZoomBox, ZoomToFit, Resume, Print, SaveBmp, Open, Save };

// A 25 x 25 picture button of the plot window's toolbar. A "pressed" button
// is the sunken twin that stands in for its plain button while a mode is on.
class PictureButton : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int Size = 25;

    PictureButton(PlotIcon icon, bool pressed, const QString& objectName, QWidget* parent);

    bool isPressedLook() const { return m_pressedLook; }
    static QPixmap picture(PlotIcon icon, bool pressed, qreal devicePixelRatio = 1.0);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    PlotIcon m_icon;
    bool m_pressedLook;
    bool m_hover = false;
};

} // namespace vd
