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
// Each batch goes to the operating system in writes of whole rows: a kill
// leaves every row the program got to write whole. A failed or short write is
// cut back to the last whole row, and a file found ending in a torn row (power
// lost mid-write) is cut back to its last whole row before anything is added.
// A day's file written with the other decimal convention, or by an earlier
// version without UTC offsets, is left alone; the rows go into the next free
// `voltdeck-YYYY-MM-DD-N.csv` instead.
//
// Before each batch the writer makes sure the file it holds is still the one
// at its path: a file deleted, moved or replaced (or its folder moved away)
// gets no more rows; a new file is made at the path and that is told once.
//
// The writer keeps no rows: what it could not write goes back with `taken`,
// and after a failure it tries nothing more until `tryAgain`, so later rows
// never reach the file before earlier ones.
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
    // A new start: folder and decimal convention; the current file is closed
    // and a failure forgotten. Every signal carries the generation of the
    // start it belongs to.
    void configure(quint64 generation, const QString& folder, bool decimalComma);
    void write(const QVector<vd::LoggedReading>& rows);
    void tryAgain();
    void closeFile();

signals:
    // A batch is done with: all its rows left the writer; `unwritten` are its
    // newest rows, in order, that could not be written.
    void taken(quint64 generation, int rows, const QVector<vd::LoggedReading>& unwritten);
    void failed(quint64 generation, vd::ReadingLogWriter::Failure failure, const QString& path, const QString& detail);
    // The file held was no longer at its path; rows now go into `path`.
    void fileReplaced(quint64 generation, const QString& path);

private:
    int writeRows(const QVector<LoggedReading>& rows);
    bool heldFileIsAtPath() const;
    bool openDay(const QDate& day);
    bool openFile(const QString& path, bool* usable);
    bool appendBytes(const QByteArray& bytes);
    void fail(Failure failure, const QString& path, int error);

    quint64 m_generation = 0;
    QString m_folder;
    ReadingLogFormat m_format;
    int m_fd = -1;
    QDate m_day;
    QString m_path;
    bool m_failed = false;
    bool m_replaced = false;
};

} // namespace vd

Q_DECLARE_METATYPE(vd::LoggedReading)
