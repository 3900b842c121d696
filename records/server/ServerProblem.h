#pragma once

#include <QCoreApplication>
#include <QMetaType>
#include <QString>

namespace vd {

// Why runs cannot reach the record server, as the operator is told it (status bar, notices,
// the runner's messages). Unreachable and Busy mend themselves; the others need a person (a
// password, a grant, the set-up, a newer program, the spool file).
enum class ServerProblem {
    None,
    Unreachable,
    Busy,
    Authentication,
    NoDatabase,
    Permission,
    NotSetUp,
    SchemaNewer,
    SpoolDamaged,
    Spool,
    Other,
};

// How delivery stands: runs waiting in the spool, what stops them (None while they go), the
// full text with the server's own words, and a damaged spool moved aside this session.
struct DeliveryState
{
    bool active = false;  // records go to a server
    int waiting = 0;
    ServerProblem problem = ServerProblem::None;
    QString detail;
    QString damagedSpool;

    bool operator==(const DeliveryState& o) const
    {
        return active == o.active && waiting == o.waiting && problem == o.problem && detail == o.detail && damagedSpool == o.damagedSpool;
    }
    bool operator!=(const DeliveryState& o) const { return !(*this == o); }

    // A few words for the status bar, in the current language ("server unreachable").
    static QString shortText(ServerProblem problem)
    {
        const char* text = nullptr;
        switch (problem) {
        case ServerProblem::None: return {};
        case ServerProblem::Unreachable: text = QT_TRANSLATE_NOOP("vd::RecordServer", "server unreachable"); break;
        case ServerProblem::Busy: text = QT_TRANSLATE_NOOP("vd::RecordServer", "server not answering in time"); break;
        case ServerProblem::Authentication: text = QT_TRANSLATE_NOOP("vd::RecordServer", "login refused"); break;
        case ServerProblem::NoDatabase: text = QT_TRANSLATE_NOOP("vd::RecordServer", "no such database"); break;
        case ServerProblem::Permission: text = QT_TRANSLATE_NOOP("vd::RecordServer", "not permitted"); break;
        case ServerProblem::NotSetUp: text = QT_TRANSLATE_NOOP("vd::RecordServer", "server not set up"); break;
        case ServerProblem::SchemaNewer: text = QT_TRANSLATE_NOOP("vd::RecordServer", "server schema newer than this program"); break;
        case ServerProblem::SpoolDamaged: text = QT_TRANSLATE_NOOP("vd::RecordServer", "spool damaged"); break;
        case ServerProblem::Spool: text = QT_TRANSLATE_NOOP("vd::RecordServer", "spool cannot be used"); break;
        case ServerProblem::Other: text = QT_TRANSLATE_NOOP("vd::RecordServer", "server failing"); break;
        }
        return QCoreApplication::translate("vd::RecordServer", text);
    }
};

} // namespace vd

Q_DECLARE_METATYPE(vd::DeliveryState)
