#pragma once

#include <QString>

namespace vd {

// The stable name (a symlink) under which the program finds the simulator's terminal.
namespace SimDeviceLink {

// Points linkPath at target, replacing whatever is there. The new link is made beside the
// old one and renamed over it, so a program opening the path never finds it missing or
// half made. owner only makes the temporary name unique.
bool point(const QString& linkPath, const QString& target, const void* owner);

// Removes linkPath only while it still points at target: another simulator may have
// taken the path over since.
void removeIfPointsAt(const QString& linkPath, const QString& target);

} // namespace SimDeviceLink
} // namespace vd
