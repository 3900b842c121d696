#pragma once
#include <QLabel>
#include <QList>
#include <QObject>

namespace vd {

class PageImage;

// A page selector label (`LabelSelectPage1`..3): a caption over a tab.
class PageSelectorLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
    // Narrow windows shrink the tab captions rather than cut them.
    double fittingPointSize() const;
    void applyPointSize(double pointSize);

signals:
    void clicked();
    void fitRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fitCaption();

};

// Owns `CurrentPage` and shows one of the three work pages beside the front panel.
class PageSwitcher : public QObject
{
    Q_OBJECT
public:
    explicit PageSwitcher(QWidget* window);

    PageSelectorLabel* selector(int page) const { return m_selectors.at(page); }
    PageImage* pageImage(int page) const { return m_images.at(page); }
    // The panels that make up a page; registered by the shell as it builds them.
    void addPagePanel(int page, QWidget* panel);

    int CurrentPage() const { return m_currentPage; }
    void SetPageControlShow(int page);
    void retranslate();

private:
    void fitCaptions();
    void selectorClicked(int page);
    QList<PageSelectorLabel*> m_selectors;
    QList<PageImage*> m_images;
    QList<QList<QWidget*>> m_panels{{}, {}, {}};
    int m_currentPage = 0;
};

} // namespace vd
