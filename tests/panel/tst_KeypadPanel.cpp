/*
 * Tests the keypad panel through its own buttons: how key sequences build the entry text and the
 * displayed value, and how the separator key follows DecimalSeparators, both at construction and
 * after retranslate(). It also covers what apply emits, and the panel's layout and focus rules.
 * Helpers find keys by object name, click them from a short key string, and read the segment
 * display's value. cleanup() puts the system separator back to '.' after each test, so
 * comma-locale cases do not leak into later ones.
 */
#include "DecimalSeparators.h"
#include "KeypadPanel.h"
#include "SegmentDisplay.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <limits>

using vd::KeypadPanel;

Q_DECLARE_METATYPE(vd::KeypadPanel::Quantity)

namespace {
// Keys are found by the object names ButtonCustomSetValue1 to ButtonCustomSetValue12.
QPushButton* key(KeypadPanel& panel, int n)
{
    return panel.findChild<QPushButton*>(QStringLiteral("ButtonCustomSetValue%1").arg(n));
}

// Types a sequence with the mouse: digits, '.' for the separator key, 'c' for cancel.
void type(KeypadPanel& panel, const QString& keys)
{
    // The key number is the position in this string plus one, matching the panel's caption order.
    // For example, '0' at index 7 clicks key 8, and '.' clicks key 12 whatever separator it shows.
    static const QString digitKeys = QStringLiteral("123c4560789.");
    for (QChar ch : keys) {
        const int index = digitKeys.indexOf(ch);
        // A failing QVERIFY2 returns from this helper only, but the failure is still recorded
        // against the running test.
        QVERIFY2(index >= 0, "unknown key in test sequence");
        QTest::mouseClick(key(panel, index + 1), Qt::LeftButton);
    }
}

double shown(KeypadPanel& panel)
{
    // The display value can differ from the entry text; for example, the entry "007" shows 7.
    return panel.findChild<vd::SegmentDisplay*>(QStringLiteral("iAnalogCustomSetValue"))->value();
}
} // namespace

class KeypadPanelTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void keysShowTheirDigits();
    void entryRules_data();
    void entryRules();
    void hugeEntryStillConverts();
    void commaLocaleUsesCommaKey();
    void separatorReadAfterConstructionReachesTheKey();
    void applyHandsOverDisplayAndEmptiesEntry();
    void fractionTypedWithoutZeroAppliesTheFraction_data();
    void fractionTypedWithoutZeroAppliesTheFraction();
    void applyAfterOverwriteSendsTheOverwrittenValue();
    void radioSwitchKeepsDisplay();
    void keyboardCannotPressKeys();
    void childrenFollowPanelFractions();
};

void KeypadPanelTest::cleanup()
{
    vd::DecimalSeparators::setSystem(QStringLiteral("."));
}

void KeypadPanelTest::keysShowTheirDigits()
{
    KeypadPanel panel;
    // Captions run in the same order the type() helper string maps to, with ESC as key 4 and the
    // separator as key 12.
    const QStringList captions = {"1", "2", "3", "ESC", "4", "5", "6", "0", "7", "8", "9", "."};
    for (int n = 1; n <= 12; ++n)
        QCOMPARE(key(panel, n)->text(), captions.at(n - 1));
    QVERIFY(panel.findChild<QRadioButton*>(QStringLiteral("RadioButtonCustomSetValueVoltage"))->isChecked());
    QCOMPARE(panel.objectName(), QStringLiteral("PanelCustomSetValueMain"));
}

void KeypadPanelTest::entryRules_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<double>("display");
    // Each row gives typed keys, the expected entry text and the displayed number. A separator
    // typed first inserts a leading 0, even after a cancel, and a second separator is dropped, so
    // "5.5.1" becomes "5.51".
    QTest::newRow("separator first starts zero point") << "." << "0." << 0.0;
    QTest::newRow("separator first then digits is a fraction") << ".5" << "0.5" << 0.5;
    QTest::newRow("separator first twice") << "..25" << "0.25" << 0.25;
    QTest::newRow("separator first after cancel") << "7c.5" << "0.5" << 0.5;
    QTest::newRow("five point five") << "5.5" << "5.5" << 5.5;
    QTest::newRow("second separator is ignored") << "5.5.1" << "5.51" << 5.51;
    QTest::newRow("leading zeros vanish on the display") << "007" << "007" << 7.0;
    QTest::newRow("trailing separator counts as absent") << "12." << "12." << 12.0;
    QTest::newRow("cancel empties and shows zero") << "123c" << "" << 0.0;
    QTest::newRow("cancel then new digits start afresh") << "12c3" << "3" << 3.0;
    QTest::newRow("zero then separator") << "0.25" << "0.25" << 0.25;
    // Nine digits still show their exact value, 123456789.
    QTest::newRow("more digits than the display holds") << "123456789" << "123456789" << 123456789.0;
}

