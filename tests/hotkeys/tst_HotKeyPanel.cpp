#include "DecimalSeparators.h"
#include "HotKeyDialog.h"
#include "HotKeyPanel.h"
#include "InstrumentState.h"
#include "Knob.h"
#include "LinkEngine.h"
#include "Poller.h"
#include "PowerCommands.h"
#include "PtySimulator.h"
#include "SegmentDisplay.h"
#include "SetPointControls.h"
#include "SettingsStore.h"
#include "Translations.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <functional>
#include <memory>

using namespace vd;

namespace {
// The real link against the simulator on a pty, the real knobs, the real
// settings file in a temporary folder.
struct Rig
{
    QTemporaryDir dir;
    PtySimulator sim;
    LinkEngine engine;
    PowerCommands commands{&engine};
    InstrumentState state;
    Poller poller{&engine, &commands, &state};
    SettingsStore store;
    QWidget host;
    SetPointControls setPoints{&host, &commands, &poller};
    HotKeyPanel panel{store, setPoints, engine, poller, commands, state, &host};

    explicit Rig(const QString& settingsName = QStringLiteral("syscfg.ini"))
        : store(dir.filePath(settingsName))
    {
        engine.setReplyHandler([this](quint8 kind, const QByteArray& line) { return state.handleReply(kind, line); });
        store.system().CV_MAX = 30.0;
        store.system().CC_MAX = 5.0;
        setPoints.SetKnobVoltagePara(store.system());
        setPoints.SetKnobCurrentPara(store.system());
        panel.resize(400, 300);
        host.resize(800, 600);
        host.show();
    }
    ~Rig()
    {
        poller.stop();
        engine.closePort();
    }
    bool open()
    {
        QString error;
        if (!sim.start(&error)) {
            qWarning("simulator: %s", qPrintable(error));
            return false;
        }
        LinkPortSettings port;
        port.CommPort = sim.devicePath();
        if (!engine.openPort(port, &error)) {
            qWarning("open: %s", qPrintable(error));
            return false;
        }
        engine.setConnectionState(ConnectionState::Connected);
        return true;
    }
    QPushButton* key(int n) { return panel.hotKeyButton(n); }
    void setText(int n, const QString& text)
    {
        store.setHotKeyText(n, text);
        panel.SetHotKeyPara();
    }
    // Lets anything still in flight reach the simulator.
    QList<QByteArray> linesAfterSettling()
    {
        QTest::qWait(150);
        return sim.receivedLineTexts();
    }
};

// Runs `inside` on the hot key dialog once it is shown modally; `inside`
// must close it. Watches only while the driver lives.
class DialogDriver
{
public:
    explicit DialogDriver(std::function<void(HotKeyDialog*)> inside)
        : m_inside(std::move(inside))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<HotKeyDialog*>(QApplication::activeModalWidget())) {
                m_timer.stop();
                m_seen = true;
                m_inside(dialog);
            }
        });
        m_timer.start();
    }
    bool seen() const { return m_seen; }

private:
    std::function<void(HotKeyDialog*)> m_inside;
    QTimer m_timer;
    bool m_seen = false;
};

// For a look at the result: VOLTDECK_SCREENSHOTS=<folder> keeps pictures there.
void saveScreenshot(QWidget* w, const QString& name)
{
    const QString folder = qEnvironmentVariable("VOLTDECK_SCREENSHOTS");
    if (!folder.isEmpty())
        w->grab().save(QDir(folder).filePath(name));
}

void rightClick(QWidget* w)
{
    QTest::mouseClick(w, Qt::RightButton);
}
} // namespace

class TestHotKeyPanel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void leftClickSendsTheLineOnceAndMovesBothKnobs_data();
    void leftClickSendsTheLineOnceAndMovesBothKnobs();
    void leftClickRestartsPollingWithTheShortDelay();
    void leftClickNeverOpensTheDialog();
    void rightClickOpensTheDialogAndNeverApplies();
    void dialogOkStoresShowsAndWritesTheKey();
    void dialogEntriesAreBoundByTheMaxima();
    void dialogOkWithAnUnwritableFileReportsAndKeepsTheText();
    void portClosedMovesNothing();
    void keysSitInFiveRowsOfTwo_data();
    void keysSitInFiveRowsOfTwo();
    void captions_data();
    void captions();
    void dialogStaysReadableUnderADarkTheme();
};

