/*
 * Tests the Knob widget's input handling: arrow, page, home and end keys, wheel notches, and
 * left-button drags around the dial, each keeping the position within 0 to maximum. The checks
 * centre on positionChangeFinished. It should fire once per completed gesture (key release, each
 * wheel notch, drag release, or focus moving away mid-gesture) and never from setPosition or
 * setMaximum. init() gives each test a fresh 200x200 knob with maximum 30 and arrow, page and
 * wheel steps of 0.005, 0.5 and 0.01. Helpers send raw key and wheel events and compute mouse
 * points on the dial.
 */
#include "Knob.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

using vd::Knob;

namespace {
// sendEvent delivers synchronously, so the knob has handled the event when this returns.
// autoRepeat marks the synthetic repeats a held key produces.
void sendKey(QWidget* w, QEvent::Type type, int key, bool autoRepeat = false)
{
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(w, &event);
}

void sendWheel(QWidget* w, int deltaY)
{
    // The wheel event is aimed at the widget centre, with an empty pixel delta and deltaY as the
    // vertical angle delta; 120 is one standard notch.
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent event(at, w->mapToGlobal(at), QPoint(), QPoint(0, deltaY), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

// A point on the dial at the given angle, degrees clockwise from 12 o'clock.
QPoint dialPoint(const QWidget& w, double degrees)
{
    // The radius is 0.35 of the shorter side. For 200x200 that is 70, so 0 degrees gives (100,30)
    // and 90 degrees gives (170,100).
    const double r = qMin(w.width(), w.height()) * 0.35;
    const double rad = qDegreesToRadians(degrees);
    return QPoint(qRound(w.width() / 2.0 + r * std::sin(rad)), qRound(w.height() / 2.0 - r * std::cos(rad)));
}
} // namespace

class KnobTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void keyMovesOnPressAndFinishesOnRelease_data();
    void keyMovesOnPressAndFinishesOnRelease();
    void heldKeyFinishesOnceOnRealRelease();
    void otherKeysAreLeftToParent();
    void focusLostWhileHeldFinishesOnce_data();
    void focusLostWhileHeldFinishesOnce();
    void wheelNotches_data();
    void wheelNotches();
    void positionIsClamped_data();
    void positionIsClamped();
    void loweringMaximumPullsPositionDown();
    void setPositionReportsNoChangeFinished();
    void dragClockwiseRaisesAndFinishesOnRelease();
    void clickWithoutTurningFinishesNothing();
    void rightButtonDragDoesNothing();
    void badStepsAreRefused();
    void focusHintIsDrawnInsideTheDial();

private:
    // Reassigned in init(), which destroys the previous test's knob before building a new one.
    std::unique_ptr<Knob> m_knob;
};

void KnobTest::init()
{
    m_knob = std::make_unique<Knob>();
    m_knob->resize(200, 200);
    m_knob->setMaximum(30.0);
    m_knob->setArrowStep(0.005);
    m_knob->setPageStep(0.5);
    m_knob->setWheelStep(0.01);
}

void KnobTest::keyMovesOnPressAndFinishesOnRelease_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<double>("expected");
    // Each row gives the start position, the key pressed and the position expected right after the
    // press.
    QTest::newRow("right adds the arrow step") << 10.0 << int(Qt::Key_Right) << 10.005;
    QTest::newRow("up adds the arrow step") << 10.0 << int(Qt::Key_Up) << 10.005;
    QTest::newRow("left subtracts the arrow step") << 10.0 << int(Qt::Key_Left) << 9.995;
    QTest::newRow("down subtracts the arrow step") << 10.0 << int(Qt::Key_Down) << 9.995;
    QTest::newRow("page up adds the page step") << 10.0 << int(Qt::Key_PageUp) << 10.5;
    QTest::newRow("page down subtracts the page step") << 10.0 << int(Qt::Key_PageDown) << 9.5;
    QTest::newRow("home goes to zero") << 10.0 << int(Qt::Key_Home) << 0.0;
    QTest::newRow("end goes to the maximum") << 10.0 << int(Qt::Key_End) << 30.0;
    // Moves clamp at both ends, so 29.8 + 0.5 stops at 30 and 0.2 - 0.5 stops at 0.
    QTest::newRow("down at zero stays at zero") << 0.0 << int(Qt::Key_Down) << 0.0;
    QTest::newRow("page up near the top stops at the maximum") << 29.8 << int(Qt::Key_PageUp) << 30.0;
    QTest::newRow("page down near zero stops at zero") << 0.2 << int(Qt::Key_PageDown) << 0.0;
}

