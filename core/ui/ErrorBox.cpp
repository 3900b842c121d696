#include "ErrorBox.h"

#include <cstdio>

#include <QApplication>
#include <QMessageBox>

namespace vd {

namespace {
const char kInformedText[] = "vd_informedText";
}

void ErrorBox::MyErrorProc(const QString& message, QWidget* parent)
{
    QApplication::beep();
    QMessageBox box(QMessageBox::Information, QStringLiteral("Error"), message, QMessageBox::Ok,
                    parent ? parent : QApplication::activeWindow());
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.exec();
}

void ErrorBox::inform(const QString& message, QWidget* parent)
{
    // Nobody may be at the bench: the station's journal has it too.
    std::fputs((message + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    QApplication::beep();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* open = qobject_cast<QMessageBox*>(w);
        if (open && open->isVisible() && open->property(kInformedText).toString() == message) {
            open->raise();
            return;
        }
    }
    QWidget* owner = parent ? parent : QApplication::activeWindow();
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Error"), message,
                                QMessageBox::Ok, owner);
    box->setObjectName(QStringLiteral("ErrorBox"));
    box->setProperty(kInformedText, message);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

} // namespace vd
