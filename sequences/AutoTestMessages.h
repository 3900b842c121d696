#pragma once

#include "AutoTestRun.h"

#include <QCoreApplication>
#include <QString>

namespace vd {

// What an auto test tells the operator, in the current language: the page shows these in its
// boxes, the scheme runner writes them to standard error.
class AutoTestMessages
{
    Q_DECLARE_TR_FUNCTIONS(vd::AutoTestMessages)

public:
    // Why Step or Run refused (cvMax, ccMax: the limits the check used); empty for a refusal the
    // operator cannot cause (busy, a step outside the scheme).
    static QString refusal(const AutoTestRun::Check& check, double cvMax, double ccMax);
    static QString linkLost();
    // A finished run or step whose records were not kept.
    static QString recordFailure(const AutoTestRun::Outcome& outcome);
    static QString verdict(bool passed);
};

} // namespace vd
