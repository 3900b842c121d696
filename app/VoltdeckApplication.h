#pragma once
#include <QApplication>

namespace vd {

// The application object: any exception that escapes an event handler ends
// in one place, which beeps and shows the "Error" box; the program goes on.
class VoltdeckApplication : public QApplication
{
    Q_OBJECT
public:
    VoltdeckApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // The application's error box (ErrorBox::MyErrorProc).
    static void MyErrorProc(const QString& message);
    void applyBenchTheme();
    // SIGTERM and SIGINT close the main window exactly like its close button.
    void closeOnTerminationSignals(QWidget* mainWindow);
};

} // namespace vd
