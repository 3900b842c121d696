#pragma once
// The runner as an operator starts it: a copy of the program in a folder of its own (its data
// folder: syscfg.ini, DB/), started as a process. Waits run the event loop, so an instrument
// simulated in this process keeps answering meanwhile.
#include "PtySimulator.h"
#include "RecordsFixture.h"
#include "TestParaFile.h"
#include "../support/MachineStalls.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace vd {

struct RunnerResult
{
    bool finished = false;
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QStringList out;  // standard output, one entry per line
    QString err;
    qint64 ms = 0;    // start to exit

    QList<QJsonObject> json() const
    {
        QList<QJsonObject> objects;
        for (const QString& line : out) {
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8(), &error);
            if (error.error != QJsonParseError::NoError || !doc.isObject())
                return {};  // every line must be one object
            objects.append(doc.object());
        }
        return objects;
    }
};

class RunnerRig
{
public:
    RunnerRig()
    {
        const QString exe = program();
        QFile::copy(QStringLiteral(VOLTDECK_RUN_EXE), exe);
        QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner);
        QFile::copy(records_test::builtTemplate(), dir.filePath(QStringLiteral("sysdb.dll")));
        process.setProgram(exe);
        test::machineStalls();
    }

    QString program() const { return dir.filePath(QStringLiteral("voltdeck-run")); }
    QString file(const QString& name) const { return dir.filePath(name); }

    // The settings the program finds beside itself.
    void writeSettings(const QByteArray& text, const QString& name = QStringLiteral("syscfg.ini"))
    {
        QFile f(file(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(text);
    }

    QString writeScheme(const QString& name, const QVector<TestStep>& steps, const QString& databaseName)
    {
        TestParaStru para;
        para.TestStepTotalIndex = int(steps.size()) - 1;
        para.Grd = steps;
        para.TestDBName = databaseName;
        const QString path = file(name);
        QString error;
        if (!TestParaFile::saveScheme(path, para, &error))
            qWarning("scheme: %s", qPrintable(error));
        return path;
    }

    void start(const QStringList& arguments)
    {
        process.setArguments(arguments);
        clock.start();
        started = test::MachineStalls::Clock::now();
        process.start();
    }

    RunnerResult wait(int timeoutMs = 30000)
    {
        RunnerResult r;
        r.finished = QTest::qWaitFor([this] { return process.state() == QProcess::NotRunning; }, timeoutMs);
        if (!r.finished) {
            process.kill();
            process.waitForFinished(3000);
        }
        r.ms = clock.elapsed();
        r.exitCode = process.exitCode();
        r.status = process.exitStatus();
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        r.out = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        r.err = QString::fromUtf8(process.readAllStandardError());
        return r;
    }

    RunnerResult run(const QStringList& arguments, int timeoutMs = 30000)
    {
        start(arguments);
        return wait(timeoutMs);
    }

    // How long the whole machine stood still since start(): not the program's lateness.
    qint64 stalledMs() { return test::machineStalls().stalledMs(started, test::MachineStalls::Clock::now()); }

    QString recordFile(const QString& name) const { return file(QStringLiteral("DB/") + name + QStringLiteral(".mdb")); }
    QStringList recordRows(const QString& name) const
    {
        return QFileInfo::exists(recordFile(name)) ? records_test::plainRows(recordFile(name)) : QStringList();
    }

    QTemporaryDir dir;
    QProcess process;
    QElapsedTimer clock;
    test::MachineStalls::Clock::time_point started;
};

// The instrument in this process, behind a link in the rig's folder: no reading noise, output
// on into the default 10 ohm load, so a step's reading is exact.
struct SimulatedInstrument
{
    explicit SimulatedInstrument(const QString& folder, const QString& model = QStringLiteral("K3562"),
                                 bool standardProfile = false)
        : sim(model, standardProfile)
        , port(QDir(folder).filePath(QStringLiteral("ttyPSU")))
    {
        sim.instrument().setNoiseEnabled(false);
        sim.instrument().handleLine("OUTP 1");
    }
    // overTcp: on its LAN port (loopback); port is then its tcp:// address.
    bool start(bool overTcp = false)
    {
        QString error;
        if (overTcp) {
            sim.serveOverTcp();
            if (!sim.start(&error)) {
                qWarning("simulator: %s", qPrintable(error));
                return false;
            }
            port = sim.devicePath();
            return true;
        }
        if (!sim.start(&error) || !sim.makeLink(port)) {
            qWarning("simulator: %s", qPrintable(error));
            return false;
        }
        return true;
    }
    // The set lines (no reply expected) the program sent, in order.
    QList<QByteArray> setLines(const QByteArray& prefix) const
    {
        QList<QByteArray> out;
        for (const QByteArray& line : sim.receivedLineTexts())
            if (line.startsWith(prefix))
                out.append(line);
        return out;
    }

    PtySimulator sim;
    QString port;
};

} // namespace vd
