#pragma once
#include <QStyledItemDelegate>

namespace vd {

// Cells of the list grid: the step and file columns look fixed, the other cells carry the band
// colour of their list file, and a value the instrument cannot take shows in red as typed.
// The in-place editor takes at most eight characters.
class ListCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace vd