void KeypadPanelTest::entryRules()
{
    QFETCH(QString, keys);
    QFETCH(QString, entry);
    QFETCH(double, display);
    KeypadPanel panel;
    type(panel, keys);
    QCOMPARE(panel.entry().text(), entry);
    QCOMPARE(shown(panel), display);
}

void KeypadPanelTest::hugeEntryStillConverts()
{
    KeypadPanel panel;
    // Calls the digit handler directly with 11 for 400 clicks. The 400-character entry stands for
    // a number far beyond the largest double, about 1.8e308, and the display is expected to show
    // exactly numeric_limits max.
    for (int i = 0; i < 400; ++i)
        panel.ButtonCustomSetValueDigitClick(11);
    QCOMPARE(panel.entry().text().size(), 400);
    QCOMPARE(shown(panel), std::numeric_limits<double>::max());
}

void KeypadPanelTest::commaLocaleUsesCommaKey()
{
    // The separator is set before the panel is built, so the panel picks up the comma at
    // construction.
    vd::DecimalSeparators::setSystem(QStringLiteral(","));
    KeypadPanel panel;
    QCOMPARE(key(panel, 12)->text(), QStringLiteral(","));
    // type() maps '.' to key 12, which here is the comma key; the entry uses ',' but still parses
    // as 5.5.
    type(panel, QStringLiteral("5.5"));
    QCOMPARE(panel.entry().text(), QStringLiteral("5,5"));
    QCOMPARE(shown(panel), 5.5);
}

void KeypadPanelTest::separatorReadAfterConstructionReachesTheKey()
{
    // The window builds the keypad first and reads the locale's separator afterwards.
    KeypadPanel panel;
    QCOMPARE(key(panel, 12)->text(), QStringLiteral("."));
    type(panel, QStringLiteral("1.2"));
    vd::DecimalSeparators::setSystem(QStringLiteral(","));
    // retranslate() relabels key 12 and rewrites the existing entry "1.2" as "1,2". The '.' in
    // "5.7" is then dropped because the entry already has a separator, giving "1,257".
    panel.retranslate();
    QCOMPARE(key(panel, 12)->text(), QStringLiteral(","));
    QCOMPARE(panel.entry().text(), QStringLiteral("1,2"));
    type(panel, QStringLiteral("5.7"));
    QCOMPARE(panel.entry().text(), QStringLiteral("1,257"));
    QCOMPARE(shown(panel), 1.257);
}

void KeypadPanelTest::applyHandsOverDisplayAndEmptiesEntry()
{
    // Registering Quantity lets QSignalSpy store the argument, so value<Quantity>() can read it
    // back.
    qRegisterMetaType<KeypadPanel::Quantity>();
    KeypadPanel panel;
    QSignalSpy apply(&panel, &KeypadPanel::applyRequested);
    type(panel, QStringLiteral("45"));
    // Affirm is expected to emit once with the selected quantity and the value, then empty the
    // entry while 45 stays on the display.
    QTest::mouseClick(panel.findChild<QPushButton*>(QStringLiteral("ButtonCustomSetValueAffirm")), Qt::LeftButton);
    QCOMPARE(apply.count(), 1);
    QCOMPARE(apply.at(0).at(0).value<KeypadPanel::Quantity>(), KeypadPanel::Quantity::Voltage);
    QCOMPARE(apply.at(0).at(1).toDouble(), 45.0);
    QVERIFY(panel.entry().isEmpty());
    QCOMPARE(shown(panel), 45.0);
}

void KeypadPanelTest::fractionTypedWithoutZeroAppliesTheFraction_data()
{
    QTest::addColumn<QString>("separator");
    QTest::newRow("point locale") << ".";
    QTest::newRow("comma locale") << ",";
}