void TestHotKeyPanel::initTestCase()
{
    DecimalSeparators::setSystem(QStringLiteral("."));
    Translations::apply(1);
}

void TestHotKeyPanel::cleanup()
{
    Translations::apply(1);
}

void TestHotKeyPanel::leftClickSendsTheLineOnceAndMovesBothKnobs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("cvMax");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<double>("voltage");
    QTest::addColumn<double>("current");
    QTest::newRow("default key") << "0V/0A" << 30.0 << QByteArray("VOLT 0.0000;CURR 0.0000") << 0.0 << 0.0;
    QTest::newRow("ordinary pair") << "12.5V/3A" << 30.0 << QByteArray("VOLT 12.5000;CURR 3.0000") << 12.5 << 3.0;
    QTest::newRow("voltage only") << "5V" << 30.0 << QByteArray("VOLT 5.0000;CURR 0.0000") << 5.0 << 0.0;
    QTest::newRow("maximum lowered below the key") << "24V/2A" << 20.0 << QByteArray("VOLT 20.0000;CURR 2.0000")
                                                    << 20.0 << 2.0;
    QTest::newRow("negative voltage goes out as 0") << "-3V/1A" << 30.0 << QByteArray("VOLT 0.0000;CURR 1.0000")
                                                     << 0.0 << 1.0;
    QTest::newRow("huge voltage goes out as the maximum")
        << "999999V/1A" << 30.0 << QByteArray("VOLT 30.0000;CURR 1.0000") << 30.0 << 1.0;
    QTest::newRow("current above its maximum") << "1V/80A" << 30.0 << QByteArray("VOLT 1.0000;CURR 5.0000") << 1.0
                                               << 5.0;
    QTest::newRow("garbage") << "abc" << 30.0 << QByteArray("VOLT 0.0000;CURR 0.0000") << 0.0 << 0.0;
    QTest::newRow("comma under a point locale") << "12,5V/1A" << 30.0 << QByteArray("VOLT 0.0000;CURR 1.0000")
                                                << 0.0 << 1.0;
    QTest::newRow("empty") << "" << 30.0 << QByteArray("VOLT 0.0000;CURR 0.0000") << 0.0 << 0.0;
    QTest::newRow("300 characters") << QString(300, QLatin1Char('8')) << 30.0
                                    << QByteArray("VOLT 30.0000;CURR 0.0000") << 30.0 << 0.0;
}

void TestHotKeyPanel::leftClickSendsTheLineOnceAndMovesBothKnobs()
{
    QFETCH(QString, text);
    QFETCH(double, cvMax);
    QFETCH(QByteArray, line);
    QFETCH(double, voltage);
    QFETCH(double, current);
    Rig rig;
    QVERIFY(rig.open());
    rig.store.system().CV_MAX = cvMax;
    rig.setPoints.SetKnobVoltagePara(rig.store.system());
    rig.setPoints.setVoltageSetPoint(7.0);
    rig.setPoints.setCurrentSetPoint(0.7);
    rig.poller.setPollQueryIndex(2);
    rig.setText(4, text);

    QTest::mouseClick(rig.key(4), Qt::LeftButton);

    QCOMPARE(rig.panel.SelectedHotKey(), 4);
    QVERIFY(rig.key(4)->isEnabled());
    QCOMPARE(rig.poller.PollQueryIndex(), 0);
    QCOMPARE(rig.setPoints.knobVoltage()->position(), voltage);
    QCOMPARE(rig.setPoints.knobCurrent()->position(), current);
    QCOMPARE(rig.setPoints.voltageSetValue()->value(), voltage);
    QCOMPARE(rig.setPoints.currentSetValue()->value(), current);
    QTRY_VERIFY(!rig.sim.receivedLines().isEmpty());
    QCOMPARE(rig.linesAfterSettling(), QList<QByteArray>{line});
}

