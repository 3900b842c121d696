#pragma once

#include "ReadingLogFormat.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QVector>

namespace vd {

// Writes batches of readings into the day's file `voltdeck-YYYY-MM-DD.csv`
// of the log folder. It lives in a thread of its own, so a slow or full disk
// never holds up the window or the polling.
//
// Each batch goes to the operating system in one write of whole rows: a kill
// leaves every row the program got to write whole. A failed or short write is
// cut back to the last whole row, and a file found ending in a torn row (power
// lost mid-write) is cut back to its last whole row before anything is added.
// A day's file written with the other decimal convention is left alone; the
// rows go into the next free `voltdeck-YYYY-MM-DD-N.csv` instead.
class ReadingLogWriter : public QObject
{
    Q_OBJECT
public:
    enum class Failure { FolderUnwritable, DiskFull, WriteFailed };
    Q_ENUM(Failure)

    explicit ReadingLogWriter(QObject* parent = nullptr);
    ~ReadingLogWriter() override;

    // The file the last rows went into (empty before the first).
    QString currentPath() const { return m_path; }

public slots:
    // A new folder or decimal convention: the current file is closed and a
    // failure forgotten; the next batch opens the day's file afresh.
    void configure(const QString& folder, bool decimalComma);
    void write(const QVector<vd::LoggedReading>& rows);
    void closeFile();

signals:
    // Rows taken from the queue: written, or dropped after a failure.
    void taken(int rows);
    void failed(vd::ReadingLogWriter::Failure failure, const QString& path, const QString& detail);

private:
    bool openDay(const QDate& day);
    bool openFile(const QString& path, bool* usable);
    bool appendBytes(const QByteArray& bytes);
    void fail(Failure failure, const QString& path, int error);

    QString m_folder;
    ReadingLogFormat m_format;
    int m_fd = -1;
    QDate m_day;
    QString m_path;
    bool m_failed = false;
};

} // namespace vd

Q_DECLARE_METATYPE(vd::LoggedReading)
