#include "AutoTestMessages.h"

namespace vd {

QString AutoTestMessages::refusal(const AutoTestRun::Check& check, double cvMax, double ccMax)
{
    switch (check.refusal) {
    case AutoTestRun::Refusal::NotConnected:
        return tr("The instrument is not connected: the test was not started.");
    case AutoTestRun::Refusal::ValueOutOfRange:
        return tr("Step %1: the set voltage or current is negative or above the maximum (%2 V, %3 A). "
                  "The test was not started.")
            .arg(check.step)
            .arg(TestStep::numberText(cvMax, 3), TestStep::numberText(ccMax, 3));
    case AutoTestRun::Refusal::DelayOutOfRange:
        return tr("Step %1: the delay is negative or too long to wait for. The test was not started.")
            .arg(check.step);
    case AutoTestRun::Refusal::None:
    case AutoTestRun::Refusal::Busy:
    case AutoTestRun::Refusal::NoSteps:
        break;
    }
    return QString();
}

QString AutoTestMessages::linkLost()
{
    return tr("The link to the instrument was lost: the test was stopped and nothing was recorded.");
}

QString AutoTestMessages::recordFailure(const AutoTestRun::Outcome& outcome)
{
    // A refused file already says so in its text; the database's own words need the headline.
    if (outcome.recordStatus == RecordStatus::FileError)
        return outcome.recordError;
    return RecordDatabase::fileErrorText() + QLatin1Char('\n') + outcome.recordError;
}

QString AutoTestMessages::verdict(bool passed)
{
    return passed ? tr("Pass the test!") : tr("Fail the test!");
}

} // namespace vd