void TestHotKeyPanel::leftClickRestartsPollingWithTheShortDelay()
{
    Rig rig;
    QVERIFY(rig.open());
    rig.poller.setPollingEnabled(true);
    rig.poller.start();
    const int restartDelay = rig.state.timing(TimingEntry::PollRestartDelay);
    rig.setText(1, QStringLiteral("3V/0.5A"));
    QTest::mouseClick(rig.key(1), Qt::LeftButton);
    QVERIFY(rig.poller.isRunning());
    QCOMPARE(rig.poller.interval(), restartDelay);
    rig.poller.stop();
    const QList<QByteArray> lines = rig.linesAfterSettling();
    QCOMPARE(lines.count(QByteArray("VOLT 3.0000;CURR 0.5000")), 1);
}

void TestHotKeyPanel::leftClickNeverOpensTheDialog()
{
    Rig rig;
    QVERIFY(rig.open());
    DialogDriver driver([](HotKeyDialog* dialog) { dialog->reject(); });
    QTest::mouseClick(rig.key(2), Qt::LeftButton);
    QTest::qWait(100);
    QVERIFY(!driver.seen());
    QVERIFY(rig.host.findChildren<HotKeyDialog*>().isEmpty());
    QCOMPARE(rig.linesAfterSettling().size(), 1);
}

void TestHotKeyPanel::rightClickOpensTheDialogAndNeverApplies()
{
    Rig rig;
    QVERIFY(rig.open());
    rig.setText(6, QStringLiteral("12.5V/3A"));
    rig.setPoints.setVoltageSetPoint(1.0);
    rig.setPoints.setCurrentSetPoint(0.1);
    QString title;
    double shownVoltage = -1;
    double shownCurrent = -1;
    DialogDriver driver([&](HotKeyDialog* dialog) {
        title = dialog->windowTitle();
        shownVoltage = dialog->findChild<QDoubleSpinBox*>(QStringLiteral("iAnalogVoltage"))->value();
        shownCurrent = dialog->findChild<QDoubleSpinBox*>(QStringLiteral("iAnalogCurrent"))->value();
        dialog->findChild<QDoubleSpinBox*>(QStringLiteral("iAnalogVoltage"))->setValue(9);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ButtonCancel")), Qt::LeftButton);
    });
    rightClick(rig.key(6));
    QVERIFY(driver.seen());
    QCOMPARE(title, QStringLiteral("HotKey Setting"));
    QCOMPARE(shownVoltage, 12.5);
    QCOMPARE(shownCurrent, 3.0);
    QCOMPARE(rig.panel.SelectedHotKey(), 6);
    // Cancel changes nothing; a right click applies nothing.
    QCOMPARE(rig.store.hotKeyText(6), QStringLiteral("12.5V/3A"));
    QCOMPARE(rig.key(6)->text(), QStringLiteral("12.5V/3A"));
    QVERIFY(!QFile::exists(rig.store.SettingsFilePath()));
    QCOMPARE(rig.setPoints.knobVoltage()->position(), 1.0);
    QCOMPARE(rig.setPoints.knobCurrent()->position(), 0.1);
    QVERIFY(rig.linesAfterSettling().isEmpty());
    QVERIFY(rig.host.findChildren<HotKeyDialog*>().isEmpty());
}

void TestHotKeyPanel::dialogOkStoresShowsAndWritesTheKey()
{
    Rig rig;
    QVERIFY(rig.open());
    DialogDriver driver([](HotKeyDialog* dialog) {
        dialog->findChild<QDoubleSpinBox*>(QStringLiteral("iAnalogVoltage"))->setValue(24);
        dialog->findChild<QDoubleSpinBox*>(QStringLiteral("iAnalogCurrent"))->setValue(2.5);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ButtonOk")), Qt::LeftButton);
    });
    rightClick(rig.key(3));
    QVERIFY(driver.seen());
    QCOMPARE(rig.store.hotKeyText(3), QStringLiteral("24V/2.5A"));
    QCOMPARE(rig.key(3)->text(), QStringLiteral("24V/2.5A"));
    QCOMPARE(rig.key(2)->text(), QStringLiteral("0V/0A"));

    SettingsStore reread(rig.store.SettingsFilePath());
    reread.ReadHotKeyPara();
    QCOMPARE(reread.hotKeyText(3), QStringLiteral("24V/2.5A"));
    QFile file(rig.store.SettingsFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("HotKey3=24V/2.5A"));
    QVERIFY(rig.linesAfterSettling().isEmpty());
}

