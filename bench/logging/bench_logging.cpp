// How many rows a second the reading log's writer puts on disk, beside the
// plain way (QTextStream, a QDateTime text with its UTC offset per row) on the
// same readings.
#include "ReadingLogWriter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

using namespace vd;

namespace {
constexpr int Rows = 2000000;
constexpr int Batch = 25000;  // a quarter second's hand-over at 100,000 readings a second

QVector<LoggedReading> batch(qint64 start, int first)
{
    QVector<LoggedReading> rows;
    rows.reserve(Batch);
    for (int i = first; i < first + Batch; ++i)
        rows.append({start + i / 30, i % 3, 10.0 + (i % 1000) * 0.001});
    return rows;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const qint64 start = QDateTime(QDate(2026, 12, 13), QTime(8, 0), Qt::LocalTime).toMSecsSinceEpoch();

    ReadingLogWriter writer;
    writer.configure(1, dir.filePath(QStringLiteral("ours")), false);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < Rows; i += Batch)
        writer.write(batch(start, i));
    writer.closeFile();
    const double ours = Rows / (t.nsecsElapsed() / 1e9);

    QFile plainFile(dir.filePath(QStringLiteral("plain.csv")));
    plainFile.open(QIODevice::WriteOnly);
    QTextStream out(&plainFile);
    static const char* const names[] = {"V", "I", "DVM"};
    t.restart();
    out << "time,quantity,value\n";
    for (int i = 0; i < Rows; i += Batch) {
        for (const LoggedReading& r : batch(start, i)) {
            const QDateTime local = QDateTime::fromMSecsSinceEpoch(r.msecsSinceEpoch);
            out << local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODateWithMs) << ',' << names[r.channel]
                << ',' << QString::number(r.value, 'f', 4) << '\n';
        }
        out.flush();
    }
    plainFile.close();
    const double plain = Rows / (t.nsecsElapsed() / 1e9);

    std::printf("logging_rows_per_s: %.0f rows/s (%.2f of plain QTextStream with a QDateTime text per row, %.0f rows/s)\n",
                ours, ours / plain, plain);
    return 0;
}
