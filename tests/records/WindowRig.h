#pragma once
// Drives the query window's modal boxes from a test: every message box that
// comes up is recorded and answered, every preview is counted and closed.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include "ReportPreviewDialog.h"

#include <QStringList>
#include <QTimer>

namespace records_test {

class ModalWatcher
{
public:
    explicit ModalWatcher(QMessageBox::StandardButton answer = QMessageBox::Yes)
        : m_answer(answer)
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }

    void setAnswer(QMessageBox::StandardButton answer) { m_answer = answer; }

    QStringList texts;
    QStringList titles;
    QList<QMessageBox::Icon> icons;
    QList<int> previewPages;

private:
    void poll()
    {
        QWidget* top = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(top)) {
            texts.append(box->text());
            titles.append(box->windowTitle());
            icons.append(box->icon());
            QAbstractButton* button = box->button(m_answer);
            if (!button)
                button = box->button(QMessageBox::Ok);
            if (button)
                button->click();
        } else if (auto* preview = qobject_cast<vd::ReportPreviewDialog*>(top)) {
            previewPages.append(preview->pageCount());
            preview->reject();
        }
    }

    QMessageBox::StandardButton m_answer;
    QTimer m_timer;
};

} // namespace records_test
