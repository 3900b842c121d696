#pragma once

#include <QSqlDatabase>
#include <QString>

namespace vd {

// One use of one record file: opens it, makes sure it is a record file of
// ours (SQLite header and table TestGoNG with our columns in our order), and
// removes the connection when it goes out of scope. Queries made on
// database() must be destroyed before this object.
class RecordConnection
{
public:
    enum class Mode { Read, Write };

    RecordConnection(const QString& path, Mode mode);
    ~RecordConnection();
    RecordConnection(const RecordConnection&) = delete;
    RecordConnection& operator=(const RecordConnection&) = delete;

    // True when the file opened and holds our table; nothing has been
    // written to it either way.
    bool isOpen() const { return m_open; }
    QSqlDatabase database() const;
    // The file is a database, but reading its table failed (locked by another
    // program, damaged): the database's own text. Empty when the file simply
    // is not a record file or could not be opened at all.
    QString errorText() const { return m_error; }

    // The first bytes of a SQLite 3 database; an empty file, a Jet file or
    // any other data is not one (and SQLite would otherwise happily turn an
    // empty file into a new database).
    static bool hasSQLiteHeader(const QString& path);
    // A file whose permission bits forbid writing is opened read-only even
    // for a user the system would let write (root), as the operator meant: the
    // write then fails and is rolled back like any other.
    static bool isMarkedReadOnly(const QString& path);

private:
    bool checkTable();

    QString m_name;
    QString m_error;
    bool m_open = false;
};

} // namespace vd
