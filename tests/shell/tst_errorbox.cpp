// An exception escaping an event handler ends in the "Error" box and the
// program goes on with its next event.
#include "ErrorBox.h"
#include "PlotHistorySetup.h"
#include "PlotWindow.h"
#include "ReadingStore.h"
#include "SettingsStore.h"
#include "Translations.h"
#include "VoltdeckApplication.h"
#include "Waits.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

using namespace vd;

namespace {

struct ShownBox
{
    QString objectName;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Records and closes every message box shown while it lives; it polls from a
// timer, so it also runs inside a box's own event loop.
class BoxCloser : public QObject
{
public:
    BoxCloser()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    boxes.append({box->objectName(), box->windowTitle(), box->text(), box->icon()});
                    box->done(QMessageBox::Ok);
                }
            }
        });
        m_timer.start(20);
    }
    QList<ShownBox> boxes;

private:
    QTimer m_timer;
};

QList<QMessageBox*> visibleBoxes()
{
    QList<QMessageBox*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            boxes.append(box);
    }
    return boxes;
}

bool hasChinese(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

} // namespace

class TestErrorBox : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Translations::apply(1); }
    void plotWindowErrorsUseTheErrorBox_data();
    void plotWindowErrorsUseTheErrorBox();
    void plotWindowStaysOpenWhileAFileLoadsOrSaves_data();
    void plotWindowStaysOpenWhileAFileLoadsOrSaves();
    void programCloseEndsABusyPlotWindowQuietly();
    void plotHistoryFailureInformsWithoutWaiting();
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
    void informingBoxWaitsForNobody()
    {
        // What happens while nobody is at the bench is told in a box that returns at once,
        // holds no input from the window, and is raised rather than stacked when said again.
        QWidget window;
        window.show();
        QElapsedTimer t;
        t.start();
        ErrorBox::inform(QStringLiteral("instrument gone"), &window);
        ErrorBox::inform(QStringLiteral("instrument gone"), &window);
        ErrorBox::inform(QStringLiteral("log folder full"), &window);
        QVERIFY2(t.elapsed() < 1000, qPrintable(QString::number(t.elapsed())));
        QStringList shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                QCOMPARE(box->objectName(), QStringLiteral("ErrorBox"));
                QCOMPARE(box->windowTitle(), QStringLiteral("Error"));
                QCOMPARE(box->windowModality(), Qt::NonModal);
                shown << box->text();
            }
        shown.sort();
        QCOMPARE(shown, (QStringList{QStringLiteral("instrument gone"), QStringLiteral("log folder full")}));
        QVERIFY(!QApplication::activeModalWidget());
        BoxCloser closer;
        QTRY_COMPARE(closer.boxes.size(), 2);
    }
};

void TestErrorBox::plotWindowErrorsUseTheErrorBox_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<quint8>("language");
    for (const char* action : {"load a file that is not a plot file", "save into a missing folder",
                               "save the picture into a missing folder"}) {
        QTest::addRow("%s, Chinese", action) << QString::fromLatin1(action) << quint8(0);
        QTest::addRow("%s, English", action) << QString::fromLatin1(action) << quint8(1);
    }
}

