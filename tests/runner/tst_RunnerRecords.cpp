// A scheme run by voltdeck-run leaves the records the AutoTest page leaves for the same scheme
// on the same instrument: the same rows, values and verdicts, only the date-time differs.
#include "DecimalSeparators.h"
#include "PageRig.h"
#include "RunnerRig.h"
#include "Translations.h"
#include "Waits.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace vd;

namespace {
// A stored row without its date-time (column 1).
QStringList withoutDateTime(const QStringList& rows)
{
    QStringList out;
    for (const QString& row : rows) {
        QStringList cells = row.split(QLatin1Char('|'));
        if (cells.size() > 1)
            cells.removeAt(1);
        out.append(cells.join(QLatin1Char('|')));
    }
    return out;
}
} // namespace

class TestRunnerRecords : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        Translations::apply(1);
        DecimalSeparators::setSystem(QStringLiteral("."));
        AppClosing::set(false);
    }

    void recordsMatchThePage_data()
    {
        QTest::addColumn<QVector<TestStep>>("steps");
        QTest::addColumn<QByteArray>("voltageReply");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("voltage and current, one fails")
            << QVector<TestStep>{schemeStep(5.0, 1.0, QStringLiteral("V"), 5.1, 4.9, 0.3),
                                 schemeStep(3.0, 1.0, QStringLiteral("C"), 0.31, 0.29, 0.25),
                                 schemeStep(3.0, 1.0, QStringLiteral("V"), 3.5, 3.2, 0.0)}
            << QByteArray() << 1;
        QTest::newRow("every step passes")
            << QVector<TestStep>{schemeStep(2.0, 0.5, QStringLiteral("C"), 0.21, 0.19, 0.2),
                                 schemeStep(4.0, 1.0, QStringLiteral("V"), 3.9, 4.1, 1.25)}
            << QByteArray() << 0;
        QTest::newRow("no reading") << QVector<TestStep>{schemeStep(5.0, 1.0, QStringLiteral("V"), 5.1, 4.9, 0.3)}
                                    << QByteArray("x") << 1;
    }

    void recordsMatchThePage()
    {
        QFETCH(QVector<TestStep>, steps);
        QFETCH(QByteArray, voltageReply);
        QFETCH(int, exitCode);
        const QString name = QStringLiteral("line7");
        PageRig page;
        QVERIFY(page.connect());
        page.link.sim.instrument().setMeasuredVoltageReply(voltageReply);
        page.setSteps(steps);
        page.page.runPanel()->databaseName()->setText(name);
        {
            BoxWatcher boxes;
            page.control<QPushButton>("ButtonTestRun")->click();
            QVERIFY(page.waitIdle(30000));
        }
        const QStringList fromPage = records_test::plainRows(page.dbFile(name));
        QCOMPARE(fromPage.size(), steps.size());
        const QString scheme = page.folder.dir.filePath(QStringLiteral("scheme.Gng"));
        QVERIFY(page.page.saveSchemeTo(scheme));

        // The same instrument, now the runner's.
        page.link.poller.stop();
        page.link.engine.closePort();
        RunnerRig runner;
        const RunnerResult r = runner.run({QStringLiteral("--port"), page.link.portPath, scheme});
        QVERIFY2(r.finished, qPrintable(r.err));
        QCOMPARE(r.exitCode, exitCode);
        const QStringList fromRunner = runner.recordRows(name);
        QCOMPARE(withoutDateTime(fromRunner), withoutDateTime(fromPage));
        // Each file holds one run: one date-time for all of its rows.
        for (const QStringList* rows : {&fromPage, &fromRunner}) {
            const QString stamp = rows->first().section(QLatin1Char('|'), 1, 1);
            QVERIFY(!stamp.isEmpty());
            for (const QString& row : *rows)
                QCOMPARE(row.section(QLatin1Char('|'), 1, 1), stamp);
        }
    }
};

QTEST_MAIN(TestRunnerRecords)
#include "tst_RunnerRecords.moc"
