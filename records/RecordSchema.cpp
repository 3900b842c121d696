#include "RecordSchema.h"

namespace vd::RecordSchema {

QString tableName()
{
    return QStringLiteral("TestGoNG");
}

QStringList columnNames()
{
    return {QStringLiteral("AUTOINC"),    QStringLiteral("DateTimeStr"), QStringLiteral("SetVoltage"),
            QStringLiteral("SetCurrent"), QStringLiteral("TestOption"),  QStringLiteral("RealValue"),
            QStringLiteral("MaxValue"),   QStringLiteral("MinValue"),    QStringLiteral("Delay"),
            QStringLiteral("Pass")};
}

QStringList createStatements()
{
    // AUTOINCREMENT: a key is never handed out twice, so deleting "the listed
    // keys" can never hit a record written after the list was read. Every
    // other column is text, because the records keep the text forms written.
    // The index serves the date-time range query and its ordering.
    return {QStringLiteral("CREATE TABLE TestGoNG ("
                           "AUTOINC INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "DateTimeStr VARCHAR(19), "
                           "SetVoltage VARCHAR(50), "
                           "SetCurrent VARCHAR(50), "
                           "TestOption VARCHAR(50), "
                           "RealValue VARCHAR(50), "
                           "MaxValue VARCHAR(50), "
                           "MinValue VARCHAR(50), "
                           "Delay VARCHAR(50), "
                           "Pass VARCHAR(50))"),
            QStringLiteral("CREATE INDEX TestGoNG_DateTimeStr ON TestGoNG (DateTimeStr)")};
}

QString folderName()
{
    return QStringLiteral("DB");
}

QString fileSuffix()
{
    return QStringLiteral(".mdb");
}

QString templateFileName()
{
    return QStringLiteral("sysdb.dll");
}

QString defaultName()
{
    return QStringLiteral("GoNG");
}

} // namespace vd::RecordSchema
