#include "LivePlot.h"

#include "ReadingStore.h"
#include "SeriesPlottable.h"

#include <QContextMenuEvent>
#include <QMenu>

namespace vd {

LivePlot::LivePlot(ReadingStore* store, QWidget* parent)
    : ReadingPlot(store, parent)
{
    setObjectName(QStringLiteral("iPlotPower"));
    setContextMenuPolicy(Qt::DefaultContextMenu);
    channel(0)->setName(QStringLiteral("Voltage"));
    channel(1)->setName(QStringLiteral("Current"));
    channel(2)->setName(QStringLiteral("DVM"));
    for (int c = 3; c < ChannelCount; ++c) {
        const int output = ReadingStore::outputOf(c);
        channel(c)->setName((c == ReadingStore::channelOf(output, 0) ? QStringLiteral("Voltage %1")
                                                                      : QStringLiteral("Current %1"))
                                .arg(output));
    }

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenuPlotPower"));
    m_resume = addMenuAction("PopupMenuPlotPowerResume");
    m_zoomToFit = addMenuAction("PopupMenuPlotPowerZoomToFit");
    m_menu->addSeparator();
    m_zoomIn = addMenuAction("PopupMenuPlotPowerZoomIn");
    m_zoomOut = addMenuAction("PopupMenuPlotPowerZoomOut");
    m_menu->addSeparator();
    m_displayPlot = addMenuAction("PopupMenuPlotPowerDisplayPlot");

    connect(m_resume, &QAction::triggered, this, &LivePlot::resumeTracking);
    connect(m_zoomToFit, &QAction::triggered, this, &LivePlot::autoScale);
    connect(m_zoomIn, &QAction::triggered, this, &LivePlot::zoomIn);
    connect(m_zoomOut, &QAction::triggered, this, &LivePlot::zoomOut);
    connect(m_displayPlot, &QAction::triggered, this, &LivePlot::displayPlotRequested);
    retranslate();
}

QAction* LivePlot::addMenuAction(const char* objectName)
{
    QAction* action = m_menu->addAction(QString());
    action->setObjectName(QString::fromLatin1(objectName));
    return action;
}

void LivePlot::retranslate()
{
    ReadingPlot::retranslate();
    m_resume->setText(tr("Resume Tracking(&R)"));
    m_zoomToFit->setText(tr("AutoScale(&S)"));
    m_zoomIn->setText(tr("Zoom In(&I)"));
    m_zoomOut->setText(tr("Zoom Out(&O)"));
    m_displayPlot->setText(tr("Display Plot(&P)"));
}

void LivePlot::contextMenuEvent(QContextMenuEvent* event)
{
    m_menu->popup(event->globalPos());
    event->accept();
}

void LivePlot::mouseDoubleClickEvent(QMouseEvent* event)
{
    QCustomPlot::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit displayPlotRequested();
}

} // namespace vd
