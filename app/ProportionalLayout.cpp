#include "ProportionalLayout.h"

#include <QWidget>
#include <QWidgetItem>
#include <cmath>

namespace vd {

ProportionalLayout::ProportionalLayout(QWidget* parent)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

ProportionalLayout::~ProportionalLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void ProportionalLayout::addWidget(QWidget* widget, const Placement& placement)
{
    addChildWidget(widget);
    m_entries.append({new QWidgetItem(widget), placement});
    invalidate();
}

void ProportionalLayout::addRow(QWidget* widget, Placement first, int row, double rowStep)
{
    first.top += rowStep * row;
    addWidget(widget, first);
}

void ProportionalLayout::addItem(QLayoutItem* item)
{
    m_entries.append({item, Placement{}});
}

QSize ProportionalLayout::sizeHint() const
{
    return {1014, 704};
}

QSize ProportionalLayout::minimumSize() const
{
    return {0, 0};
}

QLayoutItem* ProportionalLayout::itemAt(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).item : nullptr;
}

QLayoutItem* ProportionalLayout::takeAt(int index)
{
    if (index < 0 || index >= m_entries.size())
        return nullptr;
    return m_entries.takeAt(index).item;
}

int ProportionalLayout::count() const
{
    return m_entries.size();
}

QRect ProportionalLayout::placedRect(const Placement& p, const QSize& area) const
{
    const double W = area.width();
    const double H = area.height();
    int x = int(std::lround(W * p.left));
    int y = int(std::lround(H * p.top));
    int w = int(std::lround(W * p.width));
    int h = int(std::lround(H * p.height));
    switch (p.aspect) {
    case Placement::Aspect::WidthFromHeight:
        w = int(std::lround(h * p.ratio));
        break;
    case Placement::Aspect::HeightFromWidth:
        h = int(std::lround(w / p.ratio));
        break;
    case Placement::Aspect::SizeHint:
    case Placement::Aspect::None:
        break;
    }
    return {x, y, w + p.extraWidth, h};
}

void ProportionalLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const int w = rect.width();
    const int h = rect.height();
    // Tiny size changes (a frame settling, a 1-pixel drag) do not move controls.
    if (std::abs(w - m_layoutWidth) <= 2 && std::abs(h - m_layoutHeight) <= 2) {
        m_layoutWidth = w;
        m_layoutHeight = h;
        return;
    }
    QWidget* owner = parentWidget();
    const bool wasEnabled = owner && owner->updatesEnabled();
    if (wasEnabled)
        owner->setUpdatesEnabled(false);
    for (const Entry& e : m_entries) {
        QRect r = placedRect(e.placement, rect.size());
        if (e.placement.aspect == Placement::Aspect::SizeHint)
            r.setSize(e.item->sizeHint());
        // Hidden widgets (the other pages) are placed too, so they are in
        // place when shown; QWidgetItem would skip them.
        if (QWidget* w = e.item->widget())
            w->setGeometry(r.translated(rect.topLeft()));
        else
            e.item->setGeometry(r.translated(rect.topLeft()));
    }
    m_layoutWidth = w;
    m_layoutHeight = h;
    ++m_fullPasses;
    if (wasEnabled)
        owner->setUpdatesEnabled(true);
}

} // namespace vd
