#pragma once
#include <QColor>
#include <QFont>
#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace vd {

// A text that scrolls slowly upwards and starts again when it has passed.
// A line that begins with a style tag ("<Title2>") is drawn in that style;
// "<Version>" anywhere in a line is replaced by the version label's text.
class ScrollingText : public QWidget
{
    Q_OBJECT
public:
    struct Style {
        QFont font;
        QColor colour;
        QPoint shadow;  // (0,0): no shadow
    };

    explicit ScrollingText(QWidget* parent = nullptr);

    void setLines(const QStringList& lines);
    QStringList lines() const { return m_lines; }
    void setVersionText(const QString& version);  // the text of the `Version` label
    QString versionText() const { return m_version; }

    // A line as drawn: tag removed, version put in, and the style it uses
    // (lines without a tag keep the style of the line before them).
    struct DrawnLine {
        QString text;
        QString style;
    };
    QList<DrawnLine> drawnLines() const { return m_drawn; }
    static Style style(const QString& name);
    static QStringList styleNames();

    int offset() const { return m_offset; }
    // Lines laid out since start: once per change of the text, not per frame.
    int layoutCount() const { return m_layoutCount; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void advance();
    // Tags resolved, version put in, styles and heights measured: the frames only paint.
    void layOut();

    struct LaidOutLine {
        Style style;
        int height;
    };

    QStringList m_lines;
    QString m_version;
    QList<DrawnLine> m_drawn;
    QList<LaidOutLine> m_laidOut;
    int m_contentHeight = 0;
    int m_layoutCount = 0;
    int m_offset = 0;
    QTimer m_timer;
};

} // namespace vd
