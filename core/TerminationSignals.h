#pragma once

#include <QObject>

class QSocketNotifier;

namespace vd {

// SIGTERM and SIGINT as a Qt signal: the handler only writes the signal's number into a
// socket pair, and received() is emitted from the event loop, where anything may be done.
// One instance per process; a second one does not install itself (isActive() false).
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    bool isActive() const { return m_notifier != nullptr; }

signals:
    void received(int signalNumber);

private:
    void readPending();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace vd
