#pragma once

#include <QString>
#include <QStringList>

namespace vd {

// Table TestGoNG: the columns, their order and the statements that make an
// empty record file. The report reads the first two columns by position, so
// the order is part of the file format.
namespace RecordSchema {

QString tableName();                 // "TestGoNG"
QStringList columnNames();           // AUTOINC, DateTimeStr, SetVoltage, ..., Pass
QStringList createStatements();      // table (and its time index) in an empty database

// File name pieces: record files are <name>.mdb in the folder "DB"; the
// template beside the executable is sysdb.dll.
QString folderName();                // "DB"
QString fileSuffix();                // ".mdb"
QString templateFileName();          // "sysdb.dll"
QString defaultName();               // "GoNG"

} // namespace RecordSchema
} // namespace vd
