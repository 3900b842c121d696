// An exception escaping an event handler ends in the "Error" box and the
// program goes on with its next event.
#include "VoltdeckApplication.h"

#include <QMessageBox>
#include <QTimer>
#include <QtTest>
#include <stdexcept>

using namespace vd;

class TestErrorBox : public QObject
{
    Q_OBJECT

private slots:
    void escapedExceptionShowsErrorBoxAndTheProgramGoesOn()
    {
        QStringList titles;
        QStringList texts;
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    titles << box->windowTitle();
                    texts << box->text();
                    box->done(QMessageBox::Ok);
                }
            }
        });
        closer.start(20);
        QTimer::singleShot(0, this, [] { throw std::runtime_error("port exploded"); });
        bool later = false;
        QTimer::singleShot(50, this, [&later] { later = true; });
        QTRY_VERIFY(later);
        QCOMPARE(texts, QStringList{QStringLiteral("port exploded")});
        QCOMPARE(titles, QStringList{QStringLiteral("Error")});
    }
};

int main(int argc, char** argv)
{
    VoltdeckApplication app(argc, argv);
    TestErrorBox test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_errorbox.moc"
