// The real program as a process: it must save its state when the session
// ends it with SIGTERM or SIGINT, exactly as when the close button is used.
#include "PtySimulator.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <unistd.h>

using namespace vd;

class TestProcess : public QObject
{
    Q_OBJECT

private:
    // The executable runs from a folder of its own, so its settings file is ours.
    static QString installCopy(const QTemporaryDir& dir)
    {
        const QString exe = dir.filePath(QStringLiteral("voltdeck"));
        QFile::copy(QStringLiteral(VOLTDECK_EXE), exe);
        QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner);
        return exe;
    }

    static void writeSettings(const QString& path, const QString& port)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[SystemPara]\nCommPort=" + port.toUtf8() + "\nAutoDetectLanguage=0\nManualLanguage=1\n"
                "[VoltSweepPara]\nVoltSweepStart=2.5\n[Unknown]\nstale=kept\n");
    }

private slots:
    void terminationSignalSavesState_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void terminationSignalSavesState()
    {
        QFETCH(int, signal);
        QTemporaryDir dir;
        PtySimulator sim;
        QVERIFY(sim.start());
        const QString exe = installCopy(dir);
        const QString ini = dir.filePath(QStringLiteral("syscfg.ini"));
        writeSettings(ini, sim.devicePath());

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.start(exe, {});
        QVERIFY(program.waitForStarted(5000));
        // Running for real: it identified the instrument and polls.
        QTRY_VERIFY_WITH_TIMEOUT(sim.receivedLineTexts().contains("MEAS:VOLT?"), 15000);
        ::kill(pid_t(program.processId()), signal);
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);

        QFile f(ini);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY2(text.contains("PreSysDecimal=."), text.constData());
        QVERIFY2(text.contains("VoltSweepStart=2.5"), text.constData());
        QVERIFY2(text.contains("VoltSweepStop=10"), text.constData());
        QVERIFY2(text.contains("[Unknown]\nstale=kept"), text.constData());
    }
};

QTEST_GUILESS_MAIN(TestProcess)
#include "tst_process.moc"
