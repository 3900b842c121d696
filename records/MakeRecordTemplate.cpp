// Build step: writes the empty record file (the template "sysdb.dll") from
// RecordSchema, so the file beside the executable always matches the code.
// Usage: make_record_template <output path>
#include "RecordSchema.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_record_template <output>\n");
        return 2;
    }
    const QString target = QString::fromLocal8Bit(argv[1]);
    const QString building = target + QStringLiteral(".building");
    QFile::remove(building);
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("template"));
        db.setDatabaseName(building);
        ok = db.open();
        for (const QString& statement : vd::RecordSchema::createStatements()) {
            if (!ok)
                break;
            QSqlQuery query(db);
            ok = query.exec(statement);
            if (!ok)
                std::fprintf(stderr, "%s\n", qPrintable(query.lastError().text()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("template"));
    if (!ok || (QFile::exists(target) && !QFile::remove(target)) || !QFile::rename(building, target)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(target));
        QFile::remove(building);
        return 1;
    }
    return 0;
}
