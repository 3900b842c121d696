#pragma once

#include "ServerRecordStore.h"

#include <QString>

namespace vd {

// Runs waiting for the record server, in a SQLite file of the data folder: each run goes in
// whole in one transaction, so a spool survives a kill or a power cut, and comes out oldest
// first. Every call opens its own connection: the window's thread adds, the uploader's takes.
class RecordSpool
{
public:
    explicit RecordSpool(QString path);

    static QString fileName() { return QStringLiteral("RecordSpool.db"); }
    QString path() const { return m_path; }

    bool add(const ServerRun& run, QString* error) const;
    // The oldest waiting run; false when none waits (or the spool cannot be read, *error set).
    bool oldest(ServerRun* run, QString* error = nullptr) const;
    bool remove(const QUuid& runId, QString* error = nullptr) const;
    int count() const;

private:
    QString m_path;
};

} // namespace vd
