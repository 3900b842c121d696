#pragma once

#include <QWidget>

class QProgressBar;

namespace vd {

// The one progress gauge of the sequences (`PanelProgramRunGuage` holding
// `bsSkinGaugeProgramRun`): hidden while no sequence runs. List downloads, program runs and
// auto tests drive it through SetGaugeProgressPara.
class ProgressGauge : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressGauge(QWidget* parent = nullptr);

    // Shows or hides the gauge; its value becomes the whole percent of the fraction (0.999
    // shows 99), kept within 0..100.
    void SetGaugeProgressPara(bool visible, double fraction);
    int value() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    QProgressBar* m_bar;
};

} // namespace vd
