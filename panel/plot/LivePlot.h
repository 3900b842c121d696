#pragma once

#include "ReadingPlot.h"

class QAction;
class QMenu;

namespace vd {

// The main window's strip chart `iPlotPower` with its right-click menu
// `PopupMenuPlotPower`. Channel titles stay "Voltage", "Current", "DVM" in
// both languages.
class LivePlot : public ReadingPlot
{
    Q_OBJECT
public:
    explicit LivePlot(ReadingStore* store, QWidget* parent = nullptr);

    QMenu* popupMenu() const { return m_menu; }

signals:
    void displayPlotRequested();

protected:
    void retranslate() override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QAction* addMenuAction(const char* objectName);

    QMenu* m_menu = nullptr;
    QAction* m_resume = nullptr;
    QAction* m_zoomToFit = nullptr;
    QAction* m_zoomIn = nullptr;
    QAction* m_zoomOut = nullptr;
    QAction* m_displayPlot = nullptr;
};

} // namespace vd
