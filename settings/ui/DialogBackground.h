#pragma once
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>
#include <QWidget>

namespace vd {

// The stretched background of the small dialogs, shaded from the palette's
// window colour so captions (window text) stay readable under any theme.
inline void paintDialogBackground(QWidget& dialog)
{
    QPainter painter(&dialog);
    QLinearGradient gradient(0, 0, 0, dialog.height() + 1);
    const QColor window = dialog.palette().color(QPalette::Window);
    gradient.setColorAt(0.0, window.lighter(112));
    gradient.setColorAt(1.0, window.darker(112));
    painter.fillRect(QRect(0, 0, dialog.width(), dialog.height() + 1), gradient);
}

} // namespace vd
