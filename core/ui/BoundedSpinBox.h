#pragma once

#include <QDoubleSpinBox>

namespace vd {

// The numeric input of every bounded value in the program. A typed number
// beyond a bound is taken while typing and becomes that bound when the entry
// is committed (Enter, leaving the field): typing 50 into a field bounded at
// 30 gives 30. A plain QDoubleSpinBox refuses the keystroke that crosses the
// bound instead, so the same typing silently leaves 5.
class BoundedSpinBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit BoundedSpinBox(QWidget* parent = nullptr);

    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& input) const override;

private:
    // The number in the text between prefix and suffix, in the input's locale.
    bool typedNumber(const QString& text, double* value) const;
};

} // namespace vd
