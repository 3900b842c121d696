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

// Who locks the window, and what each leaves usable: the one lock list.
enum class LockReason {
    AwaitingIdentification,  // connection set-up before the instrument answered
    VoltageSweep,
    ListDownload,
    ProgramRun,
    TestStep,
    TestRun,
};
const QStringList& LockExceptions(LockReason reason);

// Locks for `reason` (its exceptions stay usable), or unlocks everything.
void LockFormControls(QWidget* window, LockReason reason, bool locked);

} // namespace vd
