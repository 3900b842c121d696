#pragma once

#include <QString>

class QWidget;

namespace vd {

// The one error box of the program. Every failure reported to the operator
// (an exception escaping an event handler, a port that does not open, a file
// that cannot be read or written) comes here: a beep, then the message in a
// box titled "Error" (in both languages) with an information icon and OK.
// The message is given already in the current language.
class ErrorBox
{
public:
    // Modal over the given window, or over the active window when none.
    static void MyErrorProc(const QString& message, QWidget* parent = nullptr);
};

} // namespace vd
