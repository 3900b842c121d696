#include "ControlLocker.h"

#include "Availability.h"

#include <QWidget>

namespace vd {
namespace {
QWidget* findOwnControl(QWidget* window, const QString& name)
{
    const auto candidates = window->findChildren<QWidget*>(name);
    for (QWidget* w : candidates) {
        if (w->window() == window)
            return w;
    }
    return nullptr;
}

void LockControl(QWidget* control, bool enabled, const QStringList& exceptions)
{
    if (control && !exceptions.contains(control->objectName()))
        control->setEnabled(enabled && !isUnavailable(control));
}
} // namespace

const QStringList& LockableControls()
{
    static const QStringList names = {
        QStringLiteral("iPlotPower"), QStringLiteral("iKnobVoltage"), QStringLiteral("iKnobCurrent"),
        QStringLiteral("ImageButtonSystemConfig"), QStringLiteral("ImageButtonSystemSave"),
        QStringLiteral("ImageButtonSystemOpen"), QStringLiteral("ImageOutputState"),
        QStringLiteral("ImageSenseState"), QStringLiteral("PanelHotKeyMain"),
        QStringLiteral("PanelVoltageSweepMain"), QStringLiteral("PanelCustomSetValueMain"),
        QStringLiteral("PanelProgramRunMain"), QStringLiteral("PanelProgramSetMain"),
        QStringLiteral("PanelProgramRunOption"), QStringLiteral("PanelTestSetMain"),
        QStringLiteral("PanelTestRunMain"), QStringLiteral("ComboBoxChannel"),
    };
    return names;
}

void LockFormControls(QWidget* window, bool enabled, const QStringList& exceptions)
{
    for (const QString& name : LockableControls())
        LockControl(findOwnControl(window, name), enabled, exceptions);
    for (const QString& name : exceptions) {
        if (QWidget* w = findOwnControl(window, name))
            w->setEnabled(!isUnavailable(w));
    }
}

const QStringList& LockExceptions(LockReason reason)
{
    static const QStringList identification{
        QStringLiteral("ImageButtonSystemConfig"), QStringLiteral("ImageButtonSystemSave"),
        QStringLiteral("ImageButtonSystemOpen"),   QStringLiteral("iPlotPower"),
        QStringLiteral("PanelProgramSetMain"),     QStringLiteral("PanelTestSetMain")};
    static const QStringList sweep{QStringLiteral("PanelVoltageSweepMain"), QStringLiteral("iPlotPower")};
    static const QStringList program{QStringLiteral("PanelProgramRunMain")};
    static const QStringList test{QStringLiteral("PanelTestRunMain")};
    switch (reason) {
    case LockReason::AwaitingIdentification:
        return identification;
    case LockReason::VoltageSweep:
        return sweep;
    case LockReason::ListDownload:
    case LockReason::ProgramRun:
        return program;
    case LockReason::TestStep:
    case LockReason::TestRun:
        return test;
    }
    return identification;
}

void LockFormControls(QWidget* window, LockReason reason, bool locked)
{
    if (locked)
        LockFormControls(window, false, LockExceptions(reason));
    else
        LockFormControls(window, true);
}

} // namespace vd
