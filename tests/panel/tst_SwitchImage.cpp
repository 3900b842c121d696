// The switch pictures light the lamp beside the caption of the state they
// show: the "on" lamp at the upper end next to the "ON" caption, the "off"
// lamp at the lower end next to the "OFF" caption.
#include "SwitchControls.h"
#include "SwitchImage.h"
#include "Translations.h"

#include <QImage>
#include <algorithm>
#include <QLabel>
#include <QTest>

using namespace vd;

namespace {

// Lamp light is the only bright, strongly coloured paint on the switch: the
// housing is grey, the lever is brushed metal.
bool isLampLight(QRgb px)
{
    const int hi = std::max({qRed(px), qGreen(px), qBlue(px)});
    const int lo = std::min({qRed(px), qGreen(px), qBlue(px)});
    return hi > 180 && hi - lo > 110;
}

struct Light
{
    int pixels = 0;
    double centreY = 0;  // in the switch's parent
};

Light lampLight(SwitchImage* image)
{
    const QImage picture = image->grab().toImage();
    const double scale = double(picture.height()) / image->height();
    Light light;
    double sumY = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (isLampLight(picture.pixel(x, y))) {
                ++light.pixels;
                sumY += y;
            }
        }
    }
    if (light.pixels > 0)
        light.centreY = image->y() + sumY / light.pixels / scale;
    return light;
}

} // namespace

class SwitchImageTest : public QObject
{
    Q_OBJECT
private slots:
    void litLampSitsBesideTheCaptionOfTheState_data();
    void litLampSitsBesideTheCaptionOfTheState();
};

void SwitchImageTest::litLampSitsBesideTheCaptionOfTheState_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("onCaption");
    QTest::addColumn<QString>("offCaption");
    QTest::addColumn<bool>("on");
    QTest::addColumn<double>("scale");
    const struct
    {
        const char* image;
        const char* onCaption;
        const char* offCaption;
    } switches[] = {{"ImageOutputState", "LabelOutputStateON", "LabelOutputStateOFF"},
                    {"ImageSenseState", "LabelSenseStateON", "LabelSenseStateOFF"}};
    for (const auto& s : switches) {
        for (const bool on : {true, false}) {
            for (const double scale : {1.0, 1.6}) {
                QTest::addRow("%s %s at %.1fx", s.image, on ? "on" : "off", scale)
                    << QString::fromLatin1(s.image) << QString::fromLatin1(s.onCaption)
                    << QString::fromLatin1(s.offCaption) << on << scale;
            }
        }
    }
}

void SwitchImageTest::litLampSitsBesideTheCaptionOfTheState()
{
    QFETCH(QString, image);
    QFETCH(QString, onCaption);
    QFETCH(QString, offCaption);
    QFETCH(bool, on);
    QFETCH(double, scale);
    Translations::apply(1);
    QWidget window;
    window.resize(600, 400);
    SwitchControls switches(&window, nullptr, nullptr, nullptr, nullptr);
    switches.showStates(on ? 1 : 0, on ? 1 : 0);
    auto* picture = window.findChild<SwitchImage*>(image);
    QVERIFY(picture);
    picture->setGeometry(40, 60, qRound(44 * scale), qRound(94 * scale));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const Light light = lampLight(picture);
    QVERIFY2(light.pixels > 10, "no lamp is lit");
    const QRect shown = window.findChild<QLabel*>(on ? onCaption : offCaption)->geometry();
    const QRect other = window.findChild<QLabel*>(on ? offCaption : onCaption)->geometry();
    const double toShown = std::abs(light.centreY - shown.center().y());
    const double toOther = std::abs(light.centreY - other.center().y());
    QVERIFY2(toShown < toOther,
             qPrintable(QStringLiteral("lit lamp at y=%1, caption of the state at %2, other caption at %3")
                            .arg(light.centreY)
                            .arg(shown.center().y())
                            .arg(other.center().y())));
    // At the design size the lamp is right beside its caption's line.
    if (scale == 1.0)
        QVERIFY2(light.centreY >= shown.top() && light.centreY <= shown.bottom(),
                 qPrintable(QStringLiteral("lit lamp at y=%1 outside caption %2..%3")
                                .arg(light.centreY)
                                .arg(shown.top())
                                .arg(shown.bottom())));
}

QTEST_MAIN(SwitchImageTest)
#include "tst_SwitchImage.moc"
