#include "PageSwitcher.h"

#include "MainBackground.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QMouseEvent>
#include <algorithm>

namespace vd {

void PageSelectorLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
    QLabel::mousePressEvent(event);
}

void PageSelectorLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fitCaption();
}

void PageSelectorLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LanguageChange)
        fitCaption();
}

double PageSelectorLabel::fittingPointSize() const
{
    QFont f = parentWidget() ? parentWidget()->font() : font();
    f.setBold(true);
    double pt = f.pointSizeF() > 0 ? f.pointSizeF() : QFontInfo(f).pointSizeF();
    while (pt > 6 && QFontMetrics(f).horizontalAdvance(text()) > width() - 4)
        f.setPointSizeF(pt -= 0.5);
    return pt;
}

void PageSelectorLabel::fitCaption()
{
    emit fitRequested();
}

void PageSelectorLabel::applyPointSize(double pt)
{
    QFont f = parentWidget() ? parentWidget()->font() : font();
    f.setBold(true);
    f.setPointSizeF(pt);
    if (f != font())
        setFont(f);
}

PageSwitcher::PageSwitcher(QWidget* window)
    : QObject(window)
{
    for (int page = 0; page < 3; ++page) {
        auto* image = new PageImage(page, window);
        m_images.append(image);
    }
    for (int page = 0; page < 3; ++page) {
        auto* label = new PageSelectorLabel(window);
        label->setObjectName(QStringLiteral("LabelSelectPage%1").arg(page + 1));
        label->setAlignment(Qt::AlignCenter);
        connect(label, &PageSelectorLabel::clicked, this, [this, page] { selectorClicked(page); });
        connect(label, &PageSelectorLabel::fitRequested, this, &PageSwitcher::fitCaptions);
        m_selectors.append(label);
    }
    retranslate();
}

void PageSwitcher::addPagePanel(int page, QWidget* panel)
{
    m_panels[page].append(panel);
}

void PageSwitcher::selectorClicked(int page)
{
    if (page != m_currentPage)
        SetPageControlShow(page);
}

void PageSwitcher::SetPageControlShow(int page)
{
    if (page >= 0 && page <= 2) {
        for (int other = 0; other < 3; ++other) {
            if (other == page)
                continue;
            for (QWidget* w : m_panels[other])
                w->hide();
            m_images[other]->hide();
        }
        m_images[page]->show();
        m_images[page]->raise();
        for (QWidget* w : m_panels[page]) {
            w->show();
            w->raise();
        }
        for (int i = 0; i < 3; ++i) {
            m_selectors[i]->raise();
            m_selectors[i]->setCursor(i == page ? Qt::ArrowCursor : Qt::PointingHandCursor);
            m_selectors[i]->setProperty("current", i == page);
            m_selectors[i]->setStyleSheet(i == page ? QStringLiteral("color: #eaf6fb;") : QStringLiteral("color: #9fb3c4;"));
        }
    }
    m_currentPage = page;
}

void PageSwitcher::retranslate()
{
    m_selectors[0]->setText(tr("QuickSet"));
    m_selectors[1]->setText(tr("Program"));
    m_selectors[2]->setText(tr("AutoTest"));
    fitCaptions();
}

void PageSwitcher::fitCaptions()
{
    // All three tabs share the size the longest caption allows.
    double pt = 1000;
    for (PageSelectorLabel* l : m_selectors)
        pt = std::min(pt, l->fittingPointSize());
    for (PageSelectorLabel* l : m_selectors)
        l->applyPointSize(pt);
}

} // namespace vd
