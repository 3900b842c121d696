/*
 * Tests LabelAnchor, which keeps a label placed beside or above a control as the control moves and
 * resizes. It then checks two layouts that SetPointControls and Readouts build on a 9 pt window.
 * Readout unit glyphs must end before the line to their right, and the current notice's wrapped
 * text must fit its box. Widgets are found by object name, and control geometry is set from
 * fractions of the window size before the label's placement is read back.
 */
#include "LabelAnchor.h"
#include "Readouts.h"
#include "SetPointControls.h"

#include <QLabel>
#include <QTest>

using vd::LabelAnchor;
Q_DECLARE_METATYPE(LabelAnchor::Side)

class LabelAnchorTest : public QObject
{
    Q_OBJECT
private slots:
    void labelFollowsItsControl_data();
    void labelFollowsItsControl();
    void readoutUnitsStayInsideThePanelAtTheSmallestWindow_data();
    void readoutUnitsStayInsideThePanelAtTheSmallestWindow();
    void knobNoticeFitsItsBox_data();
    void knobNoticeFitsItsBox();
};

void LabelAnchorTest::labelFollowsItsControl_data()
{
    QTest::addColumn<LabelAnchor::Side>("side");
    QTest::addColumn<int>("gap");
    QTest::addColumn<QRect>("target");
    // QRect::right() is left + width - 1, so the right-hand cases expect left = right() + 1 + gap.
    // For (100,50,148,28) with gap 6, that is 247 + 1 + 6 = 254.
    QTest::newRow("unit right of a display, centred") << LabelAnchor::Side::RightCentre << 6 << QRect(100, 50, 148, 28);
    QTest::newRow("on caption beside the top of a switch") << LabelAnchor::Side::RightTop << 4 << QRect(30, 200, 44, 94);
    QTest::newRow("off caption beside the bottom of a switch") << LabelAnchor::Side::RightBottom << 4 << QRect(30, 200, 44, 94);
    QTest::newRow("caption above a display") << LabelAnchor::Side::AboveLeft << 1 << QRect(100, 80, 148, 28);
}

void LabelAnchorTest::labelFollowsItsControl()
{
    QFETCH(LabelAnchor::Side, side);
    QFETCH(int, gap);
    QFETCH(QRect, target);
    QWidget window;
    auto* control = new QWidget(&window);
    auto* label = new QLabel(QStringLiteral("Caption"), &window);
    new LabelAnchor(label, control, side, gap);
    window.resize(400, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Moved and resized twice: the label must follow the last placement.
    control->setGeometry(target.translated(40, 30).adjusted(0, 0, 10, 10));
    control->setGeometry(target);
    const QRect l = label->geometry();
    switch (side) {
    case LabelAnchor::Side::RightCentre:
        QCOMPARE(l.left(), target.right() + 1 + gap);
        // Centring allows one pixel of slack when the height difference is odd.
        QVERIFY(qAbs(l.center().y() - target.center().y()) <= 1);
        break;
    case LabelAnchor::Side::RightTop:
        QCOMPARE(l.topLeft(), QPoint(target.right() + 1 + gap, target.top()));
        break;
    case LabelAnchor::Side::RightBottom:
        QCOMPARE(l.left(), target.right() + 1 + gap);
        QCOMPARE(l.bottom(), target.bottom());
        break;
    case LabelAnchor::Side::AboveLeft:
        QCOMPARE(l.left(), target.left());
        // For AboveLeft, the label bottom + 1 + gap must equal the target top; top 80 with gap 1
        // gives a bottom of 78.
        QCOMPARE(l.bottom() + 1 + gap, target.top());
        break;
    }
}

void LabelAnchorTest::readoutUnitsStayInsideThePanelAtTheSmallestWindow_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("limit");  // what lies to the right, as a fraction of the width
    // The divider between the knob halves, and the frame of the front panel.
    QTest::newRow("measured voltage") << "iAnalogVoltageRealValue" << "LabelVoltageRealValueUnit" << 0.174 << 0.567 << 0.338;
    QTest::newRow("set voltage") << "iAnalogVoltageSetValue" << "LabelVoltageSetValueUnit" << 0.174 << 0.642 << 0.338;
    QTest::newRow("measured current") << "iAnalogCurrentRealValue" << "LabelCurrentRealValueUnit" << 0.509 << 0.567 << 0.671;
    QTest::newRow("set current") << "iAnalogCurrentSetValue" << "LabelCurrentSetValueUnit" << 0.509 << 0.642 << 0.671;
}

