#include "ScrollingText.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpression>

namespace vd {

namespace {
constexpr int StepMs = 40;  // one pixel every 40 ms: slow enough to read while it moves

QFont arial(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}
} // namespace

ScrollingText::ScrollingText(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AAScrollText1"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(244, 244, 244));
    setPalette(pal);
    connect(&m_timer, &QTimer::timeout, this, &ScrollingText::advance);
    m_timer.start(StepMs);
}

QStringList ScrollingText::styleNames()
{
    return {QStringLiteral("Title1"), QStringLiteral("Title2"), QStringLiteral("Title3"), QStringLiteral("Text1"),
            QStringLiteral("Text2"),  QStringLiteral("Title4"), QStringLiteral("Text3")};
}

ScrollingText::Style ScrollingText::style(const QString& name)
{
    if (name == QLatin1String("Title1"))
        return {arial(24, true), Qt::black, {2, 2}};
    if (name == QLatin1String("Title2"))
        return {arial(16, true), Qt::blue, {1, 1}};
    if (name == QLatin1String("Title3"))
        return {arial(16, false), Qt::blue, {2, 2}};
    if (name == QLatin1String("Text2"))
        return {arial(12, false), QColor(0, 128, 128), {1, 1}};
    if (name == QLatin1String("Title4"))
        return {arial(29, true), QColor(0, 64, 160), {2, 2}};
    if (name == QLatin1String("Text3"))
        return {arial(16, false), Qt::blue, {}};
    return {arial(14, true), Qt::black, {}};  // Text1
}

void ScrollingText::setLines(const QStringList& lines)
{
    m_lines = lines;
    m_offset = 0;
    layOut();
}

void ScrollingText::setVersionText(const QString& version)
{
    m_version = version;
    layOut();
}

void ScrollingText::layOut()
{
    static const QRegularExpression tag(QStringLiteral("^<([A-Za-z0-9]+)>"));
    m_drawn.clear();
    m_laidOut.clear();
    m_contentHeight = 0;
    QString current = QStringLiteral("Text1");
    for (QString line : m_lines) {
        const QRegularExpressionMatch m = tag.match(line);
        if (m.hasMatch() && styleNames().contains(m.captured(1))) {
            current = m.captured(1);
            line.remove(0, m.capturedLength());
        }
        line.replace(QStringLiteral("<Version>"), m_version);
        m_drawn.append({line, current});
        const Style s = style(current);
        const int height = QFontMetrics(s.font).lineSpacing();
        m_laidOut.append({s, height});
        m_contentHeight += height;
    }
    ++m_layoutCount;
    update();
}

void ScrollingText::showEvent(QShowEvent* event)
{
    // The title is already in view when the box opens, not after seconds of empty window.
    if (m_offset == 0)
        m_offset = height() * 2 / 3;
    QWidget::showEvent(event);
}

void ScrollingText::advance()
{
    // Starts below the window, moves up, and starts again once the last line has gone.
    m_offset = (m_offset + 1) % (height() + m_contentHeight + 1);
    update();
}

void ScrollingText::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    int y = height() - m_offset;
    for (qsizetype i = 0; i < m_drawn.size(); ++i) {
        const QString& text = m_drawn.at(i).text;
        const Style& s = m_laidOut.at(i).style;
        const int lineHeight = m_laidOut.at(i).height;
        if (y + lineHeight > 0 && y < height() && !text.isEmpty()) {
            p.setFont(s.font);
            const QRect box(0, y, width(), lineHeight);
            if (!s.shadow.isNull()) {
                p.setPen(QColor(160, 160, 160));
                p.drawText(box.translated(s.shadow), Qt::AlignHCenter | Qt::AlignVCenter, text);
            }
            p.setPen(s.colour);
            p.drawText(box, Qt::AlignHCenter | Qt::AlignVCenter, text);
        }
        y += lineHeight;
    }
}

} // namespace vd