void TestHotKeyPanel::dialogEntriesAreBoundByTheMaxima()
{
    Rig rig;
    rig.store.system().CV_MAX = 20.0;
    rig.store.system().CC_MAX = 3.0;
    rig.setText(5, QStringLiteral("24V/-2A"));
    double voltageMax = 0, currentMax = 0, voltage = -1, current = -1;
    QString voltageSuffix, currentSuffix;
    int decimals = 0;
    DialogDriver driver([&](HotKeyDialog* dialog) {
        auto* v = dialog->findChild<QDoubleSpinBox*>(QStringLiteral("iAnalogVoltage"));
        auto* c = dialog->findChild<QDoubleSpinBox*>(QStringLiteral("iAnalogCurrent"));
        voltageMax = v->maximum();
        currentMax = c->maximum();
        voltage = v->value();
        current = c->value();
        voltageSuffix = v->suffix();
        currentSuffix = c->suffix();
        decimals = v->decimals();
        dialog->reject();
    });
    rightClick(rig.key(5));
    QVERIFY(driver.seen());
    QCOMPARE(voltageMax, 20.0);
    QCOMPARE(currentMax, 3.0);
    QCOMPARE(voltage, 20.0);
    QCOMPARE(current, 0.0);
    QCOMPARE(voltageSuffix, QStringLiteral(" V"));
    QCOMPARE(currentSuffix, QStringLiteral(" A"));
    QCOMPARE(decimals, 3);
}

void TestHotKeyPanel::dialogOkWithAnUnwritableFileReportsAndKeepsTheText()
{
    // The settings "folder" is a plain file, so nothing can be written there.
    Rig rig(QStringLiteral("blocker/syscfg.ini"));
    QFile blocker(rig.dir.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString errorTitle;
    QTimer boxWatcher;
    boxWatcher.setInterval(10);
    connect(&boxWatcher, &QTimer::timeout, this, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            errorTitle = box->windowTitle();
            box->accept();
        }
    });
    boxWatcher.start();
    DialogDriver driver([](HotKeyDialog* dialog) {
        dialog->findChild<QDoubleSpinBox*>(QStringLiteral("iAnalogVoltage"))->setValue(6);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("ButtonOk")), Qt::LeftButton);
    });
    rightClick(rig.key(7));
    QVERIFY(driver.seen());
    QCOMPARE(errorTitle, QStringLiteral("Error"));
    QCOMPARE(rig.store.hotKeyText(7), QStringLiteral("6V/0A"));
    QCOMPARE(rig.key(7)->text(), QStringLiteral("6V/0A"));
}

void TestHotKeyPanel::portClosedMovesNothing()
{
    Rig rig;  // port never opened
    QSignalSpy notConnected(&rig.engine, &LinkEngine::commandRefused);
    rig.setPoints.setVoltageSetPoint(2.0);
    rig.setPoints.setCurrentSetPoint(0.2);
    rig.setText(1, QStringLiteral("12V/1A"));
    QTest::mouseClick(rig.key(1), Qt::LeftButton);
    QCOMPARE(notConnected.count(), 1);
    QCOMPARE(rig.setPoints.knobVoltage()->position(), 2.0);
    QCOMPARE(rig.setPoints.knobCurrent()->position(), 0.2);
    QCOMPARE(rig.setPoints.voltageSetValue()->value(), 2.0);
    QCOMPARE(rig.setPoints.currentSetValue()->value(), 0.2);
    QVERIFY(rig.key(1)->isEnabled());

    // The same after the port was open and closed again.
    QVERIFY(rig.open());
    rig.engine.closePort();
    rig.engine.setConnectionState(ConnectionState::Closed);
    QTest::mouseClick(rig.key(1), Qt::LeftButton);
    QCOMPARE(notConnected.count(), 2);
    QCOMPARE(rig.setPoints.knobVoltage()->position(), 2.0);
    QVERIFY(rig.linesAfterSettling().isEmpty());
}

