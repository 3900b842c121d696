#pragma once
#include <QAbstractButton>

namespace vd {

// A title-area picture button drawn by us: a glyph and a caption on a
// rounded face. The caption is the "picture" that differs between languages.
class TitleButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Glyph { Config, Save, Open, Help, Console };
    TitleButton(Glyph glyph, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {189, 73}; }

signals:
    // A right-button press (the help button opens the about box with it);
    // only the left button clicks.
    void rightButtonPressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void drawGlyph(QPainter& p, const QRectF& box) const;
    Glyph m_glyph;
    bool m_hover = false;
};

} // namespace vd
