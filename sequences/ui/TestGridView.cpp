/*
 * Shows a TestGridModel as a grid with fixed 20-pixel rows, column widths chosen per language, and
 * single-cell selection. A left click on a column 3 cell lets the base view make it current,
 * writes the chooser's current item into it, and then shows a V/C combo box at the click point;
 * picking an item writes it back and hides the box. The context menu's three actions only emit
 * signals, so the model is changed by whoever handles them.
 */
#include "TestGridView.h"

#include "TestGridDelegate.h"
#include "TestGridModel.h"
#include "Translations.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

namespace vd {

namespace {
// Column widths in pixels: Chinese, English.
constexpr int kWidths[TestGridModel::ColumnCount][2] = {
    {30, 30}, {56, 56}, {56, 56}, {50, 65}, {53, 73}, {53, 60}, {53, 60}, {53, 53}, {53, 53},
};
// Height in pixels of every row; the vertical header is fixed, so rows cannot be resized.
constexpr int kRowHeight = 20;
} // namespace

// The actions are built from m_menu in this list, which works because m_menu is declared before
// m_add, m_insert and m_delete; their texts stay empty until retranslate runs at the end.
TestGridView::TestGridView(TestGridModel* model, QWidget* parent)
    : QTableView(parent)
    , m_model(model)
    , m_chooser(new QComboBox(this))
    , m_menu(new QMenu(this))
    , m_add(m_menu->addAction(QString()))
    , m_insert(m_menu->addAction(QString()))
    , m_delete(m_menu->addAction(QString()))
{
    setObjectName(QStringLiteral("AdvStringGridTest"));
    setModel(model);
    setItemDelegate(new TestGridDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // AnyKeyPressed lets typing on a selected cell open the delegate's editor with that key.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    // Hidden because model column 0 already shows the step number.
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    setWordWrap(false);
    // The column widths are fixed in pixels: a smaller face keeps the captions whole.
    QFont small = font();
    small.setPointSizeF(8);
    setFont(small);
    horizontalHeader()->setFont(small);
    horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { padding: 0px; }"));

    m_chooser->setObjectName(QStringLiteral("bsComboBoxTestGrdEditStepType"));
    m_chooser->addItems({QStringLiteral("V"), QStringLiteral("C")});
    m_chooser->hide();
    // activated fires only on a user's pick, so the setCurrentIndex call in mousePressEvent never
    // reaches this slot.
    connect(m_chooser, qOverload<int>(&QComboBox::activated), this, &TestGridView::bsComboBoxTestGrdEditStepTypeClick);
    // The chooser belongs to the cell it was opened on: scrolling puts another cell there.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, m_chooser, &QWidget::hide);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_chooser, &QWidget::hide);

    m_menu->setObjectName(QStringLiteral("PopupMenuAdvStringGridTest"));
    m_add->setObjectName(QStringLiteral("PopupMenuAdvStringGridTestAdd"));
    m_insert->setObjectName(QStringLiteral("PopupMenuAdvStringGridTestInsert"));
    m_delete->setObjectName(QStringLiteral("PopupMenuAdvStringGridTestDelete"));
    connect(m_add, &QAction::triggered, this, &TestGridView::addRowRequested);
    connect(m_insert, &QAction::triggered, this, &TestGridView::insertRowRequested);
    connect(m_delete, &QAction::triggered, this, &TestGridView::deleteRowRequested);
    retranslate();
    // No cell is current yet, so this lands on step 1, column 1.
    selectStep(0);
}

int TestGridView::selectedStep() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : 0;
}

void TestGridView::selectStep(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // Keeps the current column, so moving to another step does not jump sideways.
    const int column = currentIndex().isValid() ? currentIndex().column() : 1;
    setCurrentIndex(m_model->index(row, column));
}

void TestGridView::setTopStep(int row)
{
    // Rows added a moment ago are not in the scroll range until the view lays them out.
    updateGeometries();
    // With the default per-item scroll mode the value counts rows; a value past the end is clamped
    // by the scroll bar.
    verticalScrollBar()->setValue(std::max(0, row));
}

int TestGridView::topStep() const
{
    // The row under the viewport's top edge, or -1 if no row lies there.
    return rowAt(0);
}

void TestGridView::mousePressEvent(QMouseEvent* event)
{
    // The base handler runs first so that currentIndex is already the clicked cell.
    QTableView::mousePressEvent(event);
    const QModelIndex current = currentIndex();
    if (event->button() != Qt::LeftButton || !current.isValid() || current.column() != 3) {
        m_chooser->hide();
        return;
    }
    // Only an exact "C" selects the second item; "V", an empty cell or any other text selects "V".
    const bool current_is_c = m_model->step(current.row()).cell(3) == QLatin1String("C");
    m_chooser->setCurrentIndex(current_is_c ? 1 : 0);
    // Showing the chooser already chooses: an empty cell becomes "V" at once.
    m_model->setCell(current.row(), 3, m_chooser->currentText());
    m_chooser->adjustSize();
    // The click position is in viewport coordinates and the chooser is a child of the view, so it
    // is mapped into the view's own coordinates.
    m_chooser->move(viewport()->mapTo(this, event->position().toPoint()));
    m_chooser->show();
    m_chooser->raise();
    m_chooser->setFocus();
}

void TestGridView::bsComboBoxTestGrdEditStepTypeClick(int index)
{
    m_chooser->hide();
    const QModelIndex current = currentIndex();
    // The column is checked again because the current cell may have moved while the box was open.
    if (current.isValid() && current.column() == 3)
        m_model->setCell(current.row(), 3, m_chooser->itemText(index));
}

void TestGridView::contextMenuEvent(QContextMenuEvent* event)
{
    // The actions act on selectedStep, not on the row under the cursor.
    m_menu->popup(event->globalPos());
}

void TestGridView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QTableView::changeEvent(event);
}

void TestGridView::retranslate()
{
    m_add->setText(tr("Add Row(&X)"));
    m_insert->setText(tr("Insert Row(&Y)"));
    m_delete->setText(tr("Delete Row(&Z)"));
    m_model->retranslate();
    // Index 0 of kWidths when Translations::current() is 0, the second width for any other
    // language.
    const int language = Translations::current() == 0 ? 0 : 1;
    for (int c = 0; c < TestGridModel::ColumnCount; ++c)
        setColumnWidth(c, kWidths[c][language]);
}

} // namespace vd
