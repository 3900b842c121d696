#include "ProgramMessages.h"

#include <QApplication>
#include <QMessageBox>

namespace vd {

namespace {
QString twoLines(const QString& first, const QString& second)
{
    return first + QLatin1Char('\n') + second;
}

QString titleFor(QWidget* parent)
{
    return parent ? parent->window()->windowTitle() : QString();
}
} // namespace

QString ProgramMessages::question(ListQuestion question)
{
    switch (question) {
    case ListQuestion::ConfirmPartition:
        return twoLines(tr("To set area mode will delete the original list files in the power supply!"),
                        tr("Do you want to continue?"));
    case ListQuestion::NoPartition:
        return twoLines(tr("Area mode has not been set yet!"), tr("Do you set it now?"));
    case ListQuestion::PartitionDiffers:
        return twoLines(tr("The current area mode is not the same as that in the power supply!"),
                        tr("Do you want to reset the area mode and then continue?"));
    }
    return QString();
}

QString ProgramMessages::exchangeResult(ListExchangeResult result)
{
    switch (result) {
    case ListExchangeResult::LinkFailure:
        return tr("Communication error or the function is unavailable!");
    case ListExchangeResult::PartitionFailed:
        return tr("Setting error!");
    case ListExchangeResult::NotConnected:
        return notConnected();
    case ListExchangeResult::Busy:
    case ListExchangeResult::LinkLost:  // told by the window with every other sequence stopped so
    case ListExchangeResult::Done:
    case ListExchangeResult::Declined:
    case ListExchangeResult::BadRow:  // needs the row: badRow()
        break;
    }
    return QString();
}

QString ProgramMessages::badRow(const ListRowCheck& check, double cvMax, double ccMax)
{
    const QString value = ListProgramModel::formatCell(check.value);
    switch (check.fault) {
    case ListRowFault::NegativeValue:
        return tr("Step %1 holds a negative value: nothing was sent.").arg(check.row);
    case ListRowFault::VoltageAboveMaximum:
        return tr("Step %1: the voltage %2 V is above the instrument's maximum of %3 V: nothing was sent.")
            .arg(check.row)
            .arg(value, ListProgramModel::formatCell(cvMax));
    case ListRowFault::CurrentAboveMaximum:
        return tr("Step %1: the current %2 A is above the instrument's maximum of %3 A: nothing was sent.")
            .arg(check.row)
            .arg(value, ListProgramModel::formatCell(ccMax));
    case ListRowFault::DelayOutOfRange:
        return tr("Step %1: the delay %2 S does not fit between 0 and 86400 S: nothing was sent.")
            .arg(check.row)
            .arg(value);
    case ListRowFault::None:
        break;
    }
    return QString();
}

QString ProgramMessages::notConnected()
{
    return tr("The instrument is not connected: nothing was sent.");
}

QString ProgramMessages::linkLost(Activity activity)
{
    switch (activity) {
    case Activity::Download:
        return tr("List download stopped: the link to the instrument was lost");
    case Activity::Run:
        return tr("Program run stopped: the link to the instrument was lost");
    case Activity::Exchange:
        break;
    }
    return tr("Area mode exchange stopped: the link to the instrument was lost");
}

bool ProgramMessages::ask(QWidget* parent, ListQuestion q)
{
    QMessageBox box(QMessageBox::Warning, titleFor(parent), question(q), QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("ProgramQuestionBox"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void ProgramMessages::showError(QWidget* parent, const QString& text)
{
    if (text.isEmpty())
        return;
    QApplication::beep();
    QMessageBox box(QMessageBox::Critical, titleFor(parent), text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ProgramErrorBox"));
    box.exec();
}

} // namespace vd
