#pragma once
#include <QVariant>
#include <QWidget>

namespace vd {

// A control the instrument gives no use to (no remote sense, no list memory): disabled, with
// the reason as its tooltip, and kept so by the window's locking, which would otherwise
// enable it again with everything else.
inline void setUnavailable(QWidget* control, bool unavailable, const QString& reason = QString())
{
    control->setProperty("vd_unavailable", unavailable);
    control->setToolTip(unavailable ? reason : QString());
    control->setEnabled(!unavailable);
}

inline bool isUnavailable(const QWidget* control)
{
    return control->property("vd_unavailable").toBool();
}

} // namespace vd
