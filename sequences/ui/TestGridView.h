#pragma once

#include <QTableView>

class QComboBox;
class QMenu;
class QAction;

namespace vd {

class TestGridModel;

// The step grid as the operator sees it (`AdvStringGridTest`): typed cells through the
// delegate, the measured item through the in-cell chooser `bsComboBoxTestGrdEditStepType`,
// and the row commands on its context menu `PopupMenuAdvStringGridTest`.
class TestGridView : public QTableView
{
    Q_OBJECT
public:
    TestGridView(TestGridModel* model, QWidget* parent = nullptr);

    TestGridModel* gridModel() const { return m_model; }
    QComboBox* chooser() const { return m_chooser; }
    QMenu* popupMenu() const { return m_menu; }
    // The selected step (0-based); step 1 when nothing is selected.
    int selectedStep() const;
    void selectStep(int row);
    // Scrolls so that `row` is the top row.
    void setTopStep(int row);
    int topStep() const;

signals:
    void addRowRequested();
    void insertRowRequested();
    void deleteRowRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void bsComboBoxTestGrdEditStepTypeClick(int index);
    void retranslate();

    TestGridModel* m_model;
    QComboBox* m_chooser;
    QMenu* m_menu;
    QAction* m_add;
    QAction* m_insert;
    QAction* m_delete;
};

} // namespace vd