void KnobTest::keyMovesOnPressAndFinishesOnRelease()
{
    QFETCH(double, start);
    QFETCH(int, key);
    QFETCH(double, expected);
    m_knob->setPosition(start);
    QSignalSpy finished(m_knob.get(), &Knob::positionChangeFinished);
    // The press moves the knob at once, but finished must wait for the release.
    sendKey(m_knob.get(), QEvent::KeyPress, key);
    QCOMPARE(m_knob->position(), expected);
    QCOMPARE(finished.count(), 0);
    sendKey(m_knob.get(), QEvent::KeyRelease, key);
    QCOMPARE(finished.count(), 1);
}

void KnobTest::heldKeyFinishesOnceOnRealRelease()
{
    m_knob->setPosition(1.0);
    QSignalSpy finished(m_knob.get(), &Knob::positionChangeFinished);
    sendKey(m_knob.get(), QEvent::KeyPress, Qt::Key_Right);
    // Each auto-repeated release and press pair must not finish. The real press and three repeats
    // each add 0.005, so 1.0 + 4 * 0.005 = 1.02.
    for (int i = 0; i < 3; ++i) {
        sendKey(m_knob.get(), QEvent::KeyRelease, Qt::Key_Right, true);
        sendKey(m_knob.get(), QEvent::KeyPress, Qt::Key_Right, true);
    }
    QCOMPARE(finished.count(), 0);
    sendKey(m_knob.get(), QEvent::KeyRelease, Qt::Key_Right);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(m_knob->position(), 1.02);
}

void KnobTest::otherKeysAreLeftToParent()
{
    m_knob->setPosition(3.0);
    QSignalSpy finished(m_knob.get(), &Knob::positionChangeFinished);
    // F5 is not a knob key, so the press must stay unaccepted for the parent to handle, with no
    // move and no finish.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(m_knob.get(), &press);
    QVERIFY(!press.isAccepted());
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(m_knob.get(), &release);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(m_knob->position(), 3.0);
}

void KnobTest::focusLostWhileHeldFinishesOnce_data()
{
    QTest::addColumn<bool>("drag");
    QTest::addColumn<bool>("lock");
    QTest::addColumn<int>("finishedCount");
    // Moving focus away mid-gesture finishes once, while disabling the knob drops focus without
    // any finish.
    QTest::newRow("key held, focus moves on") << false << false << 1;
    QTest::newRow("drag held, focus moves on") << true << false << 1;
    QTest::newRow("key held, knob locked") << false << true << 0;
}

void KnobTest::focusLostWhileHeldFinishesOnce()
{
    QFETCH(bool, drag);
    QFETCH(bool, lock);
    QFETCH(int, finishedCount);
    QWidget window;
    window.resize(400, 300);
    // A real window with a second focusable button lets focus actually leave the knob.
    auto* knob = new Knob(&window);
    knob->setGeometry(0, 0, 200, 200);
    knob->setMaximum(30.0);
    knob->setArrowStep(0.005);
    knob->setPosition(15.0);
    auto* other = new QPushButton(QStringLiteral("x"), &window);
    other->move(250, 250);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    knob->setFocus();
    QTRY_VERIFY(knob->hasFocus());
    QSignalSpy finished(knob, &Knob::positionChangeFinished);
    if (drag) {
        // Pressing at -30 degrees and moving to +30 turns clockwise, so the position must rise
        // above 15.
        QTest::mousePress(knob, Qt::LeftButton, Qt::NoModifier, dialPoint(*knob, -30));
        QTest::mouseMove(knob, dialPoint(*knob, 30));
    } else {
        sendKey(knob, QEvent::KeyPress, Qt::Key_Right);
    }
    QVERIFY(knob->position() > 15.0);
    if (lock)
        knob->setEnabled(false);
    else
        other->setFocus();
    QTRY_VERIFY(!knob->hasFocus());
    QCOMPARE(finished.count(), finishedCount);
    // The release that follows belongs to nothing.
    if (drag)
        QTest::mouseRelease(knob, Qt::LeftButton, Qt::NoModifier, dialPoint(*knob, 30));
    else
        sendKey(knob, QEvent::KeyRelease, Qt::Key_Right);
    QCOMPARE(finished.count(), finishedCount);
}