void KeypadPanelTest::fractionTypedWithoutZeroAppliesTheFraction()
{
    QFETCH(QString, separator);
    vd::DecimalSeparators::setSystem(separator);
    KeypadPanel panel;
    QSignalSpy apply(&panel, &KeypadPanel::applyRequested);
    type(panel, QStringLiteral(".5"));
    // In both locales a leading separator gives "0" + separator + "5", and apply must send 0.5.
    QCOMPARE(panel.entry().text(), QStringLiteral("0") + separator + QStringLiteral("5"));
    QTest::mouseClick(panel.findChild<QPushButton*>(QStringLiteral("ButtonCustomSetValueAffirm")), Qt::LeftButton);
    QCOMPARE(apply.count(), 1);
    QCOMPARE(apply.at(0).at(1).toDouble(), 0.5);
}

void KeypadPanelTest::applyAfterOverwriteSendsTheOverwrittenValue()
{
    KeypadPanel panel;
    QSignalSpy apply(&panel, &KeypadPanel::applyRequested);
    type(panel, QStringLiteral("12"));
    panel.showCopy(5.0);  // a knob change copied its set value
    QCOMPARE(shown(panel), 5.0);
    // Apply sends the displayed 5.0, not the typed 12.
    panel.ButtonCustomSetValueAffirmClick();
    QCOMPARE(apply.at(0).at(1).toDouble(), 5.0);

    // Without an apply the entry survives an overwrite and continues.
    type(panel, QStringLiteral("12"));
    panel.showCopy(5.0);
    // After the overwrite, typing "3" extends the kept entry "12" to "123".
    type(panel, QStringLiteral("3"));
    QCOMPARE(shown(panel), 123.0);
}

void KeypadPanelTest::radioSwitchKeepsDisplay()
{
    KeypadPanel panel;
    // The panel is shown and exposed so the radio click lands on a visible widget.
    panel.resize(286, 144);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QSignalSpy apply(&panel, &KeypadPanel::applyRequested);
    panel.showCopy(12.5);
    QTest::mouseClick(panel.findChild<QRadioButton*>(QStringLiteral("RadioButtonCustomSetValueCurrent")),
                      Qt::LeftButton);
    // Switching to current changes the quantity but not the shown 12.5, and apply then reports
    // Current with 12.5.
    QVERIFY(!panel.voltageSelected());
    QCOMPARE(shown(panel), 12.5);
    panel.ButtonCustomSetValueAffirmClick();
    QCOMPARE(apply.at(0).at(0).value<KeypadPanel::Quantity>(), KeypadPanel::Quantity::Current);
    QCOMPARE(apply.at(0).at(1).toDouble(), 12.5);
}

void KeypadPanelTest::keyboardCannotPressKeys()
{
    KeypadPanel panel;
    // Every child has NoFocus, so keyboard focus cannot reach the keys and presses come only from
    // the mouse or direct calls.
    for (QWidget* w : panel.findChildren<QWidget*>())
        QCOMPARE(w->focusPolicy(), Qt::NoFocus);
}

void KeypadPanelTest::childrenFollowPanelFractions()
{
    KeypadPanel panel;
    panel.resize(286, 144);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // At 286x144, key 1 sits at (20,56) and is 37x24. At 572x288 it is expected at (40,112) and
    // 74x49. The height is 49 rather than 2x24, so geometry is worked out from fractions of the
    // panel size, not scaled from the smaller layout.
    QCOMPARE(key(panel, 1)->geometry(), QRect(20, 56, 37, 24));
    QCOMPARE(key(panel, 12)->geometry().topLeft(), QPoint(140, 111));
    QCOMPARE(key(panel, 12)->size(), key(panel, 1)->size());
    QCOMPARE(panel.findChild<QPushButton*>(QStringLiteral("ButtonCustomSetValueAffirm"))->geometry(),
             QRect(180, 60, 86, 75));
    // The display keeps the 148:28 proportion from its height.
    QCOMPARE(panel.findChild<QWidget*>(QStringLiteral("iAnalogCustomSetValue"))->geometry(),
             QRect(20, 22, 153, 29));
    panel.resize(572, 288);
    QCOMPARE(key(panel, 1)->geometry(), QRect(40, 112, 74, 49));
}

QTEST_MAIN(KeypadPanelTest)
#include "tst_KeypadPanel.moc"
