#pragma once
#include "ListAreaExchange.h"
#include "ListProgramModel.h"

#include <QCoreApplication>
#include <QString>

class QWidget;

namespace vd {

// What the Program page tells and asks the operator, in the language current when shown.
class ProgramMessages
{
    Q_DECLARE_TR_FUNCTIONS(vd::ProgramMessages)

public:
    enum class Activity { Exchange, Download, Run };

    static QString question(ListQuestion question);
    // The message box text for how an exchange ended; empty when there is nothing to say.
    static QString exchangeResult(ListExchangeResult result);
    static QString badRow(const ListRowCheck& check, double cvMax, double ccMax);
    static QString notConnected();
    // The window's notice when a lost link stopped a list exchange, a download or a run.
    static QString linkLost(Activity activity);

    // Warning icon, Yes and No (No is the default); true for Yes.
    static bool ask(QWidget* parent, ListQuestion question);
    // Error icon and OK, with a beep.
    static void showError(QWidget* parent, const QString& text);
};

} // namespace vd
