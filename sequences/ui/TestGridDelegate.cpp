#include "TestGridDelegate.h"

#include "TestGridModel.h"

#include <QLineEdit>

namespace vd {

QWidget* TestGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(TestGridModel::MaxEditLength);
    edit->setAlignment(Qt::AlignCenter);
    edit->setFrame(false);
    return edit;
}

void TestGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setText(index.data(Qt::EditRole).toString());
}

void TestGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        model->setData(index, edit->text(), Qt::EditRole);
}

} // namespace vd
