#pragma once

#include "TestParaStru.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace vd {

class BoundedSpinBox;
class TestGridModel;
class TestGridView;

// The auto-test scheme editor (`PanelTestSetMain`): the step total and edit range, the step
// grid with its row commands, and the batch fields that fill or clear a range of steps.
class TestSetPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TestSetPanel(QWidget* parent = nullptr);

    TestGridModel* model() const { return m_model; }
    TestGridView* grid() const { return m_grid; }

    // The upper bounds of the inputs: set voltage CV_MAX, set current CC_MAX, the four limit
    // inputs CV_MAX or CC_MAX after the batch measured item.
    // Values restored beyond a bound are kept as saved until settleRestoredValues().
    void SetListTestVoltageCurrentMAXPara(double cvMax, double ccMax);
    // The instrument's own voltage or current maximum is known now: restored values beyond it
    // become the bound.
    void settleRestoredValues(bool voltage, bool current);

    // The editor's part of TestPara (everything but the database name).
    void collect(TestParaStru* para) const;
    // Applies a read TestPara: the total first (it reshapes the grid), then the edit range, the
    // measured item with its bounds, the inputs, and columns 1, 2, 3, 5, 6, 7 of the steps the
    // grid holds. Selections outside their lists change nothing.
    void apply(const TestParaStru& para);

    void bsComboBoxTestStepTotalChange();
    void bsComboBoxTestStepTypeChange();
    void ButtonTestBatchSetClick();
    void ButtonTestBatchClearClick();
    void PopupMenuAdvStringGridTestAddClick();
    void PopupMenuAdvStringGridTestInsertClick();
    void PopupMenuAdvStringGridTestDeleteClick();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum Field { SetV, SetC, Type, Max, Min, Delay, FieldCount };

    BoundedSpinBox* makeInput(const char* name, int decimals, double min, double max, double value);
    void onCheckClicked(int field);
    void applyBounds();
    void selectTotal(int steps);
    void layoutControls();
    void retranslate();

    TestGridModel* m_model;
    TestGridView* m_grid;
    QLabel* m_labelTotal;
    QLabel* m_labelFrom;
    QLabel* m_labelTo;
    QComboBox* m_total;
    QComboBox* m_from;
    QComboBox* m_to;
    QCheckBox* m_checks[FieldCount];
    BoundedSpinBox* m_fromInputs[FieldCount] = {};  // Delay: the one delay input; Type: none
    BoundedSpinBox* m_toInputs[FieldCount] = {};
    QLabel* m_tildes[FieldCount] = {};
    QComboBox* m_type;
    QPushButton* m_batchSet;
    QPushButton* m_batchClear;
    double m_cvMax = 120.0;
    double m_ccMax = 30.0;
};

} // namespace vd
