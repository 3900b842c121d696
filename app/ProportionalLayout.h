#pragma once
#include <QLayout>
#include <QList>

namespace vd {

// Places every managed widget at fractions of the layout's rectangle, so a
// window looks the same at any size, only larger or smaller. Fonts keep their
// size. Pictures keep their proportions through an aspect rule.
struct Placement
{
    enum class Aspect { None, WidthFromHeight, HeightFromWidth, SizeHint };
    double left = 0, top = 0, width = 0, height = 0;
    Aspect aspect = Aspect::None;
    double ratio = 1.0;     // width / height for the two aspect rules
    int extraWidth = 0;     // pixels added to the computed width
};

class ProportionalLayout : public QLayout
{
    Q_OBJECT
public:
    explicit ProportionalLayout(QWidget* parent = nullptr);
    ~ProportionalLayout() override;

    void addWidget(QWidget* widget, const Placement& placement);
    // Rows of repeated controls step their top by a fraction per row.
    void addRow(QWidget* widget, Placement first, int row, double rowStep);

    QRect placedRect(const Placement& p, const QSize& area) const;
    int layoutWidth() const { return m_layoutWidth; }
    int layoutHeight() const { return m_layoutHeight; }
    int fullPasses() const { return m_fullPasses; }

    void addItem(QLayoutItem* item) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    void setGeometry(const QRect& rect) override;

private:
    struct Entry { QLayoutItem* item; Placement placement; };
    QList<Entry> m_entries;
    int m_layoutWidth = 0;
    int m_layoutHeight = 0;
    int m_fullPasses = 0;
};

} // namespace vd
