#include "MainBackground.h"

#include <QPainter>
#include <QPainterPath>

namespace vd {
namespace {
// Tab strip of the page area, in fractions of the main window (as the
// selector labels are placed), so tabs line up with their labels.
constexpr double kPageLeft = 0.682;
constexpr double kPageTop = 0.1043;
constexpr double kTabTop = 0.113;
constexpr double kTabBottom = 0.152;
constexpr double kTabLeft[3] = {0.683, 0.770, 0.834};
constexpr double kTabWidth[3] = {0.089, 0.066, 0.092};

void drawFrame(QPainter& p, const QRectF& r, double radius)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(34, 42, 54));
    g.setColorAt(1, QColor(26, 32, 42));
    p.setPen(QPen(QColor(66, 82, 100), 1));
    p.setBrush(g);
    p.drawRoundedRect(r, radius, radius);
}
} // namespace

MainBackground::MainBackground(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ImageMainBG"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void MainBackground::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double W = width();
    const double H = height();
    QLinearGradient bg(0, 0, 0, H);
    bg.setColorAt(0, QColor(22, 27, 35));
    bg.setColorAt(1, QColor(14, 17, 22));
    p.fillRect(rect(), bg);

    // Title strip with the picture buttons and the DVM readout.
    QLinearGradient strip(0, 0, 0, H * 0.095);
    strip.setColorAt(0, QColor(40, 50, 64));
    strip.setColorAt(1, QColor(28, 35, 46));
    p.fillRect(QRectF(0, 0, W, H * 0.095), strip);
    p.setPen(QPen(QColor(70, 150, 180), 1.5));
    p.drawLine(QPointF(0, H * 0.095), QPointF(W, H * 0.095));

    // Front panel: plot on top, knobs and switches below.
    drawFrame(p, QRectF(W * 0.007, H * 0.105, W * 0.664, H * 0.41), 6);
    drawFrame(p, QRectF(W * 0.007, H * 0.525, W * 0.664, H * 0.43), 6);
    p.setPen(QPen(QColor(60, 74, 92), 1));
    p.drawLine(QPointF(W * 0.338, H * 0.54), QPointF(W * 0.338, H * 0.78));
    p.drawLine(QPointF(W * 0.02, H * 0.79), QPointF(W * 0.655, H * 0.79));
}

PageImage::PageImage(int page, QWidget* parent)
    : QWidget(parent)
    , m_page(page)
{
    setObjectName(QStringLiteral("ImagePage%1").arg(page + 1));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PageImage::paintEvent(QPaintEvent*)
{
    QWidget* window = parentWidget();
    if (!window)
        return;
    const double W = window->width();
    const double H = window->height();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    auto local = [&](double fx, double fy) { return QPointF(W * (fx - kPageLeft), H * (fy - kPageTop)); };
    const double bodyTop = local(0, kTabBottom).y();
    const QRectF body(0.5, bodyTop, width() - 1.0, height() - bodyTop - 1.0);
    drawFrame(p, body, 6);

    for (int i = 0; i < 3; ++i) {
        const QPointF tl = local(kTabLeft[i], kTabTop);
        const QRectF tab(tl.x(), tl.y(), W * kTabWidth[i], bodyTop - tl.y() + (i == m_page ? 2 : 0));
        QPainterPath path;
        const double r = 5;
        path.moveTo(tab.bottomLeft());
        path.lineTo(tab.left(), tab.top() + r);
        path.quadTo(tab.topLeft(), QPointF(tab.left() + r, tab.top()));
        path.lineTo(tab.right() - r, tab.top());
        path.quadTo(tab.topRight(), QPointF(tab.right(), tab.top() + r));
        path.lineTo(tab.bottomRight());
        const bool current = i == m_page;
        QLinearGradient g(tab.topLeft(), tab.bottomLeft());
        g.setColorAt(0, current ? QColor(52, 128, 156) : QColor(44, 54, 68));
        g.setColorAt(1, current ? QColor(34, 42, 54) : QColor(32, 39, 50));
        p.setPen(QPen(current ? QColor(90, 190, 215) : QColor(66, 82, 100), 1));
        p.setBrush(g);
        p.drawPath(path);
    }
}

} // namespace vd
