#pragma once

#include "RecordServerConfig.h"
#include "RecordSource.h"

namespace vd {

// The record sets on the shared server, for the query window: one connection per call (a
// few seconds at most when the server is away), deletes in one transaction.
class ServerRecordSource : public RecordSource
{
public:
    explicit ServerRecordSource(const RecordServerConfig& config)
        : m_config(config)
    {
    }

    QStringList recordSets(QString* error) const override;
    QStringList stations(const QString& set, QString* error) const override;
    RecordStatus query(const QString& set, const QString& station, const QString& from, const QString& to,
                       QVector<StoredRecord>* out, QString* error) const override;
    RecordStatus deleteRecords(const QString& set, const QVector<qint64>& keys, QString* error) const override;
    // Refused while any station (this one too) has had records received into the set within the
    // last minute, by the server's clock.
    RecordStatus deleteSet(const QString& set, QString* error) const override;

private:
    RecordServerConfig m_config;
};

} // namespace vd
