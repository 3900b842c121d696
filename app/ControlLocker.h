#pragma once
#include <QStringList>

class QWidget;

namespace vd {

// The lockable controls of the main window, in locking order.
const QStringList& LockableControls();

// `LockFormControls`: sets the enabled state of every lockable control except
// the exceptions, then enables every exception. Controls are found by
// objectName among the widgets of `window` itself (not of its dialogs), so a
// component that adds one of these controls takes part without registering.
void LockFormControls(QWidget* window, bool enabled, const QStringList& exceptions = {});

} // namespace vd
