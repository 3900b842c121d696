#pragma once

#include "ServerRecordStore.h"

#include <QString>

namespace vd {

// Runs waiting for the record server, in a SQLite file of the data folder: each run goes in
// whole in one transaction, so a spool survives a kill or a power cut, and comes out oldest
// first. Every call opens its own connection: the window's thread adds, the uploader's takes.
// A file that is no longer a database (damaged, overwritten) is moved aside as
// <name>.damaged-<time>.db, its runs kept there for a person to recover, and a new spool is
// started in its place; the call that found it says so through movedAside().
class RecordSpool
{
public:
    explicit RecordSpool(QString path);

    static QString fileName() { return QStringLiteral("RecordSpool.db"); }
    QString path() const { return m_path; }

    bool add(const ServerRun& run, QString* error) const;
    enum class Take { Run, Empty, Failed };
    // The oldest waiting run.
    Take oldest(ServerRun* run, QString* error = nullptr) const;
    bool remove(const QUuid& runId, QString* error = nullptr) const;
    // -1 when the spool cannot be read (*error says why).
    int count(QString* error = nullptr) const;
    bool contains(const QUuid& runId) const;

    // Where a damaged spool was moved by the last call of this object (then cleared).
    QString takeMovedAside() const;

private:
    QString m_path;
    mutable QString m_movedAside;
};

} // namespace vd
