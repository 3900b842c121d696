#include "LabelAnchor.h"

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
};

void LabelAnchorTest::labelFollowsItsControl_data()
{
    QTest::addColumn<LabelAnchor::Side>("side");
    QTest::addColumn<int>("gap");
    QTest::addColumn<QRect>("target");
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
        QCOMPARE(l.bottom() + 1 + gap, target.top());
        break;
    }
}

QTEST_MAIN(LabelAnchorTest)
#include "tst_LabelAnchor.moc"
