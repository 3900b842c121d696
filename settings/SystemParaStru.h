#pragma once

#include <QString>
#include <QtGlobal>

namespace vd {

// The process-wide system settings record (section SystemPara plus the sweep
// values and the model limits found at identification).
struct SystemParaStru
{
    QString CommPort;
    int CommBaud = 9600;
    quint8 CommParity = 0;  // 0 none, 1 odd, 2 even
    QString InstrumentFamily = QStringLiteral("auto");  // "auto" or a family's id
    bool AutoDetectLanguage = true;
    int ManualLanguage = 0;  // 0 Chinese, non-zero English
    double ModelVoltageLimit = 0;  // from the model table, never stored
    double ModelCurrentLimit = 0;
    double CV_DirectKey = 0.01;
    double CV_PageUpDown = 1;
    double CV_MouseScroll = 0.01;
    double CV_MAX = 120;
    double CC_DirectKey = 0.01;
    double CC_PageUpDown = 1;
    double CC_MouseScroll = 0.01;
    double CC_MAX = 30;
    double VoltSweepStart = 1;
    double VoltSweepStop = 10;
    double VoltSweepStep = 1;
    double VoltSweepDelay = 1;
};

} // namespace vd
