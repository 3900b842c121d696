/*
 * Holds the step grid and the controls that edit it in bulk: a total-steps list, begin and end
 * step lists, six check-box rows of field inputs, and Set and Clear buttons. Choosing a total
 * resizes the model and rebuilds the begin and end lists to cover every step. The batch buttons
 * turn the checked rows into a BatchFill, or a clear, over that range. The grid's row commands
 * change the model and then move the total list to match. collect and apply copy the whole state
 * to and from a TestParaStru.
 */
#include "TestSetPanel.h"

#include "BoundedSpinBox.h"
#include "TestGridModel.h"
#include "TestGridView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <cmath>

namespace vd {

namespace {
// Object names for one row's widgets, indexed by field number; a null name means that row has no
// such widget.
struct FieldNames
{
    const char* check;
    const char* from;
    const char* to;
    const char* tilde;
};

constexpr FieldNames kNames[] = {
    {"CheckRadioBoxTestSetV", "iAnalogTestSetVFrom", "iAnalogTestSetVTo", "LabelTestSetVTo"},
    {"CheckRadioBoxTestSetC", "iAnalogTestSetCFrom", "iAnalogTestSetCTo", "LabelTestSetCTo"},
    {"CheckRadioBoxTestType", nullptr, nullptr, nullptr},
    {"CheckRadioBoxTestMAX", "iAnalogTestMAXFrom", "iAnalogTestMAXTo", "LabelTestMAXTo"},
    {"CheckRadioBoxTestMIN", "iAnalogTestMINFrom", "iAnalogTestMINTo", "LabelTestMINTo"},
    {"CheckRadioBoxTestDelay", "iAnalogTestDelay", nullptr, nullptr},
};

// Starting values by field index; entries for rows without that input are never read.
constexpr double kDefaultFrom[] = {10.0, 1.0, 0.0, 10.0, 0.0, 1.0};
constexpr double kDefaultTo[] = {10.0, 1.0, 0.0, 10.0, 0.0, 0.0};

// The step lists hold numbers as text; for example "12" gives 12.
int whole(const QComboBox* list)
{
    return int(std::trunc(TestStep::number(list->currentText())));
}

void selectIndex(QComboBox* list, int index)
{
    // An index outside the list leaves the selection as it was.
    if (index >= 0 && index < list->count())
        list->setCurrentIndex(index);
}
} // namespace

TestSetPanel::TestSetPanel(QWidget* parent)
    : QWidget(parent)
    , m_model(new TestGridModel(this))
    , m_grid(new TestGridView(m_model, this))
    , m_labelTotal(new QLabel(this))
    , m_labelFrom(new QLabel(this))
    , m_labelTo(new QLabel(this))
    , m_total(new QComboBox(this))
    , m_from(new QComboBox(this))
    , m_to(new QComboBox(this))
    , m_type(new QComboBox(this))
    , m_batchSet(new QPushButton(this))
    , m_batchClear(new QPushButton(this))
{
    setObjectName(QStringLiteral("PanelTestSetMain"));
    m_labelTotal->setObjectName(QStringLiteral("LabelTestStepTotal"));
    m_labelFrom->setObjectName(QStringLiteral("LabelTestEditStepFrom"));
    m_labelTo->setObjectName(QStringLiteral("LabelTestEditStepTo"));
    m_total->setObjectName(QStringLiteral("bsComboBoxTestStepTotal"));
    m_from->setObjectName(QStringLiteral("bsComboBoxTestStepFrom"));
    m_to->setObjectName(QStringLiteral("bsComboBoxTestStepTo"));
    m_type->setObjectName(QStringLiteral("bsComboBoxTestStepType"));
    m_batchSet->setObjectName(QStringLiteral("ButtonTestBatchSet"));
    m_batchClear->setObjectName(QStringLiteral("ButtonTestBatchClear"));
    m_type->addItems({QStringLiteral("V"), QStringLiteral("C")});
    for (QComboBox* list : {m_total, m_from, m_to})
        list->setMaxVisibleItems(12);

    // Every row starts checked, so every input starts enabled. The item row gets only its check
    // box, and the delay row gets only a From input, so neither gets a To input or a tilde here.
    for (int f = 0; f < FieldCount; ++f) {
        m_checks[f] = new QCheckBox(this);
        m_checks[f]->setObjectName(QLatin1String(kNames[f].check));
        m_checks[f]->setChecked(true);
        connect(m_checks[f], &QCheckBox::toggled, this, [this, f] { onCheckClicked(f); });
        if (f == Type)
            continue;
        const bool delay = f == Delay;
        // The delay From input accepts 0.1 to 86400; every other input accepts 0 to 120. All show
        // three decimals.
        m_fromInputs[f] = makeInput(kNames[f].from, 3, delay ? 0.1 : 0.0, delay ? 86400.0 : 120.0, kDefaultFrom[f]);
        if (delay)
            continue;
        m_toInputs[f] = makeInput(kNames[f].to, 3, 0.0, 120.0, kDefaultTo[f]);
        m_tildes[f] = new QLabel(this);
        m_tildes[f]->setObjectName(QLatin1String(kNames[f].tilde));
        m_tildes[f]->setAlignment(Qt::AlignCenter);
    }
    // Max and Min take their unit from bsComboBoxTestStepTypeChange, which follows the chosen
    // item.
    m_fromInputs[SetV]->setSuffix(QStringLiteral(" V"));
    m_toInputs[SetV]->setSuffix(QStringLiteral(" V"));
    m_fromInputs[SetC]->setSuffix(QStringLiteral(" A"));
    m_toInputs[SetC]->setSuffix(QStringLiteral(" A"));
    m_fromInputs[Delay]->setSuffix(QStringLiteral(" S"));

    // Item n-1 holds total n, so the list index is always the total minus one; selectTotal relies
    // on this.
    for (int n = 1; n <= TestScheme::MaxSteps; ++n)
        m_total->addItem(QString::number(n));
    // The connections are made only after the lists are filled, so filling them calls no slot; the
    // constructor calls both slots itself below.
    connect(m_total, qOverload<int>(&QComboBox::currentIndexChanged), this, &TestSetPanel::bsComboBoxTestStepTotalChange);
    connect(m_type, qOverload<int>(&QComboBox::currentIndexChanged), this, &TestSetPanel::bsComboBoxTestStepTypeChange);
    connect(m_batchSet, &QPushButton::clicked, this, &TestSetPanel::ButtonTestBatchSetClick);
    connect(m_batchClear, &QPushButton::clicked, this, &TestSetPanel::ButtonTestBatchClearClick);
    connect(m_grid, &TestGridView::addRowRequested, this, &TestSetPanel::PopupMenuAdvStringGridTestAddClick);
    connect(m_grid, &TestGridView::insertRowRequested, this, &TestSetPanel::PopupMenuAdvStringGridTestInsertClick);
    connect(m_grid, &TestGridView::deleteRowRequested, this, &TestSetPanel::PopupMenuAdvStringGridTestDeleteClick);

    // One empty step, the total "1" and its edit range.
    bsComboBoxTestStepTotalChange();
    bsComboBoxTestStepTypeChange();
    retranslate();
}

BoundedSpinBox* TestSetPanel::makeInput(const char* name, int decimals, double min, double max, double value)
{
    auto* input = new BoundedSpinBox(this);
    input->setObjectName(QLatin1String(name));
    input->setDecimals(decimals);
    input->setRange(min, max);
    input->setValue(value);
    input->setAlignment(Qt::AlignRight);
    return input;
}

void TestSetPanel::SetListTestVoltageCurrentMAXPara(double cvMax, double ccMax)
{
    // Stored so that applyBounds can run again whenever the item changes.
    m_cvMax = cvMax;
    m_ccMax = ccMax;
    applyBounds();
}

void TestSetPanel::applyBounds()
{
    // Index 0 is V, and with no selection (-1) the limits are also bounded in volts; with C
    // chosen, Max and Min take ccMax.
    const double limitMax = m_type->currentIndex() <= 0 ? m_cvMax : m_ccMax;
    // The item and delay entries are zero placeholders; the loop touches only the four rows that
    // have both inputs.
    const double bound[FieldCount] = {m_cvMax, m_ccMax, 0.0, limitMax, limitMax, 0.0};
    for (int f : {SetV, SetC, Max, Min}) {
        m_fromInputs[f]->setBound(bound[f]);
        m_toInputs[f]->setBound(bound[f]);
    }
}

void TestSetPanel::settleRestoredValues(bool voltage, bool current)
{
    // Which pairs settle depends on the item. With C chosen, voltage alone settles only the SetV
    // pair, while current settles SetC plus Max and Min, because the limits are then in amps.
    const bool limitsInVolts = m_type->currentIndex() <= 0;
    QList<Field> fields;
    if (voltage)
        fields << SetV;
    if (current)
        fields << SetC;
    if ((voltage && limitsInVolts) || (current && !limitsInVolts))
        fields << Max << Min;
    for (Field f : fields) {
        m_fromInputs[f]->settle();
        m_toInputs[f]->settle();
    }
}

void TestSetPanel::bsComboBoxTestStepTotalChange()
{
    const int total = whole(m_total);
    // setStepCount clamps to 1..200, so the count is read back from the model rather than taken
    // from the list.
    m_model->setStepCount(total);
    const int n = m_model->stepCount();
    for (QComboBox* list : {m_from, m_to}) {
        // Blocked so that clearing and refilling emit no index changes while the list is half
        // built.
        const QSignalBlocker block(list);
        list->clear();
        for (int i = 1; i <= n; ++i)
            list->addItem(QString::number(i));
    }
    // The range resets to the whole grid: total 5 gives lists 1..5, with begin 1 and end 5.
    m_from->setCurrentIndex(0);
    m_to->setCurrentIndex(n - 1);
}

// setCurrentIndex emits nothing when the index is unchanged, so that case calls the slot directly.
// After an append at total 5, the model holds 6 steps and index 5 is selected.
void TestSetPanel::selectTotal(int steps)
{
    // Selecting another total reshapes the grid and resets the edit range, as a choice would.
    if (m_total->currentIndex() == steps - 1)
        bsComboBoxTestStepTotalChange();
    else
        m_total->setCurrentIndex(steps - 1);
}

void TestSetPanel::bsComboBoxTestStepTypeChange()
{
    const QString unit = m_type->currentIndex() <= 0 ? QStringLiteral(" V") : QStringLiteral(" A");
    for (int f : {Max, Min}) {
        m_fromInputs[f]->setSuffix(unit);
        m_toInputs[f]->setSuffix(unit);
    }
    // The bounds change before the limits are settled, so settling uses the new item's bound.
    applyBounds();
    // Another item is another quantity: limits kept from a file do not carry over to it.
    for (int f : {Max, Min}) {
        m_fromInputs[f]->settle();
        m_toInputs[f]->settle();
    }
}

void TestSetPanel::onCheckClicked(int field)
{
    // Unchecking a row disables its inputs; ButtonTestBatchSetClick also leaves that row out of
    // the fill.
    const bool on = m_checks[field]->isChecked();
    if (field == Type) {
        m_type->setEnabled(on);
        return;
    }
    m_fromInputs[field]->setEnabled(on);
    // Only rows with a To input have a second input to toggle; the delay row has none.
    if (m_toInputs[field])
        m_toInputs[field]->setEnabled(on);
}

void TestSetPanel::ButtonTestBatchSetClick()
{
    // The lists show 1-based step numbers and the model takes 0-based rows; begin may come after
    // end, which batchFill accepts.
    const int first = whole(m_from) - 1;
    const int last = whole(m_to) - 1;
    // Scrolls the first affected step to the top before the model changes.
    m_grid->setTopStep(first);
    TestGridModel::BatchFill fill;
    fill.setVoltage = m_checks[SetV]->isChecked();
    fill.voltageFrom = m_fromInputs[SetV]->value();
    fill.voltageTo = m_toInputs[SetV]->value();
    fill.setCurrent = m_checks[SetC]->isChecked();
    fill.currentFrom = m_fromInputs[SetC]->value();
    fill.currentTo = m_toInputs[SetC]->value();
    fill.setItem = m_checks[Type]->isChecked();
    fill.item = m_type->currentText();
    fill.setMax = m_checks[Max]->isChecked();
    fill.maxFrom = m_fromInputs[Max]->value();
    fill.maxTo = m_toInputs[Max]->value();
    fill.setMin = m_checks[Min]->isChecked();
    fill.minFrom = m_fromInputs[Min]->value();
    fill.minTo = m_toInputs[Min]->value();
    fill.setDelay = m_checks[Delay]->isChecked();
    // Delay has a single value for the whole range, taken from its only input.
    fill.delay = m_fromInputs[Delay]->value();
    m_model->batchFill(first, last, fill);
}

void TestSetPanel::ButtonTestBatchClearClick()
{
    const int first = whole(m_from) - 1;
    const int last = whole(m_to) - 1;
    m_grid->setTopStep(first);
    m_model->batchClear(first, last);
}

void TestSetPanel::PopupMenuAdvStringGridTestAddClick()
{
    // Returns false at 200 steps, and then the total list is left alone.
    if (m_model->appendStep())
        selectTotal(m_model->stepCount());
}

void TestSetPanel::PopupMenuAdvStringGridTestInsertClick()
{
    // The new step goes in at the selected step, which is step 1 when nothing is selected.
    if (m_model->insertStep(m_grid->selectedStep()))
        selectTotal(m_model->stepCount());
}

void TestSetPanel::PopupMenuAdvStringGridTestDeleteClick()
{
    // Deleting the only step empties it and keeps the count, so the total moves only when the
    // count changed.
    const int before = m_model->stepCount();
    m_model->deleteStep(m_grid->selectedStep());
    if (m_model->stepCount() != before)
        selectTotal(m_model->stepCount());
}

void TestSetPanel::collect(TestParaStru* p) const
{
    // List indices are stored rather than numbers: index 4 means total 5.
    p->TestStepTotalIndex = m_total->currentIndex();
    p->EditStepFromIndex = m_from->currentIndex();
    p->EditStepToIndex = m_to->currentIndex();
    p->CheckSetV = m_checks[SetV]->isChecked();
    p->SetVFrom = m_fromInputs[SetV]->value();
    p->SetVTo = m_toInputs[SetV]->value();
    p->CheckSetC = m_checks[SetC]->isChecked();
    p->SetCFrom = m_fromInputs[SetC]->value();
    p->SetCTo = m_toInputs[SetC]->value();
    p->CheckDelay = m_checks[Delay]->isChecked();
    p->DelayTime = m_fromInputs[Delay]->value();
    p->CheckTestType = m_checks[Type]->isChecked();
    p->TestTypeIndex = m_type->currentIndex();
    p->CheckMAX = m_checks[Max]->isChecked();
    p->MAXFrom = m_fromInputs[Max]->value();
    p->MAXTo = m_toInputs[Max]->value();
    p->CheckMIN = m_checks[Min]->isChecked();
    p->MINFrom = m_fromInputs[Min]->value();
    p->MINTo = m_toInputs[Min]->value();
    // The whole step vector, including readings and verdicts.
    p->Grd = m_model->steps();
}

void TestSetPanel::apply(const TestParaStru& p)
{
    // The total goes first: a different index reshapes the grid and resets the begin and end
    // lists, so the saved begin and end are selected after it.
    selectIndex(m_total, p.TestStepTotalIndex);
    selectIndex(m_from, p.EditStepFromIndex);
    selectIndex(m_to, p.EditStepToIndex);
    // The measured item and its bounds first: the limits read next must not be clamped by
    // the bound of the item shown before.
    m_checks[Type]->setChecked(p.CheckTestType);
    selectIndex(m_type, p.TestTypeIndex);
    // Each setChecked emits toggled, which enables or disables that row's inputs to match.
    m_checks[SetV]->setChecked(p.CheckSetV);
    m_fromInputs[SetV]->restoreValue(p.SetVFrom);
    m_toInputs[SetV]->restoreValue(p.SetVTo);
    m_checks[SetC]->setChecked(p.CheckSetC);
    m_fromInputs[SetC]->restoreValue(p.SetCFrom);
    m_toInputs[SetC]->restoreValue(p.SetCTo);
    m_checks[Max]->setChecked(p.CheckMAX);
    m_fromInputs[Max]->restoreValue(p.MAXFrom);
    m_toInputs[Max]->restoreValue(p.MAXTo);
    m_checks[Min]->setChecked(p.CheckMIN);
    m_fromInputs[Min]->restoreValue(p.MINFrom);
    m_toInputs[Min]->restoreValue(p.MINTo);
    m_checks[Delay]->setChecked(p.CheckDelay);
    m_fromInputs[Delay]->restoreValue(p.DelayTime);

    // Only the steps the grid holds: a total beyond the list never writes past it.
    const int rows = std::min(int(p.Grd.size()), m_model->stepCount());
    // Only the typed and chooser columns are copied; the reading and verdict columns, 4 and 8,
    // keep what the grid holds.
    for (int row = 0; row < rows; ++row) {
        for (int column : {1, 2, 3, 5, 6, 7})
            m_model->setCell(row, column, p.Grd.at(row).cell(column));
    }
}

void TestSetPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void TestSetPanel::layoutControls()
{
    const double w = width();
    const double h = height();
    auto place = [w, h](QWidget* widget, double left, double top, double width, double height) {
        widget->setGeometry(int(std::lround(w * left)), int(std::lround(h * top)), int(std::lround(w * width)),
                            int(std::lround(h * height)));
    };
    constexpr double rowH = 0.058;
    constexpr double rowStep = 0.061;
    constexpr double firstRow = 0.632;
    place(m_labelTotal, 0.01, 0.005, 0.5, rowH);
    place(m_total, 0.52, 0.005, 0.25, rowH);
    place(m_labelFrom, 0.01, 0.07, 0.25, rowH);
    place(m_from, 0.26, 0.07, 0.22, rowH);
    place(m_labelTo, 0.51, 0.07, 0.24, rowH);
    place(m_to, 0.76, 0.07, 0.22, rowH);
    // The grid runs from 0.138 to 0.618 of the height, just above the first field row at 0.632.
    place(m_grid, 0.01, 0.138, 0.98, firstRow - 0.152);
    for (int f = 0; f < FieldCount; ++f) {
        // Rows stack by field index: for f = 5 the top is 0.632 + 0.305 = 0.937, so that row ends
        // at 0.995.
        const double top = firstRow + rowStep * f;
        place(m_checks[f], 0.01, top, 0.3, rowH);
        if (f == Type) {
            place(m_type, 0.31, top, 0.27, rowH);
            continue;
        }
        place(m_fromInputs[f], 0.31, top, 0.3, rowH);
        if (m_toInputs[f]) {
            place(m_tildes[f], 0.61, top, 0.07, rowH);
            place(m_toInputs[f], 0.68, top, 0.3, rowH);
        }
    }
    // Set and Clear share the delay row, to the right of its single input, where other rows have a
    // tilde and a To input.
    const double buttonTop = firstRow + rowStep * Delay;
    place(m_batchSet, 0.63, buttonTop, 0.17, rowH);
    place(m_batchClear, 0.81, buttonTop, 0.17, rowH);
}

void TestSetPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void TestSetPanel::retranslate()
{
    m_labelTotal->setText(tr("Total Steps"));
    m_labelFrom->setText(tr("Begin Step"));
    m_labelTo->setText(tr("End Step"));
    m_checks[SetV]->setText(tr("Volt. set"));
    m_checks[SetC]->setText(tr("Curr. set"));
    m_checks[Type]->setText(tr("Meas. Item"));
    m_checks[Max]->setText(tr("Max Value"));
    m_checks[Min]->setText(tr("Min Value"));
    m_checks[Delay]->setText(tr("Delay"));
    // Null for the item and delay rows, which have no To input.
    for (QLabel* tilde : m_tildes) {
        if (tilde)
            tilde->setText(tr(" ~"));
    }
    m_batchSet->setText(tr("Set"));
    m_batchClear->setText(tr("Clear"));
}

} // namespace vd
