#pragma once
#include <QWidget>

namespace vd {

// The stretched background of the main window (`ImageMainBG`): the layout's
// reference rectangle. Drawn, not a bitmap, so it is crisp at any size.
class MainBackground : public QWidget
{
    Q_OBJECT
public:
    explicit MainBackground(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The page background with its three tabs; one instance per page
// (`ImagePage1`..`ImagePage3`), only the current page's is visible.
class PageImage : public QWidget
{
    Q_OBJECT
public:
    PageImage(int page, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_page;
};

} // namespace vd