void KnobTest::wheelNotches_data()
{
    QTest::addColumn<QList<int>>("deltas");
    QTest::addColumn<double>("expected");
    QTest::addColumn<int>("finishedCount");
    // Wheel deltas accumulate in 120-unit notches: 60 + 60 makes one step, a lone 60 does nothing,
    // and a single 360 event counts as three steps with three finishes.
    QTest::newRow("one notch up adds the full wheel step") << QList<int>{120} << 10.01 << 1;
    QTest::newRow("one notch down subtracts it") << QList<int>{-120} << 9.99 << 1;
    QTest::newRow("a triple notch event is three changes") << QList<int>{360} << 10.03 << 3;
    QTest::newRow("half notches add up to one") << QList<int>{60, 60} << 10.01 << 1;
    QTest::newRow("a half notch alone does nothing") << QList<int>{60} << 10.0 << 0;
    QTest::newRow("up then down returns") << QList<int>{120, -120} << 10.0 << 2;
}

void KnobTest::wheelNotches()
{
    QFETCH(QList<int>, deltas);
    QFETCH(double, expected);
    QFETCH(int, finishedCount);
    m_knob->setPosition(10.0);
    QSignalSpy finished(m_knob.get(), &Knob::positionChangeFinished);
    for (int d : deltas)
        sendWheel(m_knob.get(), d);
    QCOMPARE(m_knob->position(), expected);
    QCOMPARE(finished.count(), finishedCount);
}

void KnobTest::positionIsClamped_data()
{
    QTest::addColumn<double>("requested");
    QTest::addColumn<double>("expected");
    QTest::newRow("above the maximum stores the maximum") << 45.0 << 30.0;
    QTest::newRow("below zero stores zero") << -2.0 << 0.0;
    QTest::newRow("inside is kept") << 12.345 << 12.345;
    // NaN and infinity leave the earlier 7.0 in place rather than being clamped.
    QTest::newRow("not a number is ignored") << qQNaN() << 7.0;
    QTest::newRow("infinity is ignored") << qInf() << 7.0;
}

void KnobTest::positionIsClamped()
{
    QFETCH(double, requested);
    QFETCH(double, expected);
    m_knob->setPosition(7.0);
    m_knob->setPosition(requested);
    QCOMPARE(m_knob->position(), expected);
}

void KnobTest::loweringMaximumPullsPositionDown()
{
    m_knob->setPosition(25.0);
    // Lowering the maximum pulls 25 down to 20, and raising it again does not restore 25. A
    // negative maximum is stored as 0 and the position follows it.
    m_knob->setMaximum(20.0);
    QCOMPARE(m_knob->position(), 20.0);
    m_knob->setMaximum(120.0);
    QCOMPARE(m_knob->position(), 20.0);
    m_knob->setMaximum(-5.0);
    QCOMPARE(m_knob->maximum(), 0.0);
    QCOMPARE(m_knob->position(), 0.0);
}

void KnobTest::setPositionReportsNoChangeFinished()
{
    // Programmatic changes, including the clamp caused by setMaximum, emit no finish.
    QSignalSpy finished(m_knob.get(), &Knob::positionChangeFinished);
    m_knob->setPosition(5.0);
    m_knob->setMaximum(2.0);
    QCOMPARE(finished.count(), 0);
}

