#include "RecordDatabase.h"

#include "DataFolder.h"
#include "Helpers.h"
#include "RecordConnection.h"
#include "RecordSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <algorithm>

namespace vd {
namespace {

RecordStatus status(RecordStatus s, QString* error, const QString& text)
{
    if (error)
        *error = text;
    return s;
}

// The database's own words for a failed statement; the combined text adds
// Qt's driver phrase only when the database said nothing.
QString databaseText(const QSqlError& e)
{
    const QString own = e.databaseText().trimmed();
    return own.isEmpty() ? e.text().trimmed() : own;
}

// A file that is not ours is a file error; one of ours that could not be
// read (locked, damaged) reports the database's own words.
RecordStatus unusable(const RecordConnection& connection, QString* error, const QString& fileError)
{
    if (connection.errorText().isEmpty())
        return status(RecordStatus::FileError, error, fileError);
    return status(RecordStatus::DatabaseError, error, connection.errorText());
}

RecordStatus rollBack(QSqlDatabase& db, QString* error, const QSqlError& cause)
{
    const QString text = databaseText(cause);
    db.rollback();
    return status(RecordStatus::DatabaseError, error, text);
}

} // namespace

RecordDatabase::RecordDatabase(const QString& dataFolder, const QString& templateFile, bool usingFallbackFolder)
    : m_dataFolder(dataFolder)
    , m_templateFile(templateFile)
    , m_usingFallbackFolder(usingFallbackFolder)
{
}

RecordDatabase RecordDatabase::standard()
{
    bool fallback = false;
    const QString folder = standardDataFolder(&fallback);
    return RecordDatabase(folder, standardTemplateFile(), fallback);
}

QString RecordDatabase::standardDataFolder(bool* usingFallback)
{
    return DataFolder::standard(usingFallback);
}

QString RecordDatabase::standardTemplateFile()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(RecordSchema::templateFileName());
}

QString RecordDatabase::recordFolder() const
{
    return QDir(m_dataFolder).filePath(RecordSchema::folderName());
}

QString RecordDatabase::normalizedName(const QString& typed)
{
    const QString name = typed.trimmed();
    return name.isEmpty() ? RecordSchema::defaultName() : name;
}

bool RecordDatabase::isSafeName(const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1String("..")))
        return false;
    return std::none_of(name.cbegin(), name.cend(), [](QChar c) {
        return c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20;
    });
}

QString RecordDatabase::recordFilePath(const QString& typedName) const
{
    const QString name = normalizedName(typedName);
    if (!isSafeName(name))
        return {};
    return QDir(recordFolder()).filePath(name + RecordSchema::fileSuffix());
}

QString RecordDatabase::recordFileFor(const QString& fileName) const
{
    if (!isSafeName(fileName) || !fileName.endsWith(RecordSchema::fileSuffix(), Qt::CaseInsensitive))
        return {};
    return QDir(recordFolder()).filePath(fileName);
}

QString RecordDatabase::fileErrorText()
{
    return tr("File error, save failed!");
}

QString RecordDatabase::notRecordFileText(const QString& fileName)
{
    return tr("File error: %1 is not a test record file, nothing was read.").arg(fileName);
}

QString RecordDatabase::dateTimeText(const QDateTime& when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    return QString::asprintf("%4d-%.02d-%.02d %.02d:%.02d:%.02d", d.year(), d.month(), d.day(), t.hour(),
                             t.minute(), t.second());
}

StoredRecord RecordDatabase::storedForm(const TestRecord& r, const QString& stamp)
{
    StoredRecord s;
    s.DateTimeStr = stamp;
    s.SetVoltage = numberText(r.SetVoltage, 3);
    s.SetCurrent = numberText(r.SetCurrent, 3);
    s.TestOption = r.TestOption;
    s.RealValue = r.HasReading ? numberText(r.RealValue, 4) : QStringLiteral("");
    s.MaxValue = numberText(r.MaxValue, 3);
    s.MinValue = numberText(r.MinValue, 3);
    s.Delay = numberText(r.Delay, 3);
    s.Pass = r.Pass;
    return s;
}

QString RecordDatabase::numberText(double value, int decimals)
{
    return FloatToStrFixed(value, decimals);
}

bool RecordDatabase::ensureRecordFile(const QString& path) const
{
    if (QFileInfo::exists(path))
        return true;
    if (!QDir().mkpath(recordFolder()) || !QFileInfo(m_templateFile).isFile())
        return false;
    if (!QFile::copy(m_templateFile, path))
        return false;
    // The template may be installed read-only; the copy must not inherit that.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                    | QFileDevice::ReadUser | QFileDevice::WriteUser);
    return true;
}

