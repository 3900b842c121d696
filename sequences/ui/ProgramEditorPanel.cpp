#include "ProgramEditorPanel.h"

#include "BoundedSpinBox.h"
#include "ListCellDelegate.h"
#include "ListLayout.h"
#include "ListProgramModel.h"
#include "NamedWidget.h"
#include "ProgramParaStru.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <cmath>

namespace vd {

namespace {
// Design widths of the grid's columns; the grid spreads them over its width.
constexpr int kColumnWidths[ListProgramModel::ColumnCount] = {30, 70, 60, 60, 60};
// Until the instrument's maxima arrive the inputs keep whatever the settings restore.
constexpr double kUnboundedMaximum = 1.0e6;

QCheckBox* makeCheck(const char* name, QWidget* parent)
{
    auto* check = makeNamed<QCheckBox>(parent, name);
    check->setChecked(true);
    return check;
}

// Selects entry i when it exists; an index outside the list leaves the selector as it was.
void selectIndex(QComboBox* combo, int i)
{
    if (i >= 0 && i < combo->count())
        combo->setCurrentIndex(i);
}

void fillNumbers(QComboBox* combo, int first, int last)
{
    QStringList items;
    items.reserve(last - first + 1);
    for (int n = first; n <= last; ++n)
        items << QString::number(n);
    combo->clear();
    combo->addItems(items);
}
} // namespace

ProgramEditorPanel::ProgramEditorPanel(ListProgramModel* model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_labelListMode(makeNamed<QLabel>(this, "LabelProgramListMode"))
    , m_labelFileNum(makeNamed<QLabel>(this, "LabelProgramEditFileNum"))
    , m_labelStepFrom(makeNamed<QLabel>(this, "LabelProgramEditStepFrom"))
    , m_labelStepTo(makeNamed<QLabel>(this, "LabelProgramEditStepTo"))
    , m_labelVTo(makeNamed<QLabel>(this, "LabelProgramSetVTo"))
    , m_labelCTo(makeNamed<QLabel>(this, "LabelProgramSetCTo"))
    , m_listArea(makeNamedSelector(this, "bsComboBoxProgramListArea"))
    , m_fileNum(makeNamedSelector(this, "bsComboBoxProgramFileNum"))
    , m_stepFrom(makeNamedSelector(this, "bsComboBoxProgramStepFrom"))
    , m_stepTo(makeNamedSelector(this, "bsComboBoxProgramStepTo"))
    , m_checkV(makeCheck("CheckRadioBoxProgramSetV", this))
    , m_checkC(makeCheck("CheckRadioBoxProgramSetC", this))
    , m_checkDelay(makeCheck("CheckRadioBoxProgramDelay", this))
    , m_vFrom(makeInput("iAnalogProgramSetVFrom", 0.0, kUnboundedMaximum))
    , m_vTo(makeInput("iAnalogProgramSetVTo", 0.0, kUnboundedMaximum))
    , m_cFrom(makeInput("iAnalogProgramSetCFrom", 0.0, kUnboundedMaximum))
    , m_cTo(makeInput("iAnalogProgramSetCTo", 0.0, kUnboundedMaximum))
    , m_delay(makeInput("iAnalogProgramDelay", 0.01, ListProgramModel::MaxDelaySeconds))
    , m_batchSet(new QPushButton(this))
    , m_batchClear(new QPushButton(this))
    , m_grid(new QTableView(this))
{
    setObjectName(QStringLiteral("PanelProgramSetMain"));
    m_batchSet->setObjectName(QStringLiteral("ButtonProgramBatchSet"));
    m_batchClear->setObjectName(QStringLiteral("ButtonProgramBatchClear"));
    m_vFrom->setValue(5.0);
    m_vTo->setValue(5.0);
    m_cFrom->setValue(1.0);
    m_cTo->setValue(1.0);
    m_delay->setValue(1.0);
    for (int i = 0; i < ListLayout::AreaModeCount; ++i)
        m_listArea->addItem(QString());
    m_listArea->setMinimumContentsLength(7);  // "8 ×  25" whole

    m_grid->setObjectName(QStringLiteral("AdvStringGridProgram"));
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new ListCellDelegate(m_grid));
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setWordWrap(false);
    m_grid->viewport()->installEventFilter(this);

    auto units = [](const char* text, QWidget* parent) { return new QLabel(QLatin1String(text), parent); };
    auto* form = new QGridLayout;
    form->setHorizontalSpacing(3);
    form->setVerticalSpacing(2);
    form->addWidget(m_labelListMode, 0, 0);
    form->addWidget(m_listArea, 0, 1);
    form->addWidget(m_labelFileNum, 0, 2, 1, 2);
    form->addWidget(m_fileNum, 0, 4, 1, 2);
    form->addWidget(m_labelStepFrom, 1, 0);
    form->addWidget(m_stepFrom, 1, 1);
    form->addWidget(m_labelStepTo, 1, 2, 1, 2);
    form->addWidget(m_stepTo, 1, 4, 1, 2);
    form->addWidget(m_checkV, 2, 0);
    form->addWidget(m_vFrom, 2, 1);
    form->addWidget(m_labelVTo, 2, 2);
    form->addWidget(m_vTo, 2, 3, 1, 2);
    form->addWidget(units("V", this), 2, 5);
    form->addWidget(m_checkC, 3, 0);
    form->addWidget(m_cFrom, 3, 1);
    form->addWidget(m_labelCTo, 3, 2);
    form->addWidget(m_cTo, 3, 3, 1, 2);
    form->addWidget(units("A", this), 3, 5);
    form->addWidget(m_checkDelay, 4, 0);
    form->addWidget(m_delay, 4, 1);
    form->addWidget(units("S", this), 4, 2);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(3);
    buttons->addWidget(m_batchSet);
    buttons->addWidget(m_batchClear);
    form->addLayout(buttons, 4, 3, 1, 3);
    form->setColumnStretch(1, 3);
    form->setColumnStretch(3, 2);
    form->setColumnStretch(4, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(3);
    layout->addLayout(form);
    layout->addWidget(m_grid, 1);

    connect(m_listArea, &QComboBox::currentIndexChanged, this, &ProgramEditorPanel::bsComboBoxProgramListAreaChange);
    connect(m_fileNum, &QComboBox::currentIndexChanged, this, &ProgramEditorPanel::bsComboBoxProgramFileNumChange);
    connect(m_batchSet, &QPushButton::clicked, this, &ProgramEditorPanel::ButtonProgramBatchSetClick);
    connect(m_batchClear, &QPushButton::clicked, this, &ProgramEditorPanel::ButtonProgramBatchClearClick);
    retranslate();
}

BoundedSpinBox* ProgramEditorPanel::makeInput(const char* name, double minimum, double maximum)
{
    auto* input = new BoundedSpinBox(this);
    input->setObjectName(QLatin1String(name));
    input->setDecimals(3);
    input->setRange(minimum, maximum);
    input->setAlignment(Qt::AlignRight);
    input->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return input;
}

int ProgramEditorPanel::areaIndex() const
{
    return m_listArea->currentIndex();
}

void ProgramEditorPanel::InitAutoProgramGrd()
{
    {
        const QSignalBlocker blockArea(m_listArea);
        m_listArea->setCurrentIndex(0);
    }
    {
        const QSignalBlocker blockFile(m_fileNum);
        m_fileNum->setCurrentIndex(0);
    }
    for (int column = ListProgramModel::FileColumn; column <= ListProgramModel::DelayColumn; ++column)
        m_model->setCellText(1, column, QString());
    bsComboBoxProgramListAreaChange();
}

void ProgramEditorPanel::bsComboBoxProgramListAreaChange()
{
    const int k = areaIndex();
    setUpdatesEnabled(false);
    m_model->setAreaIndex(k);
    {
        const QSignalBlocker block(m_fileNum);
        fillNumbers(m_fileNum, 1, ListLayout::fileCount(k));
        m_fileNum->setCurrentIndex(0);
    }
    bsComboBoxProgramFileNumChange();
    setUpdatesEnabled(true);
    emit areaModeChanged(k);
}

void ProgramEditorPanel::bsComboBoxProgramFileNumChange()
{
    const int files = ListLayout::fileCount(areaIndex());
    const int f0 = std::max(0, m_fileNum->currentIndex());
    const int first = ListLayout::firstRow(f0, files);
    const int last = ListLayout::lastRow(f0, files);
    setUpdatesEnabled(false);
    for (QComboBox* combo : {m_stepFrom, m_stepTo}) {
        const QSignalBlocker block(combo);
        fillNumbers(combo, first, last);
    }
    m_stepFrom->setCurrentIndex(0);
    m_stepTo->setCurrentIndex(m_stepTo->count() - 1);
    showRow(first);
    setUpdatesEnabled(true);
}

void ProgramEditorPanel::ButtonProgramBatchSetClick()
{
    const int from = m_stepFrom->currentText().toInt();
    const int to = m_stepTo->currentText().toInt();
    scrollRowToTop(from);
    ListProgramModel::Fill fill;
    fill.voltage = m_checkV->isChecked();
    fill.voltageFrom = m_vFrom->value();
    fill.voltageTo = m_vTo->value();
    fill.current = m_checkC->isChecked();
    fill.currentFrom = m_cFrom->value();
    fill.currentTo = m_cTo->value();
    fill.delay = m_checkDelay->isChecked();
    fill.seconds = m_delay->value();
    m_model->batchFill(from, to, fill);
}

void ProgramEditorPanel::ButtonProgramBatchClearClick()
{
    const int from = m_stepFrom->currentText().toInt();
    const int to = m_stepTo->currentText().toInt();
    scrollRowToTop(from);
    m_model->batchClear(from, to);
}

void ProgramEditorPanel::setMaxima(double cvMax, double ccMax)
{
    for (BoundedSpinBox* input : {m_vFrom, m_vTo})
        input->setBound(cvMax);
    for (BoundedSpinBox* input : {m_cFrom, m_cTo})
        input->setBound(ccMax);
    m_model->setMaxima(cvMax, ccMax);
}

void ProgramEditorPanel::settleRestoredValues(bool voltage, bool current)
{
    if (voltage)
        for (BoundedSpinBox* input : {m_vFrom, m_vTo})
            input->settle();
    if (current)
        for (BoundedSpinBox* input : {m_cFrom, m_cTo})
            input->settle();
}

void ProgramEditorPanel::showRow(int row)
{
    if (row < 1 || row > m_model->rowCount())
        return;
    const QModelIndex current = m_grid->currentIndex();
    const QModelIndex target = m_model->index(row - 1, current.isValid() ? current.column() : ListProgramModel::VoltageColumn);
    m_grid->setCurrentIndex(target);
    m_grid->scrollTo(target, QAbstractItemView::PositionAtTop);
}

// A batch shows where it starts but leaves the current row alone: a Step-mode
// run starts from the current row, and a batch edit must not move it.
void ProgramEditorPanel::scrollRowToTop(int row)
{
    if (row < 1 || row > m_model->rowCount())
        return;
    m_grid->scrollTo(m_model->index(row - 1, ListProgramModel::VoltageColumn), QAbstractItemView::PositionAtTop);
}

int ProgramEditorPanel::currentRow() const
{
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? current.row() + 1 : 0;
}

void ProgramEditorPanel::applySelections(const ProgramParaStru& para)
{
    selectIndex(m_listArea, para.ListAreaIndex);
    selectIndex(m_fileNum, para.EditFileNumIndex);
    selectIndex(m_stepFrom, para.EditStepFromIndex);
    selectIndex(m_stepTo, para.EditStepToIndex);
}

void ProgramEditorPanel::applyInputs(const ProgramParaStru& para)
{
    m_checkV->setChecked(para.CheckSetV);
    m_vFrom->restoreValue(para.SetVFrom);
    m_vTo->restoreValue(para.SetVTo);
    m_checkC->setChecked(para.CheckSetC);
    m_cFrom->restoreValue(para.SetCFrom);
    m_cTo->restoreValue(para.SetCTo);
    m_checkDelay->setChecked(para.CheckDelay);
    m_delay->restoreValue(para.DelayTime);
}

void ProgramEditorPanel::storeState(ProgramParaStru& para) const
{
    para.ListAreaIndex = m_listArea->currentIndex();
    para.EditFileNumIndex = m_fileNum->currentIndex();
    para.EditStepFromIndex = m_stepFrom->currentIndex();
    para.EditStepToIndex = m_stepTo->currentIndex();
    para.CheckSetV = m_checkV->isChecked();
    para.SetVFrom = m_vFrom->value();
    para.SetVTo = m_vTo->value();
    para.CheckSetC = m_checkC->isChecked();
    para.SetCFrom = m_cFrom->value();
    para.SetCTo = m_cTo->value();
    para.CheckDelay = m_checkDelay->isChecked();
    para.DelayTime = m_delay->value();
}

void ProgramEditorPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

bool ProgramEditorPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The columns share the grid's width whenever its visible area changes size.
    if (watched == m_grid->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    return QWidget::eventFilter(watched, event);
}

void ProgramEditorPanel::fitColumns()
{
    int design = 0;
    for (int w : kColumnWidths)
        design += w;
    const double scale = double(m_grid->viewport()->width()) / design;
    int used = 0;
    for (int c = 0; c < ListProgramModel::ColumnCount; ++c) {
        const int w = c + 1 < ListProgramModel::ColumnCount ? int(std::floor(kColumnWidths[c] * scale))
                                                             : m_grid->viewport()->width() - used;
        m_grid->setColumnWidth(c, std::max(w, 10));
        used += w;
    }
}

void ProgramEditorPanel::retranslate()
{
    m_labelListMode->setText(tr("Area Mode"));
    m_labelFileNum->setText(tr("Edit File No."));
    m_labelStepFrom->setText(tr("Begin Step"));
    m_labelStepTo->setText(tr("End Step"));
    m_labelVTo->setText(tr(" ~"));
    m_labelCTo->setText(tr(" ~"));
    m_checkV->setText(tr("Volt. set"));
    m_checkC->setText(tr("Curr. set"));
    m_checkDelay->setText(tr("Delay"));
    m_batchSet->setText(tr("Set"));
    m_batchClear->setText(tr("Clear"));
    // The items change, the selection stays (and runs no rebuild).
    const QString items[ListLayout::AreaModeCount] = {tr("1 * 200"), tr("2 * 100"), tr("4 *  50"), tr("8 *  25")};
    for (int i = 0; i < ListLayout::AreaModeCount; ++i)
        m_listArea->setItemText(i, items[i]);
    m_model->retranslate();
}

} // namespace vd
