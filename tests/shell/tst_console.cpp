// The command console: lines typed go to the instrument as typed; replies, the error queue and
// refusals show in its log; the history outlasts a restart.
#include "ShellFixture.h"

#include "CommandConsoleDialog.h"
#include "DataFolder.h"
#include "ConsoleSession.h"
#include "LinkEngine.h"
#include "VoltageSweep.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace vd;
using namespace vd::test;

namespace {

bool connected(ShellFixture& f)
{
    return QTest::qWaitFor([&] { return f.window->engine()->connectionState() == ConnectionState::Connected; }, 10000);
}

CommandConsoleDialog* openConsole(MainWindow* w)
{
    QTest::mouseClick(findControl<QAbstractButton>(w, "ImageButtonConsole"), Qt::LeftButton);
    return w->findChild<CommandConsoleDialog*>(QStringLiteral("FormCommandConsole"));
}

QString historyFile()
{
    return QDir(DataFolder::standard()).filePath(QStringLiteral("console-history.txt"));
}

void type(CommandConsoleDialog* console, const QString& line)
{
    console->input()->setText(line);
    QTest::keyClick(console->input(), Qt::Key_Return);
}

QStringList logLines(CommandConsoleDialog* console)
{
    return console->log()->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestConsole : public QObject
{
    Q_OBJECT

private slots:
    void init() { Translations::apply(1); }

    void linesGoAsTypedAndTheAnswerShows_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");  // the log's last line, as a pattern
        QTest::newRow("query") << QStringLiteral("VOLT?") << QStringLiteral("^< 7\\.25");
        QTest::newRow("set line, error queue empty") << QStringLiteral("CURR 0.5") << QStringLiteral("^\\? 0,\"No error\"$");
        QTest::newRow("unknown command") << QStringLiteral("FROB 1") << QStringLiteral("^\\? -\\d+,");
        QTest::newRow("control character") << QStringLiteral("VOLT 1\x1b") << QStringLiteral("^! Not sent: .*characters.*$");
    }

    void linesGoAsTypedAndTheAnswerShows()
    {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        ShellFixture f;
        QVERIFY(f.startSim());
        f.startWindow();
        QVERIFY(connected(f));
        f.sim->instrument().handleLine("VOLT 7.25");
        CommandConsoleDialog* console = openConsole(f.window.get());
        QVERIFY(console && console->isVisible());
        f.sim->clearLog();
        type(console, line);
        QTRY_VERIFY_WITH_TIMEOUT(QRegularExpression(expected).match(logLines(console).value(logLines(console).size() - 1)).hasMatch(), 3000);
        const bool sent = !expected.startsWith(QLatin1String("^!"));
        QCOMPARE(f.sim->receivedLineTexts().contains(line.toLatin1()), sent);
        if (line == QLatin1String("CURR 0.5"))
            QCOMPARE(f.sim->instrument().currentSet(), 0.5);
    }

    void refusedWhileASweepRunsOrTheInstrumentIsAway()
    {
        ShellFixture f;
        QVERIFY(f.startSim());
        f.startWindow();
        QVERIFY(connected(f));
        MainWindow* w = f.window.get();
        CommandConsoleDialog* console = openConsole(w);
        findControl<QDoubleSpinBox>(w, "iAnalogVoltageSweepStart")->setValue(1.0);
        findControl<QDoubleSpinBox>(w, "iAnalogVoltageSweepStop")->setValue(9.0);
        findControl<QDoubleSpinBox>(w, "iAnalogVoltageSweepDelay")->setValue(0.5);
        QTest::mouseClick(findControl<QPushButton>(w, "ButtonVoltageRun"), Qt::LeftButton);
        QTRY_VERIFY(w->voltageSweep()->state() == VoltageSweep::State::Running);
        f.sim->clearLog();
        type(console, QStringLiteral("OUTP 0"));
        QVERIFY2(logLines(console).constLast().startsWith(QLatin1String("! Not sent: a sweep")),
                 qPrintable(logLines(console).constLast()));
        QTest::qWait(200);
        QVERIFY(!f.sim->receivedLineTexts().contains("OUTP 0"));
        QTest::mouseClick(findControl<QPushButton>(w, "ButtonVoltageStop"), Qt::LeftButton);
        QTRY_VERIFY(w->voltageSweep()->state() == VoltageSweep::State::Idle);

        f.sim->setFault(SimFault::Silent, true);
        QTRY_VERIFY_WITH_TIMEOUT(w->engine()->connectionState() != ConnectionState::Connected, 8000);
        type(console, QStringLiteral("OUTP 0"));
        QCOMPARE(logLines(console).constLast(), QStringLiteral("! ") + ConsoleSession::notConnectedText());
    }

    void theHistoryOutlastsARestart()
    {
        QFile::remove(historyFile());
        {
            ShellFixture f;
            QVERIFY(f.startSim());
            f.startWindow();
            QVERIFY(connected(f));
            CommandConsoleDialog* console = openConsole(f.window.get());
            type(console, QStringLiteral("*IDN?"));
            QTRY_VERIFY(logLines(console).contains(QStringLiteral("< ") + QString::fromLatin1(f.sim->instrument().identification())));
            type(console, QStringLiteral("MEAS:VOLT?"));
        }
        ShellFixture f;
        QVERIFY(f.startSim());
        f.startWindow();
        CommandConsoleDialog* console = openConsole(f.window.get());
        // Up recalls the newest first; Down goes back to an empty line.
        QTest::keyClick(console->input(), Qt::Key_Up);
        QCOMPARE(console->input()->text(), QStringLiteral("MEAS:VOLT?"));
        QTest::keyClick(console->input(), Qt::Key_Up);
        QCOMPARE(console->input()->text(), QStringLiteral("*IDN?"));
        QTest::keyClick(console->input(), Qt::Key_Down);
        QTest::keyClick(console->input(), Qt::Key_Down);
        QCOMPARE(console->input()->text(), QString());
        f.window.reset();
        QFile::remove(historyFile());
    }
};

QTEST_MAIN(TestConsole)
#include "tst_console.moc"
