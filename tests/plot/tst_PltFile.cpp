#include "LivePlot.h"
#include "PlotWindow.h"
#include "PltFile.h"
#include "ReadingStore.h"
#include "Translations.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstring>

using namespace vd;

Q_DECLARE_METATYPE(std::vector<double>)

class TestPltFile : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void savedPlotLoadsBackBitForBit_data();
    void savedPlotLoadsBackBitForBit();
    void badFilesAreRefusedNamingTheLine_data();
    void badFilesAreRefusedNamingTheLine();
    void badFileMessageFollowsTheLanguage_data();
    void badFileMessageFollowsTheLanguage();
    void acceptsCrLfAndBlankLines();
    void refusedFileLeavesWindowPlotAsItWas();
    void loadedFileReplacesOnlyTheWindowsData();
    void saveUnderCommaLocaleStillWritesPoints();
    void readingsKeepArrivingDuringLongLoadAndSave();

private:
    QString writeFile(const QByteArray& bytes);
    QTemporaryDir m_dir;
    int m_fileNumber = 0;
};

void TestPltFile::init()
{
    QVERIFY(m_dir.isValid());
}

QString TestPltFile::writeFile(const QByteArray& bytes)
{
    const QString path = m_dir.filePath(QStringLiteral("f%1.plt").arg(++m_fileNumber));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

void TestPltFile::savedPlotLoadsBackBitForBit_data()
{
    QTest::addColumn<std::vector<double>>("values");
    QTest::newRow("negatives") << std::vector<double>{-1.0, -0.0001, -123456.789};
    QTest::newRow("tiny and large") << std::vector<double>{1e-9, 1e6, 1e-300, 1e300};
    QTest::newRow("many decimals") << std::vector<double>{0.1, 1.0 / 3.0, 3.141592653589793, 2.718281828459045e-5};
    QTest::newRow("extremes of double") << std::vector<double>{5e-324, 1.7976931348623157e308, -2.2250738585072014e-308};
    QTest::newRow("zeros") << std::vector<double>{0.0, -0.0};
}

void TestPltFile::savedPlotLoadsBackBitForBit()
{
    QFETCH(std::vector<double>, values);
    PltFile::Channels original;
    for (int c = 0; c < PltFile::ChannelCount; ++c) {
        double t = 0.123456789 * (c + 1);
        for (double v : values) {
            original[size_t(c)].append(t, v * (c + 1));
            t += 0.1 / 3.0;
        }
    }
    PltFile::Snapshots snapshots;
    for (int c = 0; c < PltFile::ChannelCount; ++c)
        snapshots[size_t(c)] = original[size_t(c)].snapshot();
    const QString path = m_dir.filePath(QStringLiteral("roundtrip.plt"));
    QString error;
    QVERIFY2(PltFile::save(path, snapshots, &error), qPrintable(error));

    PltFile::Channels loaded;
    QVERIFY2(PltFile::load(path, &loaded, &error), qPrintable(error));
    for (int c = 0; c < PltFile::ChannelCount; ++c) {
        const ReadingSeries& a = original[size_t(c)];
        const ReadingSeries& b = loaded[size_t(c)];
        QCOMPARE(b.size(), a.size());
        for (qint64 i = 0; i < a.size(); ++i) {
            const double ta = a.time(i), tb = b.time(i), va = a.value(i), vb = b.value(i);
            QVERIFY(std::memcmp(&ta, &tb, sizeof ta) == 0);
            QVERIFY2(std::memcmp(&va, &vb, sizeof va) == 0, qPrintable(QString::number(va, 'g', 17)));
        }
    }
}

void TestPltFile::badFilesAreRefusedNamingTheLine_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");  // part of the message

    const QByteArray head = "VOLTDECK-PLOT\t1\n";
    QByteArray random(4096, '\0');
    QRandomGenerator rng(7);
    for (char& ch : random)
        ch = char(rng.bounded(256));
    QByteArray wide = head + "0\t1\t2";
    wide.reserve(3 * 1000000);
    for (int i = 0; i < 1000000; ++i)
        wide.append("\t1");
    wide.append("\nEND\t1\n");

    QTest::newRow("0 bytes") << QByteArray() << QStringLiteral("empty");
    QTest::newRow("some other text file") << QByteArray("[SystemPara]\nCommPort=COM1\n")
                                          << QStringLiteral("not a plot file (line 1)");
    QTest::newRow("random bytes") << random << QStringLiteral("not a plot file (line 1)");
    QTest::newRow("newer version") << QByteArray("VOLTDECK-PLOT\t2\nEND\t0\n") << QStringLiteral("line 1");
    QTest::newRow("truncated inside a row") << head + "0\t1\t2.5\n0\t2\t" << QStringLiteral("Line 3");
    QTest::newRow("truncated after a row") << head + "0\t1\t2.5\n" << QStringLiteral("incomplete");
    QTest::newRow("value not a number") << head + "0\t1\tabc\nEND\t1\n" << QStringLiteral("Line 2");
    QTest::newRow("time not a number") << head + "0\t1\t2\n1\t1x\t2\nEND\t2\n" << QStringLiteral("Line 3");
    QTest::newRow("written under a comma locale") << head + "0\t1,5\t2,25\nEND\t1\n" << QStringLiteral("Line 2");
    QTest::newRow("NaN value") << head + "0\t1\tnan\nEND\t1\n" << QStringLiteral("Line 2");
    QTest::newRow("infinite time") << head + "0\tinf\t1\nEND\t1\n" << QStringLiteral("Line 2");
    QTest::newRow("a million columns in one line") << wide << QStringLiteral("Line 2");
    QTest::newRow("a number of 5000 digits") << head + "0\t1\t" + QByteArray(5000, '7') + "\nEND\t1\n"
                                             << QStringLiteral("Line 2");
    QTest::newRow("megabytes without a line end") << QByteArray(3 << 20, 'x') << QStringLiteral("not a plot file (line 1)");
    QTest::newRow("two columns") << head + "0\t1\nEND\t1\n" << QStringLiteral("Line 2");
    QTest::newRow("unknown channel") << head + "9\t1\t1\nEND\t1\n" << QStringLiteral("Line 2");
    QTest::newRow("negative channel") << head + "-1\t1\t1\nEND\t1\n" << QStringLiteral("Line 2");
    QTest::newRow("time goes back") << head + "0\t5\t1\n1\t1\t1\n0\t4\t1\nEND\t3\n" << QStringLiteral("Line 4");
    QTest::newRow("point count does not match") << head + "0\t1\t1\nEND\t5\n" << QStringLiteral("Line 3");
    QTest::newRow("text after the end line") << head + "END\t0\n0\t1\t1\n" << QStringLiteral("Line 3");
}