void TestErrorBox::plotWindowErrorsUseTheErrorBox()
{
    QFETCH(QString, action);
    QFETCH(quint8, language);
    Translations::apply(language);
    QTemporaryDir dir;
    ReadingStore store;
    store.append(0, 1.0, 5.0);
    PlotWindow window(&store);
    window.show();
    BoxCloser closer;

    QString expected;
    if (action.startsWith(QLatin1String("load"))) {
        const QString path = dir.filePath(QStringLiteral("notes.plt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("shopping list\n");
        f.close();
        QVERIFY(!window.openPlotFile(path));
        expected = QCoreApplication::translate("vd::PltFile", "The file \"%1\" is not a plot file (line 1).")
                       .arg(QDir::toNativeSeparators(path));
    } else if (action.contains(QLatin1String("picture"))) {
        QVERIFY(!window.savePictureAs(dir.filePath(QStringLiteral("missing/plot.bmp"))));
    } else {
        QVERIFY(!window.savePlotFileAs(dir.filePath(QStringLiteral("missing/plot.plt"))));
    }
    QTRY_COMPARE(closer.boxes.size(), 1);
    const ShownBox box = closer.boxes.first();
    QCOMPARE(box.objectName, QStringLiteral("ErrorBox"));
    QCOMPARE(box.title, QStringLiteral("Error"));
    QCOMPARE(box.icon, QMessageBox::Information);
    if (!expected.isEmpty())
        QCOMPARE(box.text, expected);
    QCOMPARE(hasChinese(box.text), language == 0);
    QVERIFY(window.isVisible());
}

void TestErrorBox::plotWindowStaysOpenWhileAFileLoadsOrSaves_data()
{
    QTest::addColumn<bool>("saving");
    QTest::newRow("loading") << false;
    QTest::newRow("saving") << true;
}

void TestErrorBox::plotWindowStaysOpenWhileAFileLoadsOrSaves()
{
    QFETCH(bool, saving);
    QTemporaryDir dir;
    // Loading reads from a pipe, which holds the work until the test opens
    // the other end; saving writes enough points to take far longer than the
    // first pass of the window's wait.
    const QString path = dir.filePath(QStringLiteral("held.plt"));
    if (!saving)
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    ReadingStore store;
    const int points = saving ? 1500000 : 10;
    for (int i = 0; i < points; ++i)
        store.append(0, i * 0.001, i * 0.5);
    PlotWindow window(&store);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    BoxCloser closer;

    bool busySeen = false;
    bool openAfterEscape = false;
    bool openAfterClose = false;
    QTimer during;
    during.setSingleShot(true);
    connect(&during, &QTimer::timeout, this, [&] {
        busySeen = window.isBusy();
        QTest::keyClick(&window, Qt::Key_Escape);
        openAfterEscape = window.isVisible();
        window.close();
        openAfterClose = window.isVisible();
        if (!saving) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
            if (fd >= 0)
                ::close(fd);
        }
    });
    during.start(0);
    if (saving)
        QVERIFY(window.savePlotFileAs(path));
    else
        QVERIFY(!window.openPlotFile(path));  // an empty pipe is no plot file
    QVERIFY(!during.isActive());
    QVERIFY(busySeen);
    QVERIFY(openAfterEscape);
    QVERIFY(openAfterClose);
    QVERIFY(window.isVisible());
    QVERIFY(!window.isBusy());
    // Once the work is done, Escape closes the window as always.
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
}

void TestErrorBox::programCloseEndsABusyPlotWindowQuietly()
{
    QTemporaryDir dir;
    ReadingStore store;
    for (int i = 0; i < 1500000; ++i)
        store.append(0, i * 0.001, i * 0.5);
    PlotWindow window(&store);
    window.show();
    BoxCloser closer;
    QTimer during;
    during.setSingleShot(true);
    connect(&during, &QTimer::timeout, this, [&] {
        // What the main window's close does to every open dialog.
        AppClosing::set(true);
        window.reject();
    });
    during.start(0);
    QVERIFY(!window.savePlotFileAs(dir.filePath(QStringLiteral("cut.plt"))));
    AppClosing::set(false);
    QVERIFY(!window.isVisible());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("cut.plt"))));
    QTest::qWait(60);
    QCOMPARE(closer.boxes.size(), 0);
}

// Nobody may be at the bench when the history file fails: the notice leaves
// the program running, and a second one with the same text is not stacked.
void TestErrorBox::plotHistoryFailureInformsWithoutWaiting()
{
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("syscfg.ini")));
    QObject owner;
    ReadingStore* store = createReadingStore(settings, &owner);
    QVERIFY(store->historyFile());
    const QString message = QStringLiteral("Cannot write the plot history file: No space left on device.");
    // A box that waited for a click would hold this test: close such boxes now
    // and then, so it fails instead.
    QTimer guard;
    connect(&guard, &QTimer::timeout, this, [] {
        for (QMessageBox* box : visibleBoxes())
            box->done(QMessageBox::Ok);
    });
    guard.start(3000);
    emit store->historyFailed(message);
    emit store->historyFailed(message);
    QTRY_COMPARE(visibleBoxes().size(), 1);
    QMessageBox* shown = visibleBoxes().first();
    QCOMPARE(shown->text(), message);
    QCOMPARE(shown->windowTitle(), QStringLiteral("Error"));
    QCOMPARE(shown->windowModality(), Qt::NonModal);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    // The readings go on while the box is open.
    store->append(0, 1.0, 2.0);
    QTest::qWait(50);
    QCOMPARE(visibleBoxes().size(), 1);
    QCOMPARE(store->series(0).size(), 1);
    shown->close();
}

int main(int argc, char** argv)
{
    VoltdeckApplication app(argc, argv);
    TestErrorBox test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_errorbox.moc"
