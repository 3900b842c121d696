#pragma once

#include "RecordServerConfig.h"
#include "RecordSource.h"

#include <QDateTime>
#include <QSqlDatabase>

namespace vd {

// The record sets on the shared server, for the query window. The statements work on a given
// connection (the window's worker thread keeps one while it is open); the RecordSource calls
// make a connection of their own each (a few seconds at most when the server is away).
// Deletes go in one transaction.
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

    // Where a listing goes on: after the last row it gave (newest first, then by key).
    struct Cursor
    {
        bool started = false;
        QDateTime recordedAt;
        qint64 id = 0;
    };
    static QStringList recordSets(QSqlDatabase& db, QString* error);
    static QStringList stations(QSqlDatabase& db, const QString& set, QString* error);
    // Up to `limit` records after *cursor (moved on); *more: others follow.
    static RecordStatus queryPage(QSqlDatabase& db, const QString& set, const QString& station, const QString& from,
                                  const QString& to, int limit, Cursor* cursor, QVector<StoredRecord>* out, bool* more,
                                  QString* error);
    static RecordStatus deleteRecords(QSqlDatabase& db, const QString& set, const QVector<qint64>& keys, QString* error);
    static RecordStatus deleteSet(QSqlDatabase& db, const QString& set, QString* error);

private:
    RecordServerConfig m_config;
};

} // namespace vd
