#pragma once

#include "TestRecord.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

namespace vd {

enum class RecordStatus {
    Ok,
    // The name was refused (path separator, ".."), the template is missing or
    // cannot be copied, or the file is not a record file (garbage, empty, a
    // foreign database). Nothing was written. The text is "File error, save
    // failed!" in the current language (reading: a message naming the file).
    FileError,
    // A record file of ours could not be read (locked by another program,
    // damaged) or a statement failed on it; the transaction was rolled back,
    // so the file holds exactly what it held before. The text is the
    // database's own.
    DatabaseError,
};

// The test record files: "DB/<name>.mdb" in the data folder (the executable's
// folder, or the user's data folder when that is not writable), each a SQLite
// database made from the template "sysdb.dll" beside the executable, holding
// table TestGoNG (see RecordSchema). Each call opens the file, does its work
// and closes it again; values always travel as bound parameters, never as
// statement text.
//
// Recording an auto test (one call per single step or per finished run):
//
//     RecordDatabase records = RecordDatabase::standard();
//     QString error;
//     switch (records.insertRun(nameField->text(), steps, &error)) {
//     case RecordStatus::Ok: break;
//     case RecordStatus::FileError: /* show error, record nothing */ break;
//     case RecordStatus::DatabaseError: /* show error (database text) */ break;
//     }
class RecordDatabase
{
    Q_DECLARE_TR_FUNCTIONS(vd::RecordDatabase)

public:
    // usingFallbackFolder: dataFolder stands in for an executable folder that
    // is not writable (messages then say where files went).
    RecordDatabase(const QString& dataFolder, const QString& templateFile, bool usingFallbackFolder = false);

    // Data folder: the executable's folder when writable, else the user's data
    // folder (created); the template always beside the executable.
    static RecordDatabase standard();
    static QString standardDataFolder(bool* usingFallback = nullptr);
    static QString standardTemplateFile();

    QString dataFolder() const { return m_dataFolder; }
    QString templateFile() const { return m_templateFile; }
    bool usingFallbackFolder() const { return m_usingFallbackFolder; }
    QString recordFolder() const;  // dataFolder/DB

    // The database name field's rule: trimmed; empty becomes "GoNG".
    static QString normalizedName(const QString& typed);
    // A name that stays inside the record folder: no path separator (either
    // kind), no "..", no control character, not empty.
    static bool isSafeName(const QString& name);
    // recordFolder/<normalizedName>.mdb, or empty when the name is not safe.
    QString recordFilePath(const QString& typedName) const;

    static QString fileErrorText();  // "File error, save failed!"
    // "2024-03-07 09:05:03": fixed width, so text order is time order.
    static QString dateTimeText(const QDateTime& when);
    // A record in the text forms every store keeps (the files, the server, the spool).
    static StoredRecord storedForm(const TestRecord& record, const QString& stamp);
    // A number in the stored form: fixed decimals, system decimal separator.
    static QString numberText(double value, int decimals);

    // Records one run: every record stamped with the same DateTimeStr (taken
    // once, `when`), all inserted in one transaction. A missing file is made
    // from the template (and the folder "DB" created). On FileError nothing
    // was written; on DatabaseError the transaction was rolled back. The typed
    // name is normalized first. An empty run writes nothing and returns Ok
    // once the file is usable.
    RecordStatus insertRun(const QString& typedName, const QVector<TestRecord>& records, QString* error,
                           const QDateTime& when = QDateTime::currentDateTime()) const;

    // For the query window. File names are as listed ("<name>.mdb").
    QStringList recordFileNames() const;  // sorted; empty without the folder
    QString recordFileFor(const QString& fileName) const;  // full path, or empty when not safe

    // Records with from <= DateTimeStr <= to (text comparison, both ends
    // inclusive), newest first, equal times in key order. Read-only.
    RecordStatus query(const QString& fileName, const QString& from, const QString& to,
                       QVector<StoredRecord>* out, QString* error) const;
    // Deletes exactly these keys in one transaction (all or none).
    RecordStatus deleteRecords(const QString& fileName, const QVector<qint64>& keys, QString* error) const;
    // Deletes the file (and a journal left beside it). A missing file is Ok.
    RecordStatus deleteFile(const QString& fileName, QString* error) const;

    static QString notRecordFileText(const QString& fileName);

private:
    bool ensureRecordFile(const QString& path) const;

    QString m_dataFolder;
    QString m_templateFile;
    bool m_usingFallbackFolder = false;
};

} // namespace vd