void KnobTest::dragClockwiseRaisesAndFinishesOnRelease()
{
    m_knob->setPosition(15.0);
    QSignalSpy finished(m_knob.get(), &Knob::positionChangeFinished);
    QTest::mousePress(m_knob.get(), Qt::LeftButton, Qt::NoModifier, dialPoint(*m_knob, -30));
    // Moving in 10-degree steps from -20 to 60 keeps each jump small. The total turn from the -30
    // press is 90 degrees.
    for (int a = -20; a <= 60; a += 10)
        QTest::mouseMove(m_knob.get(), dialPoint(*m_knob, a));
    QCOMPARE(finished.count(), 0);
    // 90 degrees of a 270 degree sweep is a third of the range.
    QVERIFY2(qAbs(m_knob->position() - 25.0) < 0.5, qPrintable(QString::number(m_knob->position())));
    QTest::mouseRelease(m_knob.get(), Qt::LeftButton, Qt::NoModifier, dialPoint(*m_knob, 60));
    QCOMPARE(finished.count(), 1);
}

void KnobTest::clickWithoutTurningFinishesNothing()
{
    QSignalSpy finished(m_knob.get(), &Knob::positionChangeFinished);
    // A press and release at one point with no movement must not report a finished change.
    QTest::mouseClick(m_knob.get(), Qt::LeftButton, Qt::NoModifier, dialPoint(*m_knob, 0));
    QCOMPARE(finished.count(), 0);
}

void KnobTest::rightButtonDragDoesNothing()
{
    m_knob->setPosition(15.0);
    QSignalSpy finished(m_knob.get(), &Knob::positionChangeFinished);
    QTest::mousePress(m_knob.get(), Qt::RightButton, Qt::NoModifier, dialPoint(*m_knob, -30));
    QTest::mouseMove(m_knob.get(), dialPoint(*m_knob, 60));
    QTest::mouseRelease(m_knob.get(), Qt::RightButton, Qt::NoModifier, dialPoint(*m_knob, 60));
    QCOMPARE(m_knob->position(), 15.0);
    QCOMPARE(finished.count(), 0);
}

void KnobTest::badStepsAreRefused()
{
    // Negative, NaN and infinite steps are refused, so the init() values remain.
    m_knob->setArrowStep(-1.0);
    m_knob->setPageStep(qQNaN());
    m_knob->setWheelStep(qInf());
    QCOMPARE(m_knob->arrowStep(), 0.005);
    QCOMPARE(m_knob->pageStep(), 0.5);
    QCOMPARE(m_knob->wheelStep(), 0.01);
}

void KnobTest::focusHintIsDrawnInsideTheDial()
{
    QWidget window;
    window.resize(300, 300);
    auto* knob = new Knob(&window);
    // At 160x120 the dial is limited by the 120 height, leaving margins at the sides.
    knob->setGeometry(0, 0, 160, 120);
    knob->setMaximum(30.0);
    knob->setPosition(12.0);
    auto* other = new QPushButton(QStringLiteral("x"), &window);
    other->move(200, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    // The plain image is grabbed while the other button holds focus, so the only difference
    // between the two grabs is the knob's focus.
    const QImage plain = knob->grab().toImage();
    knob->setFocus();
    QTRY_VERIFY(knob->hasFocus());
    const QImage focused = knob->grab().toImage();
    QVERIFY(plain != focused);
    // Not a focus rectangle: the widget's border pixels stay as they were.
    for (int x = 0; x < plain.width(); ++x) {
        QCOMPARE(focused.pixel(x, 0), plain.pixel(x, 0));
        QCOMPARE(focused.pixel(x, plain.height() - 1), plain.pixel(x, plain.height() - 1));
    }
    for (int y = 0; y < plain.height(); ++y) {
        QCOMPARE(focused.pixel(0, y), plain.pixel(0, y));
        QCOMPARE(focused.pixel(plain.width() - 1, y), plain.pixel(plain.width() - 1, y));
    }
}

QTEST_MAIN(KnobTest)
#include "tst_Knob.moc"
