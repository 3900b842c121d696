#include "ErrorBox.h"

#include <QApplication>
#include <QMessageBox>

namespace vd {

void ErrorBox::MyErrorProc(const QString& message, QWidget* parent)
{
    QApplication::beep();
    QMessageBox box(QMessageBox::Information, QStringLiteral("Error"), message, QMessageBox::Ok,
                    parent ? parent : QApplication::activeWindow());
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.exec();
}

} // namespace vd