void TestPltFile::badFilesAreRefusedNamingTheLine()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    const QString path = writeFile(bytes);
    QVERIFY(!path.isEmpty());
    PltFile::Channels out;
    out[0].append(1.0, 42.0);
    QString error;
    QVERIFY(!PltFile::load(path, &out, &error));
    QVERIFY2(error.contains(expected), qPrintable(error));
    QVERIFY2(error.contains(QFileInfo(path).fileName()), qPrintable(error));
    QCOMPARE(out[0].size(), 1);  // untouched
    QCOMPARE(out[0].lastValue(), 42.0);
}

void TestPltFile::badFileMessageFollowsTheLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Chinese") << 0 << QStringLiteral("的第 2 行无效：时间不是数字");
    QTest::newRow("English") << 1 << QStringLiteral("Line 2 of the plot file");
}

void TestPltFile::badFileMessageFollowsTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, expected);
    const QString path = writeFile("VOLTDECK-PLOT\t1\n0\tx\t1\nEND\t1\n");
    Translations::apply(quint8(language));
    PltFile::Channels out;
    QString error;
    QVERIFY(!PltFile::load(path, &out, &error));
    Translations::apply(1);
    QVERIFY2(error.contains(expected), qPrintable(error));
}

void TestPltFile::acceptsCrLfAndBlankLines()
{
    const QString path = writeFile("VOLTDECK-PLOT\t1\r\n0\t0.5\t1.25\r\n\r\n2\t1\t-3\r\nEND\t2\r\n");
    PltFile::Channels out;
    QString error;
    QVERIFY2(PltFile::load(path, &out, &error), qPrintable(error));
    QCOMPARE(out[0].size(), 1);
    QCOMPARE(out[0].value(0), 1.25);
    QCOMPARE(out[1].size(), 0);
    QCOMPARE(out[2].time(0), 1.0);
    QCOMPARE(out[2].value(0), -3.0);
}