void TestHotKeyPanel::keysSitInFiveRowsOfTwo_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QRect>("geometry");
    // Panel 400 x 300.
    QTest::newRow("key 1 top left") << 1 << QRect(28, 36, 164, 47);
    QTest::newRow("key 2 top right") << 2 << QRect(212, 36, 164, 47);
    QTest::newRow("key 3 second row left") << 3 << QRect(28, 89, 164, 47);
    QTest::newRow("key 8 fourth row right") << 8 << QRect(212, 195, 164, 47);
    QTest::newRow("key 10 bottom right") << 10 << QRect(212, 248, 164, 47);
}

void TestHotKeyPanel::keysSitInFiveRowsOfTwo()
{
    QFETCH(int, key);
    QFETCH(QRect, geometry);
    Rig rig;
    QCOMPARE(rig.panel.size(), QSize(400, 300));
    QCOMPARE(rig.key(key)->geometry(), geometry);
    QCOMPARE(rig.panel.objectName(), QStringLiteral("PanelHotKeyMain"));
    QCOMPARE(rig.panel.findChild<QLabel*>(QStringLiteral("LabelHotKey"))->pos(), QPoint(2, 0));
}

void TestHotKeyPanel::captions_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("dialogTitle");
    QTest::addColumn<QString>("voltage");
    QTest::addColumn<QString>("current");
    QTest::newRow("Chinese") << 0 << "热键" << "设置热键" << " 电压" << " 电流";
    QTest::newRow("English") << 1 << "HotKey" << "HotKey Setting" << " Voltage" << " Current";
}

void TestHotKeyPanel::captions()
{
    QFETCH(int, language);
    QFETCH(QString, title);
    QFETCH(QString, dialogTitle);
    QFETCH(QString, voltage);
    QFETCH(QString, current);
    Rig rig;
    auto* label = rig.panel.findChild<QLabel*>(QStringLiteral("LabelHotKey"));
    // Switched while the panel exists: it follows the language change.
    Translations::apply(quint8(language));
    QTRY_COMPARE(label->text(), title);
    saveScreenshot(&rig.panel, QStringLiteral("hotkey-panel-%1.png").arg(language));
    QStringList shown;
    DialogDriver driver([&](HotKeyDialog* dialog) {
        saveScreenshot(dialog, QStringLiteral("hotkey-dialog-%1.png").arg(language));
        shown << dialog->windowTitle() << dialog->findChild<QLabel*>(QStringLiteral("LabelVoltage"))->text()
              << dialog->findChild<QLabel*>(QStringLiteral("LabelCurrent"))->text()
              << dialog->findChild<QPushButton*>(QStringLiteral("ButtonOk"))->text()
              << dialog->findChild<QPushButton*>(QStringLiteral("ButtonCancel"))->text();
        dialog->reject();
    });
    rightClick(rig.key(1));
    QVERIFY(driver.seen());
    QCOMPARE(shown, (QStringList{dialogTitle, voltage, current, QStringLiteral("OK"), QStringLiteral("Cancel")}));
}

void TestHotKeyPanel::dialogStaysReadableUnderADarkTheme()
{
    Rig rig;
    HotKeyDialog dialog(rig.store, 1, &rig.host);
    QPalette dark = dialog.palette();
    dark.setColor(QPalette::Window, QColor(30, 37, 47));
    dark.setColor(QPalette::WindowText, QColor(222, 230, 238));
    dialog.setPalette(dark);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    saveScreenshot(&dialog, QStringLiteral("hotkey-dialog-dark.png"));
    const QImage picture = dialog.grab().toImage();
    const int text = qGray(dialog.findChild<QLabel*>(QStringLiteral("LabelVoltage"))->palette().color(QPalette::WindowText).rgb());
    for (const QPoint at : {QPoint(2, 2), QPoint(2, picture.height() - 3), QPoint(picture.width() - 3, 2)}) {
        const int background = qGray(picture.pixel(at));
        QVERIFY2(qAbs(text - background) > 120,
                 qPrintable(QStringLiteral("text %1 on background %2").arg(text).arg(background)));
    }
    dialog.reject();
}

QTEST_MAIN(TestHotKeyPanel)
#include "tst_HotKeyPanel.moc"
