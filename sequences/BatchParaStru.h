#pragma once

namespace vd {

// The batch edit the auto-test and list-program pages both offer: whether it fills the set
// voltage, the set current and the delay, and with which values. Sections TestPara and
// ProgramPara keep it under the same keys and defaults (BatchParaFile).
struct BatchParaStru
{
    bool CheckSetV = true;
    double SetVFrom = 5.0;
    double SetVTo = 5.0;
    bool CheckSetC = true;
    double SetCFrom = 1.0;
    double SetCTo = 1.0;
    bool CheckDelay = true;
    double DelayTime = 1.0;
};

} // namespace vd
