// Every bounded numeric input clamps a typed value beyond its bound to that
// bound when the entry is committed; none drops the keystroke that crossed it.
#include "BoundedSpinBox.h"
#include "DecimalSeparators.h"
#include "HotKeyDialog.h"
#include "SettingsStore.h"
#include "VoltageSweepPanel.h"
#include "SysConfigDialog.h"

#include <QApplication>
#include <QLocale>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace vd;

class TestBoundedInputs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void cleanup()
    {
        QLocale::setDefault(QLocale::c());
        DecimalSeparators::setSystem(QStringLiteral("."));
    }
    void typedValueIsClampedOnCommit_data();
    void typedValueIsClampedOnCommit();
    void restoredValueIsKeptUntilEditedOrSettled_data();
    void restoredValueIsKeptUntilEditedOrSettled();
};

void TestBoundedInputs::restoredValueIsKeptUntilEditedOrSettled_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<double>("expected");
    QTest::addColumn<bool>("kept");
    QTest::newRow("nothing: kept as saved") << "" << 34.5 << true;
    QTest::newRow("a stand-in bound changes: still kept") << "bound 25" << 34.5 << true;
    QTest::newRow("a bound that holds it: no longer kept") << "bound 35.1" << 34.5 << false;
    QTest::newRow("settled: becomes the bound") << "settle" << 30.0 << false;
    QTest::newRow("typed over by the operator: clamped") << "type 33" << 30.0 << false;
    QTest::newRow("typed within the bound: as typed") << "type 12" << 12.0 << false;
    QTest::newRow("an arrow step starts from the bound") << "step" << 29.0 << false;
    QTest::newRow("moving on with Tab is no edit") << "tab" << 34.5 << true;
}

void TestBoundedInputs::restoredValueIsKeptUntilEditedOrSettled()
{
    QFETCH(QString, then);
    QFETCH(double, expected);
    QFETCH(bool, kept);
    QWidget host;
    auto* input = new BoundedSpinBox(&host);
    input->setDecimals(3);
    input->setRange(0.0, 30.0);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    input->restoreValue(34.5);
    QCOMPARE(input->value(), 34.5);
    QCOMPARE(input->text(), QStringLiteral("34.500"));
    if (then.startsWith(QStringLiteral("bound ")))
        input->setBound(then.mid(6).toDouble());
    else if (then == QStringLiteral("settle"))
        input->settle();
    else if (then == QStringLiteral("step"))
        input->stepBy(-1);
    else if (then == QStringLiteral("tab"))
        QTest::keyClick(input, Qt::Key_Tab);
    else if (then.startsWith(QStringLiteral("type "))) {
        input->setFocus();
        input->selectAll();
        QTest::keyClicks(input, then.mid(5));
        QTest::keyClick(input, Qt::Key_Return);
    }
    QCOMPARE(input->value(), expected);
    QCOMPARE(input->keepsValueBeyondBound(), kept);
    // A value within the bound is simply restored.
    input->restoreValue(7.0);
    QCOMPARE(input->value(), 7.0);
    QVERIFY(!input->keepsValueBeyondBound());
}

void TestBoundedInputs::typedValueIsClampedOnCommit_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("commitWithEnter");  // otherwise by leaving the field
    QTest::addColumn<double>("expected");

    // Bounds: CV_MAX 30, CC_MAX 5, model limits 30 V / 5 A, key steps 10.
    const struct
    {
        const char* name;
        const char* host;
        const char* input;
        const char* locale;
        const char* typed;
        bool enter;
        double expected;
    } rows[] = {
        {"sweep begin above CV_MAX", "sweep", "iAnalogVoltageSweepStart", "C", "50", true, 30},
        {"sweep end above CV_MAX, leaving the field", "sweep", "iAnalogVoltageSweepStop", "C", "50", false, 30},
        {"sweep step above CV_MAX", "sweep", "iAnalogVoltageSweepStep", "C", "45.5", true, 30},
        {"sweep delay above a day", "sweep", "iAnalogVoltageSweepDelay", "C", "99999", true, 86400},
        {"sweep delay below its minimum", "sweep", "iAnalogVoltageSweepDelay", "C", "0.05", false, 0.1},
        {"sweep begin within the bound stays as typed", "sweep", "iAnalogVoltageSweepStart", "C", "12.5", true, 12.5},
        {"sweep begin above CV_MAX, comma locale", "sweep", "iAnalogVoltageSweepStart", "de_DE", "50,5", true, 30},
        {"sweep begin within the bound, comma locale", "sweep", "iAnalogVoltageSweepStart", "de_DE", "12,5", false, 12.5},
        {"configuration voltage key step above its maximum", "config", "iAnalogCV_DirectKey", "C", "50", false, 10},
        {"configuration current wheel step above its maximum", "config", "iAnalogCC_MouseScroll", "C", "12", false, 10},
        {"configuration CV_MAX above the model limit", "config", "iAnalogCV_MAX", "C", "50", false, 30},
        {"configuration CC_MAX above the model limit", "config", "iAnalogCC_MAX", "C", "12", true, 5},
        {"hot key voltage above CV_MAX", "hotkey", "iAnalogVoltage", "C", "50", false, 30},
        {"hot key current above CC_MAX", "hotkey", "iAnalogCurrent", "C", "12", true, 5},
        {"hot key current above CC_MAX, comma locale", "hotkey", "iAnalogCurrent", "de_DE", "7,5", false, 5},
    };
    for (const auto& r : rows) {
        QTest::newRow(r.name) << QString::fromLatin1(r.host) << QString::fromLatin1(r.input)
                              << QString::fromLatin1(r.locale) << QString::fromLatin1(r.typed) << r.enter
                              << r.expected;
    }
}

void TestBoundedInputs::typedValueIsClampedOnCommit()
{
    QFETCH(QString, host);
    QFETCH(QString, input);
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(bool, commitWithEnter);
    QFETCH(double, expected);
    QLocale::setDefault(QLocale(locale));
    DecimalSeparators::setSystem(DecimalSeparators::fromLocale(QLocale()));

    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("syscfg.ini")));
    store.system().CV_MAX = 30;
    store.system().CC_MAX = 5;
    store.system().ModelVoltageLimit = 30;
    store.system().ModelCurrentLimit = 5;
    std::unique_ptr<QWidget> window;
    if (host == QLatin1String("sweep")) {
        auto* sweep = new VoltageSweepPanel;
        sweep->setVoltageBound(store.system().CV_MAX);
        sweep->resize(300, 200);
        window.reset(sweep);
    } else if (host == QLatin1String("config")) {
        window = std::make_unique<SysConfigDialog>(store);
    } else {
        window = std::make_unique<HotKeyDialog>(store, 1);
    }
    auto* field = window->findChild<QDoubleSpinBox*>(input);
    QVERIFY(field);
    QVERIFY2(qobject_cast<BoundedSpinBox*>(field), "a bounded input that is not a BoundedSpinBox");
    // Something else to move the focus to.
    auto* elsewhere = new QPushButton(QStringLiteral("elsewhere"), window.get());
    elsewhere->move(0, 0);
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));

    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, typed);
    if (commitWithEnter)
        QTest::keyClick(field, Qt::Key_Return);
    else
        elsewhere->setFocus();
    QCOMPARE(field->value(), expected);
    QCOMPARE(field->cleanText(), field->textFromValue(expected));
}

QTEST_MAIN(TestBoundedInputs)
#include "tst_boundedinputs.moc"
