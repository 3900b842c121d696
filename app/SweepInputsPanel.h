#pragma once
#include <QWidget>

class QDoubleSpinBox;
class QLabel;

namespace vd {

// The voltage sweep panel (`PanelVoltageSweepMain`): its four inputs, which the
// settings file restores at start-up and saves at close.
class SweepInputsPanel : public QWidget
{
    Q_OBJECT
public:
    explicit SweepInputsPanel(QWidget* parent = nullptr);

    void setValues(double start, double stop, double step, double delay);
    double start() const;
    double stop() const;
    double step() const;
    double delay() const;
    void setVoltageBound(double cvMax);   // upper bound of start, stop and step

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    QLabel* m_title;
    QLabel* m_labels[4];
    QDoubleSpinBox* m_inputs[4];
    QLabel* m_units[4];
};

} // namespace vd
