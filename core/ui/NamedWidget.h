#pragma once
#include <QComboBox>
#include <QLatin1String>
#include <QWidget>

namespace vd {

// A control known by its object name: the lock list, the settings, the
// language tables and the tests all find it so.
template <class Widget>
Widget* makeNamed(QWidget* parent, const char* name)
{
    auto* widget = new Widget(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A selector of the sequence pages (step counts, file numbers): a long list
// opens tall, and the box stays narrow whatever its longest entry.
inline QComboBox* makeNamedSelector(QWidget* parent, const char* name)
{
    auto* combo = makeNamed<QComboBox>(parent, name);
    combo->setMaxVisibleItems(15);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(3);
    return combo;
}

} // namespace vd
