#pragma once

#include <QCoreApplication>
#include <QString>
#include <memory>

class QLockFile;

namespace vd {

// One program per instrument on this machine: a lock per instrument address (a serial
// device, a network address) in a folder every user of the machine shares. A second
// VoltDeck process (another instance, a runner) is told who holds it instead of opening a
// port whose replies would go to whoever asked last. A claim left by a dead process is
// taken over; the claim ends with closePort() or the process.
class InstrumentClaim
{
    Q_DECLARE_TR_FUNCTIONS(vd::InstrumentClaim)

public:
    InstrumentClaim();
    ~InstrumentClaim();
    InstrumentClaim(const InstrumentClaim&) = delete;
    InstrumentClaim& operator=(const InstrumentClaim&) = delete;

    // `address` names the instrument as the port setting does (tcp://HOST:PORT or a device).
    // False, with the holder named in *message, when another live process has it.
    bool claim(const QString& address, QString* message);
    void release();
    bool held() const { return m_lock != nullptr; }

    // The folder of the claims; tests and installations with a private /tmp may point it
    // elsewhere with VOLTDECK_CLAIM_DIR.
    static QString folder();
    // The key an address is claimed under: serial devices by their real path (links
    // resolved), network addresses without case.
    static QString keyOf(const QString& address);

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_holderFile;
};

} // namespace vd
