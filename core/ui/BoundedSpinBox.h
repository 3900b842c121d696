#pragma once

#include <QDoubleSpinBox>

namespace vd {

// The numeric input of every bounded value in the program. A typed number
// beyond a bound is taken while typing and becomes that bound when the entry
// is committed (Enter, leaving the field): typing 50 into a field bounded at
// 30 gives 30. A plain QDoubleSpinBox refuses the keystroke that crosses the
// bound instead, so the same typing silently leaves 5.
//
// Only the operator's entries are held to the bound. A value restored from a
// saved file is shown and kept as saved even beyond the bound (the bound may
// still be a stand-in until the instrument tells its own maxima), until the
// operator edits the input or settle() is called.
class BoundedSpinBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit BoundedSpinBox(QWidget* parent = nullptr);

    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& input) const override;
    void stepBy(int steps) override;

    // The upper bound of the operator's entries; a kept value stays as it is.
    void setBound(double max);
    double bound() const { return m_bound; }
    // A saved value: kept as it is when beyond the bound.
    void restoreValue(double value);
    // A kept value beyond the bound becomes the bound now.
    void settle();
    bool keepsValueBeyondBound() const { return m_keeping; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // The number in the text between prefix and suffix, in the input's locale.
    bool typedNumber(const QString& text, double* value) const;

    double m_bound;
    bool m_keeping = false;
};

} // namespace vd