RecordStatus RecordDatabase::insertRun(const QString& typedName, const QVector<TestRecord>& records,
                                       QString* error, const QDateTime& when) const
{
    const QString path = recordFilePath(typedName);
    if (path.isEmpty() || !ensureRecordFile(path))
        return status(RecordStatus::FileError, error, fileErrorText());
    RecordConnection connection(path, RecordConnection::Mode::Write);
    if (!connection.isOpen())
        return unusable(connection, error, fileErrorText());
    if (records.isEmpty())
        return status(RecordStatus::Ok, error, QString());

    QSqlDatabase db = connection.database();
    if (!db.transaction())
        return status(RecordStatus::DatabaseError, error, databaseText(db.lastError()));
    const QString stamp = dateTimeText(when);
    QSqlError failure;
    {
        QSqlQuery insert(db);
        if (!insert.prepare(QStringLiteral("INSERT INTO TestGoNG (DateTimeStr, SetVoltage, SetCurrent, TestOption, "
                                           "RealValue, MaxValue, MinValue, Delay, Pass) "
                                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")))
            failure = insert.lastError();
        for (int i = 0; i < records.size() && !failure.isValid(); ++i) {
            const StoredRecord r = storedForm(records.at(i), stamp);
            for (int column = 1; column <= 9; ++column)
                insert.bindValue(column - 1, r.text(column));
            if (!insert.exec())
                failure = insert.lastError();
        }
    }
    // The statement is finished before the transaction ends either way.
    if (failure.isValid())
        return rollBack(db, error, failure);
    if (!db.commit())
        return rollBack(db, error, db.lastError());
    return status(RecordStatus::Ok, error, QString());
}

QStringList RecordDatabase::recordFileNames() const
{
    const QDir dir(recordFolder());
    if (!dir.exists())
        return {};
    QStringList names = dir.entryList({QStringLiteral("*") + RecordSchema::fileSuffix()}, QDir::Files,
                                      QDir::Name | QDir::IgnoreCase);
    names.erase(std::remove_if(names.begin(), names.end(), [](const QString& n) { return !isSafeName(n); }),
                names.end());
    return names;
}

RecordStatus RecordDatabase::query(const QString& fileName, const QString& from, const QString& to,
                                   QVector<StoredRecord>* out, QString* error) const
{
    out->clear();
    const QString path = recordFileFor(fileName);
    if (path.isEmpty())
        return status(RecordStatus::FileError, error, notRecordFileText(fileName));
    RecordConnection connection(path, RecordConnection::Mode::Read);
    if (!connection.isOpen())
        return unusable(connection, error, notRecordFileText(fileName));
    QSqlQuery select(connection.database());
    select.setForwardOnly(true);
    select.prepare(QStringLiteral("SELECT * FROM TestGoNG WHERE DateTimeStr >= ? AND DateTimeStr <= ? "
                                  "ORDER BY DateTimeStr DESC, AUTOINC"));
    select.bindValue(0, from);
    select.bindValue(1, to);
    if (!select.exec())
        return status(RecordStatus::DatabaseError, error, databaseText(select.lastError()));
    const QSqlRecord columns = select.record();
    const int key = columns.indexOf(QStringLiteral("AUTOINC"));
    const int c[9] = {columns.indexOf(QStringLiteral("DateTimeStr")), columns.indexOf(QStringLiteral("SetVoltage")),
                      columns.indexOf(QStringLiteral("SetCurrent")),  columns.indexOf(QStringLiteral("TestOption")),
                      columns.indexOf(QStringLiteral("RealValue")),   columns.indexOf(QStringLiteral("MaxValue")),
                      columns.indexOf(QStringLiteral("MinValue")),    columns.indexOf(QStringLiteral("Delay")),
                      columns.indexOf(QStringLiteral("Pass"))};
    while (select.next()) {
        StoredRecord r;
        r.AUTOINC = select.value(key).toLongLong();
        r.DateTimeStr = select.value(c[0]).toString();
        r.SetVoltage = select.value(c[1]).toString();
        r.SetCurrent = select.value(c[2]).toString();
        r.TestOption = select.value(c[3]).toString();
        r.RealValue = select.value(c[4]).toString();
        r.MaxValue = select.value(c[5]).toString();
        r.MinValue = select.value(c[6]).toString();
        r.Delay = select.value(c[7]).toString();
        r.Pass = select.value(c[8]).toString();
        out->append(std::move(r));
    }
    if (select.lastError().isValid()) {
        out->clear();
        return status(RecordStatus::DatabaseError, error, databaseText(select.lastError()));
    }
    return status(RecordStatus::Ok, error, QString());
}

RecordStatus RecordDatabase::deleteRecords(const QString& fileName, const QVector<qint64>& keys,
                                           QString* error) const
{
    const QString path = recordFileFor(fileName);
    if (path.isEmpty())
        return status(RecordStatus::FileError, error, notRecordFileText(fileName));
    RecordConnection connection(path, RecordConnection::Mode::Write);
    if (!connection.isOpen())
        return unusable(connection, error, notRecordFileText(fileName));
    QSqlDatabase db = connection.database();
    if (!db.transaction())
        return status(RecordStatus::DatabaseError, error, databaseText(db.lastError()));
    QSqlError failure;
    {
        QSqlQuery remove(db);
        if (!remove.prepare(QStringLiteral("DELETE FROM TestGoNG WHERE AUTOINC = ?")))
            failure = remove.lastError();
        for (int i = 0; i < keys.size() && !failure.isValid(); ++i) {
            remove.bindValue(0, keys.at(i));
            if (!remove.exec())
                failure = remove.lastError();
        }
    }
    if (failure.isValid())
        return rollBack(db, error, failure);
    if (!db.commit())
        return rollBack(db, error, db.lastError());
    return status(RecordStatus::Ok, error, QString());
}

RecordStatus RecordDatabase::deleteFile(const QString& fileName, QString* error) const
{
    const QString path = recordFileFor(fileName);
    if (path.isEmpty())
        return status(RecordStatus::FileError, error, notRecordFileText(fileName));
    QFile file(path);
    if (file.exists() && !file.remove())
        return status(RecordStatus::FileError, error, file.errorString());
    // A journal left by an interrupted write belongs to the deleted file; kept,
    // it would be played back into the next file made under the same name.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    return status(RecordStatus::Ok, error, QString());
}

} // namespace vd
