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
    // Modal over the given window, or over the active window when none: for answers to
    // what the operator has just done (a dialog's OK, a file chosen).
    static void MyErrorProc(const QString& message, QWidget* parent = nullptr);
    // Returns at once: for what happens while nobody may be at the bench (a lost
    // instrument, a log or history file that stopped, a record that could not be kept).
    // The box informs and waits for nobody; whatever the message is about has already
    // been scheduled to go on. An open box with the same text is raised, never stacked.
    static void inform(const QString& message, QWidget* parent = nullptr);
};

} // namespace vd