void LabelAnchorTest::readoutUnitsStayInsideThePanelAtTheSmallestWindow()
{
    QFETCH(QString, display);
    QFETCH(QString, unit);
    QFETCH(double, left);
    QFETCH(double, top);
    QFETCH(double, limit);
    // 790x560 is the window size these checks use.
    const int W = 790;
    const int H = 560;
    QWidget window;
    QFont design = window.font();
    design.setPointSizeF(9);  // the main window's design font
    window.setFont(design);
    // Null commands and poller are passed because only the widgets are needed here.
    new vd::SetPointControls(&window, nullptr, nullptr);
    new vd::Readouts(&window);
    window.resize(W, H);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* shown = window.findChild<QWidget*>(display);
    auto* label = window.findChild<QLabel*>(unit);
    QVERIFY(shown && label);
    const int width = qRound(W * 0.142);
    // The width is 0.142 * 790, about 112, and the height keeps the 148:28 ratio: 112 * 28 / 148
    // is about 21.
    shown->setGeometry(qRound(W * left), qRound(H * top), width, qRound(width * 28.0 / 148.0));
    // The glyph, not the label's box, must clear the line.
    const QRect glyph = QFontMetrics(label->font()).boundingRect(label->text());
    // The glyph's right edge in window coordinates is the label's x, plus its contents margin,
    // plus the glyph's right. For measured voltage, the limit 0.338 * 790 rounds to 267, so the
    // glyph must end at 265 or earlier.
    const int glyphRight = label->x() + label->contentsRect().left() + glyph.right();
    QVERIFY2(glyphRight < qRound(W * limit) - 1,
             qPrintable(QStringLiteral("%1 ends at %2").arg(unit).arg(glyphRight)));
}

void LabelAnchorTest::knobNoticeFitsItsBox_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("designFont");
    // At the smallest window the notice font must differ from its design size, while at 1014x704
    // it must stay at the design size.
    QTest::newRow("smallest window") << QSize(790, 560) << false;
    QTest::newRow("design size keeps the design font") << QSize(1014, 704) << true;
}

void LabelAnchorTest::knobNoticeFitsItsBox()
{
    QFETCH(QSize, window);
    QFETCH(bool, designFont);
    QWidget host;
    QFont design = host.font();
    design.setPointSizeF(9);
    host.setFont(design);
    new vd::SetPointControls(&host, nullptr, nullptr);
    host.resize(window);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    auto* notice = host.findChild<QLabel*>(QStringLiteral("LabelCurrentNotice"));
    QVERIFY(notice);
    const double designPoints = 9 * 0.82;  // the notice's design size in the 9 pt window
    // At 790x560 the box is (404, 388, 119, 46), from 403.69, 388.08, 119.29 and 45.92 rounded.
    notice->setGeometry(qRound(window.width() * 0.511), qRound(window.height() * 0.693),
                        qRound(window.width() * 0.151), qRound(window.height() * 0.082));
    const QRect box = notice->contentsRect();
    // Wrapping the text at the box width with a near-unbounded height gives the height it really
    // needs.
    const QRect needed = QFontMetrics(notice->font())
                             .boundingRect(QRect(0, 0, box.width(), 100000), Qt::TextWordWrap, notice->text());
    QVERIFY2(needed.height() <= box.height(), qPrintable(QStringLiteral("%1 > %2").arg(needed.height()).arg(box.height())));
    // designPoints is 9 * 0.82 = 7.38 pt, and the font must match it within 0.01 only in the
    // design-size row.
    QCOMPARE(qAbs(notice->font().pointSizeF() - designPoints) < 0.01, designFont);
}

QTEST_MAIN(LabelAnchorTest)
#include "tst_LabelAnchor.moc"
