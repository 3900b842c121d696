#pragma once
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace vd {

class BoundedSpinBox;
class ListProgramModel;
struct ProgramParaStru;

// The list program editor `PanelProgramSetMain`: area mode, the file being edited, the step
// range and the batch-fill inputs above the 200-row grid `AdvStringGridProgram`. Each
// selector's change handling runs when its shown entry changes, whoever selects it.
class ProgramEditorPanel : public QWidget
{
    Q_OBJECT
public:
    ProgramEditorPanel(ListProgramModel* model, QWidget* parent = nullptr);

    ListProgramModel* model() const { return m_model; }
    QTableView* grid() const { return m_grid; }
    int areaIndex() const;

    // Builds the grid and the selectors for "1 × 200".
    void InitAutoProgramGrd();
    void bsComboBoxProgramListAreaChange();
    void bsComboBoxProgramFileNumChange();
    void ButtonProgramBatchSetClick();
    void ButtonProgramBatchClearClick();

    // Upper bounds of the voltage and current inputs (CV_MAX, CC_MAX); larger entries clamp,
    // values restored beyond them are kept as saved until settleRestoredValues().
    void setMaxima(double cvMax, double ccMax);
    // The instrument's own maximum is known: restored values beyond it become the bound.
    void settleRestoredValues(bool voltage, bool current);

    // Makes grid row (1..200) the current row and the top visible row.
    void showRow(int row);
    void scrollRowToTop(int row);
    // The grid's current row (1..200), 0 when none.
    int currentRow() const;

    // ProgramPara: the area mode and edit selections, then the check boxes and inputs, in the
    // order the selectors rebuild one another.
    void applySelections(const ProgramParaStru& para);
    void applyInputs(const ProgramParaStru& para);
    void storeState(ProgramParaStru& para) const;

signals:
    // The area mode was rebuilt (by the operator or the program): the run selectors follow.
    void areaModeChanged(int areaIndex);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();
    void fitColumns();
    BoundedSpinBox* makeInput(const char* name, double minimum, double maximum);

    ListProgramModel* m_model;
    QLabel* m_labelListMode;
    QLabel* m_labelFileNum;
    QLabel* m_labelStepFrom;
    QLabel* m_labelStepTo;
    QLabel* m_labelVTo;
    QLabel* m_labelCTo;
    QComboBox* m_listArea;
    QComboBox* m_fileNum;
    QComboBox* m_stepFrom;
    QComboBox* m_stepTo;
    QCheckBox* m_checkV;
    QCheckBox* m_checkC;
    QCheckBox* m_checkDelay;
    BoundedSpinBox* m_vFrom;
    BoundedSpinBox* m_vTo;
    BoundedSpinBox* m_cFrom;
    BoundedSpinBox* m_cTo;
    BoundedSpinBox* m_delay;
    QPushButton* m_batchSet;
    QPushButton* m_batchClear;
    QTableView* m_grid;
};

} // namespace vd
