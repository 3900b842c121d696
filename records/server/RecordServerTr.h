#pragma once

#include <QCoreApplication>
#include <QString>

namespace vd::recordserver {

// The record server's messages share one translation context, whichever file says them.
inline QString tr(const char* text)
{
    return QCoreApplication::translate("vd::RecordServer", text);
}

} // namespace vd::recordserver
