// Proportional placement of the main window's controls: fractions of the
// background's width (left, width) and height (top, height).
#include "MainWindow.h"

#include "Led.h"
#include "ProportionalLayout.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <cmath>

namespace vd {
namespace {
using A = Placement::Aspect;

struct Row
{
    const char* name;
    Placement placement;
};

constexpr double kTitleButtonRatio = 189.0 / 73.0;
constexpr double kDisplayRatio = 148.0 / 28.0;
constexpr double kSwitchRatio = 44.0 / 94.0;

const Row kPlacements[] = {
    {"ImagePage1", {0.682, 0.1043, 480.0 / 1530.0, 897.0 / 1055.0}},
    {"ImagePage2", {0.682, 0.1043, 480.0 / 1530.0, 897.0 / 1055.0}},
    {"ImagePage3", {0.682, 0.1043, 480.0 / 1530.0, 897.0 / 1055.0}},
    {"LabelSelectPage1", {0.685, 0.118, 0.085, 0.029}},
    {"LabelSelectPage2", {0.773, 0.118, 0.06, 0.029}},
    {"LabelSelectPage3", {0.837, 0.118, 0.086, 0.029}},
    {"ImageButtonSystemConfig", {0.02, 0.012, 0, 0.07, A::WidthFromHeight, kTitleButtonRatio}},
    {"ImageButtonSystemSave", {0.16, 0.012, 0, 0.07, A::WidthFromHeight, kTitleButtonRatio}},
    {"ImageButtonSystemOpen", {0.30, 0.012, 0, 0.07, A::WidthFromHeight, kTitleButtonRatio}},
    {"ImageButtonSystemHelp", {0.44, 0.012, 0, 0.07, A::WidthFromHeight, kTitleButtonRatio}},
    {"ImageButtonConsole", {0.58, 0.012, 0, 0.07, A::WidthFromHeight, kTitleButtonRatio}},
    {"iPlotPower", {0.015, 0.115, 0.648, 0.39}},
    {"iKnobVoltage", {0.015, 0.54, 0.155, 0.233}},
    {"iKnobCurrent", {0.35, 0.54, 0.155, 0.233}},
    {"iAnalogVoltageRealValue", {0.174, 0.567, 0.142, 0, A::HeightFromWidth, kDisplayRatio}},
    {"iAnalogCurrentRealValue", {0.509, 0.567, 0.142, 0, A::HeightFromWidth, kDisplayRatio}},
    {"iAnalogVoltageSetValue", {0.174, 0.642, 0.142, 0, A::HeightFromWidth, kDisplayRatio}},
    {"iAnalogCurrentSetValue", {0.509, 0.642, 0.142, 0, A::HeightFromWidth, kDisplayRatio}},
    {"LabelVoltageNotice", {0.176, 0.693, 0.151, 0.082}},
    {"LabelCurrentNotice", {0.511, 0.693, 0.151, 0.082}},
    {"ImageOutputState", {0.03, 0.807, 0, 0.103, A::WidthFromHeight, kSwitchRatio}},
    {"ImageSenseState", {0.18, 0.807, 0, 0.103, A::WidthFromHeight, kSwitchRatio}},
    {"LabelChannel", {0.40, 0.818, 0.06, 0.03}},
    {"ComboBoxChannel", {0.40, 0.852, 0.07, 0.036}},
    {"LabelChannelStrip", {0.40, 0.892, 0.155, 0.058}},
    {"iLedRX", {0.56, 0.822, 0, 0.02, A::WidthFromHeight, 2.0}},
    {"iLedTX", {0.56, 0.884, 0, 0.02, A::WidthFromHeight, 2.0}},
    {"LabelPCControlNotice", {0.018, 0.915, 0.17, 0.028, A::None, 1.0, 150}},
    {"LabelStatusBarModel", {0.026, 0.967, 0.16, 0.028}},
    {"LabelStatusBarInstance", {0.19, 0.967, 0.12, 0.028}},
    {"LabelStatusBarSystem", {0.312, 0.967, 0.125, 0.028}},
    {"LabelStatusBarComm", {0.44, 0.967, 0.12, 0.028}},
    {"LabelStatusBarNotice", {0.56, 0.967, 0.2, 0.028}},
    {"LabelStatusBarFolder", {0.76, 0.967, 0.23, 0.028}},
    // The record server's waiting runs take the folder note's place while they wait.
    {"LabelStatusBarSpool", {0.76, 0.967, 0.23, 0.028}},
    {"LabelStatusBarPort", {0.56, 0.967, 0.2, 0.028}},
    {"iAnalogDVMVoltageValue", {0.73, 0.025, 0, 0.05, A::WidthFromHeight, kDisplayRatio}},
    {"PanelHotKeyMain", {0.698, 0.169, 0.282, 0.248}},
    {"PanelVoltageSweepMain", {0.698, 0.454, 0.282, 0.232}},
    {"PanelCustomSetValueMain", {0.698, 0.723, 0.282, 0.205}},
    {"PanelProgramSetMain", {0.696, 0.169, 0.286, 0.517}},
    {"PanelProgramRunMain", {0.696, 0.72, 0.286, 0.213}},
    {"PanelTestSetMain", {0.696, 0.169, 0.286, 0.55}},
    {"PanelTestRunMain", {0.696, 0.746, 0.286, 0.186}},
    {"PanelProgramRunGuage", {0.698, 0.9615, 0.28, 0.028}},
};
} // namespace

void MainWindow::placeControls()
{
    m_layout = new ProportionalLayout(this);
    for (const Row& row : kPlacements) {
        // Only this window's direct controls; its dialogs carry names of their own.
        if (QWidget* found = findChild<QWidget*>(QLatin1String(row.name), Qt::FindDirectChildrenOnly))
            m_layout->addWidget(found, row.placement);
    }
}

// Labels that follow another control by pixels rather than by fraction.
void MainWindow::placeDependentLabels()
{
    const int minLeft = int(std::lround(width() * 0.595));
    auto besideLamp = [minLeft](QLabel* label, const QWidget* lamp) {
        const int left = std::max(lamp->geometry().right() + 1 + 2, minLeft);
        label->setGeometry(left, lamp->y() - 4, 30, lamp->height() + 8);
    };
    besideLamp(m_labelRx, m_ledRx);
    besideLamp(m_labelTx, m_ledTx);
}

QPoint MainWindow::startupPosition(const QSize& screen, const QSize& window)
{
    // Small screens get the window in the corner, larger ones centred.
    if (screen.width() <= 1024 || screen.height() <= 768)
        return {0, 0};
    return {(screen.width() - window.width()) / 2, (screen.height() - window.height()) / 2};
}

void MainWindow::showStartUp()
{
    resize(1014, 704);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(startupPosition(screen->geometry().size(), size()));
    showMaximized();
}

} // namespace vd
