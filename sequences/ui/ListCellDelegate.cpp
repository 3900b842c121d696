#include "ListCellDelegate.h"

#include "ListProgramModel.h"

#include <QLineEdit>

namespace vd {

namespace {
const QColor kFixed(0xe4, 0xe7, 0xeb);
const QColor kBands[2] = {QColor(0xdc, 0xf3, 0xd4), QColor(0xff, 0xf6, 0xc8)};  // light green, light yellow
const QColor kOutOfRange(0xf7, 0xc6, 0xc6);
const QColor kOutOfRangeText(0xa0, 0x10, 0x10);
} // namespace

QWidget* ListCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* editor = new QLineEdit(parent);
    editor->setMaxLength(ListProgramModel::MaxCellLength);
    editor->setAlignment(Qt::AlignCenter);
    editor->setFrame(false);
    return editor;
}

void ListCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(index.data(Qt::EditRole).toString());
}

void ListCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        model->setData(index, line->text(), Qt::EditRole);
}

void ListCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() <= ListProgramModel::FileColumn) {
        option->backgroundBrush = kFixed;
        return;
    }
    if (index.data(ListProgramModel::OutOfRangeRole).toBool()) {
        option->backgroundBrush = kOutOfRange;
        option->palette.setColor(QPalette::Text, kOutOfRangeText);
        option->font.setBold(true);
        return;
    }
    option->backgroundBrush = kBands[index.data(ListProgramModel::BandRole).toInt() & 1];
}

} // namespace vd