void TestPltFile::refusedFileLeavesWindowPlotAsItWas()
{
    ReadingStore store;
    store.append(0, 1.0, 5.0);
    PlotWindow window(&store);
    QString error;
    QVERIFY(!window.loadPlotFile(writeFile("hello\n"), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!window.showsLoadedData());
    for (int c = 0; c < 3; ++c)
        QCOMPARE(window.plot()->series(c), &store.series(c));
    QCOMPARE(store.series(0).size(), 1);
}

void TestPltFile::loadedFileReplacesOnlyTheWindowsData()
{
    ReadingStore store;
    store.append(0, 1.0, 5.0);
    store.append(1, 2.0, 0.5);
    LivePlot live(&store);
    PlotWindow window(&store);
    const QString path = writeFile("VOLTDECK-PLOT\t1\n0\t100\t7\n0\t200\t8\n2\t150\t-1\nEND\t3\n");
    QString error;
    QVERIFY2(window.loadPlotFile(path, &error), qPrintable(error));
    QVERIFY(window.showsLoadedData());
    QCOMPARE(window.plot()->series(0)->size(), 2);
    QCOMPARE(window.plot()->series(1)->size(), 0);
    QCOMPARE(window.plot()->series(2)->size(), 1);
    for (int c = 0; c < 3; ++c)
        QCOMPARE(live.series(c), &store.series(c));
    QCOMPARE(store.series(0).size(), 1);

    // Live readings keep arriving in both: after the loaded points in the window.
    store.append(0, 3.0, 9.0);
    QCOMPARE(store.series(0).size(), 2);
    QCOMPARE(window.plot()->series(0)->size(), 3);
    QCOMPARE(window.plot()->series(0)->lastValue(), 9.0);
    QVERIFY(window.plot()->series(0)->lastTime() >= 200.0);
    store.append(0, std::numeric_limits<double>::quiet_NaN(), qQNaN());
    QCOMPARE(window.plot()->series(0)->size(), 3);

    // Saving writes what the window shows.
    const QString saved = m_dir.filePath(QStringLiteral("window.plt"));
    QVERIFY2(window.savePlotFile(saved, &error), qPrintable(error));
    PltFile::Channels back;
    QVERIFY2(PltFile::load(saved, &back, &error), qPrintable(error));
    QCOMPARE(back[0].size(), 3);
    QCOMPARE(back[0].value(2), 9.0);
}

void TestPltFile::saveUnderCommaLocaleStillWritesPoints()
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    PltFile::Channels data;
    data[1].append(0.25, 1.5);
    PltFile::Snapshots snapshots;
    snapshots[1] = data[1].snapshot();
    const QString path = m_dir.filePath(QStringLiteral("comma.plt"));
    QString error;
    const bool ok = PltFile::save(path, snapshots, &error);
    QLocale::setDefault(previous);
    QVERIFY2(ok, qPrintable(error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("VOLTDECK-PLOT\t1\n1\t0.25\t1.5\nEND\t1\n"));
}

void TestPltFile::readingsKeepArrivingDuringLongLoadAndSave()
{
    ReadingStore store;
    PlotWindow window(&store);
    PltFile::Channels big;
    for (int i = 0; i < 400000; ++i)
        for (int c = 0; c < 3; ++c)
            big[size_t(c)].append(i * 0.1, c + i * 1e-6);
    PltFile::Snapshots snapshots;
    for (int c = 0; c < 3; ++c)
        snapshots[size_t(c)] = big[size_t(c)].snapshot();
    const QString path = m_dir.filePath(QStringLiteral("big.plt"));
    QString error;
    QVERIFY2(PltFile::save(path, snapshots, &error), qPrintable(error));

    // The file work runs beside the event loop: polling goes on and readings land.
    QTimer poll;
    int ticks = 0;
    connect(&poll, &QTimer::timeout, this, [&] { store.append(0, ++ticks, 1.0); });
    poll.start(1);
    QVERIFY2(window.loadPlotFile(path, &error), qPrintable(error));
    const int ticksDuringLoad = ticks;
    QVERIFY2(window.savePlotFile(m_dir.filePath(QStringLiteral("big2.plt")), &error), qPrintable(error));
    poll.stop();
    QVERIFY(ticksDuringLoad > 0);
    QVERIFY(ticks > ticksDuringLoad);
    QCOMPARE(store.series(0).size(), ticks);
    QCOMPARE(window.plot()->series(1)->size(), 400000);
    QCOMPARE(window.plot()->series(0)->size(), 400000 + (ticks - ticksDuringLoad));
}

QTEST_MAIN(TestPltFile)
#include "tst_PltFile.moc"
