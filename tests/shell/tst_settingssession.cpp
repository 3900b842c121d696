// The order in which the window's state comes from the settings file and goes back to it, and
// that everything the editors hold goes back in one rewrite.
#include "IniFile.h"
#include "SettingsSession.h"
#include "SettingsStore.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vd;

namespace {

struct Recorder
{
    QStringList steps;
    SettingsSession::Steps make()
    {
        SettingsSession::Steps s;
        const auto note = [this](const char* name) { return [this, name] { steps << QLatin1String(name); }; };
        s.readSystem = note("system");
        s.applyMaxima = note("maxima");
        s.readHotKeys = note("hot keys");
        s.readSweep = note("sweep");
        s.readProgramPara = note("ProgramPara");
        s.readTestPara = note("TestPara");
        s.readRecordServer = note("record server");
        s.readLogging = note("logging");
        s.editorSections = [this] {
            steps << QStringLiteral("editors");
            return QList<IniFile::Update>{{QStringLiteral("VoltSweepPara"), QStringLiteral("VoltSweepStart"), QStringLiteral("2.5")},
                                          {QStringLiteral("ProgramPara"), QStringLiteral("SetVFrom"), QStringLiteral("7")},
                                          {QStringLiteral("TestPara"), QStringLiteral("SetCFrom"), QStringLiteral("0.5")}};
        };
        return s;
    }
};

// Everything is read after the maxima are known: no editor value meets a stand-in bound.
const QStringList kReadOrder = {"system", "maxima", "hot keys", "sweep", "ProgramPara", "TestPara", "record server", "logging"};

} // namespace

class TestSettingsSession : public QObject
{
    Q_OBJECT

private slots:
    void startReadsMaximaBeforeTheEditors()
    {
        QTemporaryDir dir;
        SettingsStore store(dir.filePath(QStringLiteral("syscfg.ini")));
        Recorder r;
        SettingsSession session(&store, r.make());
        session.start();
        QCOMPARE(r.steps, kReadOrder);
        QCOMPARE(store.rewriteCount(), 0);
    }

    void closeWritesEverySectionInOneRewrite()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("syscfg.ini"));
        SettingsStore store(ini);
        Recorder r;
        SettingsSession session(&store, r.make());
        QVERIFY(session.close());
        QCOMPARE(store.rewriteCount(), 1);
        QCOMPARE(r.steps, QStringList{"editors"});
        IniFile file(ini);
        QCOMPARE(file.readString(QStringLiteral("VoltSweepPara"), QStringLiteral("VoltSweepStart"), {}), QStringLiteral("2.5"));
        QCOMPARE(file.readString(QStringLiteral("ProgramPara"), QStringLiteral("SetVFrom"), {}), QStringLiteral("7"));
        QCOMPARE(file.readString(QStringLiteral("TestPara"), QStringLiteral("SetCFrom"), {}), QStringLiteral("0.5"));
        QVERIFY(!file.readString(QStringLiteral("SystemPara"), QStringLiteral("PreSysDecimal"), {}).isEmpty());
    }

    void snapshotSaveWritesOnceThenCopies()
    {
        QTemporaryDir dir;
        SettingsStore store(dir.filePath(QStringLiteral("syscfg.ini")));
        Recorder r;
        SettingsSession session(&store, r.make());
        QString error;
        QVERIFY2(session.saveSnapshot(dir.filePath(QStringLiteral("bench")), &error), qPrintable(error));
        QCOMPARE(store.rewriteCount(), 1);
        IniFile snapshot(dir.filePath(QStringLiteral("bench.Par")));
        QCOMPARE(snapshot.readString(QStringLiteral("TestPara"), QStringLiteral("SetCFrom"), {}), QStringLiteral("0.5"));
    }

    void snapshotOpenReadsInTheStartOrder()
    {
        QTemporaryDir dir;
        SettingsStore store(dir.filePath(QStringLiteral("syscfg.ini")));
        Recorder r;
        SettingsSession session(&store, r.make());
        QString error;
        QVERIFY(session.saveSnapshot(dir.filePath(QStringLiteral("bench.Par")), &error));
        r.steps.clear();
        QVERIFY2(session.openSnapshot(dir.filePath(QStringLiteral("bench.Par")), &error), qPrintable(error));
        QCOMPARE(r.steps, kReadOrder);
        // Not a snapshot: refused, nothing read.
        r.steps.clear();
        QFile junk(dir.filePath(QStringLiteral("junk.Par")));
        QVERIFY(junk.open(QIODevice::WriteOnly) && junk.write("\x01\x02 not settings") > 0);
        junk.close();
        QVERIFY(!session.openSnapshot(junk.fileName(), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(r.steps.isEmpty());
    }

    void failedWriteIsReportedAndCloseGoesOn()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("syscfg.ini"));
        {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("[SystemPara]\n") > 0);
        }
        QFile::setPermissions(ini, QFileDevice::ReadOwner);
        SettingsStore store(ini);
        Recorder r;
        SettingsSession session(&store, r.make());
        QString error;
        QVERIFY(!session.saveSnapshot(dir.filePath(QStringLiteral("x.Par")), &error));
        QVERIFY(error.contains(QStringLiteral("read-only")));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x.Par"))));
        QVERIFY(!session.close());
        QCOMPARE(store.rewriteCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSettingsSession)
#include "tst_settingssession.moc"
