#include "PageSwitcher.h"

#include "MainBackground.h"

#include <QMouseEvent>

namespace vd {

void PageSelectorLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
    QLabel::mousePressEvent(event);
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
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
        connect(label, &PageSelectorLabel::clicked, this, [this, page] { selectorClicked(page); });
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
}

} // namespace vd
