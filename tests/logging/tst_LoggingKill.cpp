// The real program killed (SIGKILL) while it logs readings: every line of the
// day's file must be a whole row, under either decimal convention.
#include "PtySimulator.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <unistd.h>

using namespace vd;

class TestLoggingKill : public QObject
{
    Q_OBJECT

private:
    static QByteArray logText(const QString& folder)
    {
        QFile f(QDir(folder).filePath(QStringLiteral("voltdeck-%1.csv").arg(QDate::currentDate().toString(Qt::ISODate))));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void everyLineIsAWholeRowAfterAKill_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("decimalMark");
        QTest::newRow("decimal point") << QStringLiteral("en_US.UTF-8") << QStringLiteral(",") << QStringLiteral("\\.");
        QTest::newRow("decimal comma") << QStringLiteral("de_DE.UTF-8") << QStringLiteral(";") << QStringLiteral(",");
    }
    void everyLineIsAWholeRowAfterAKill()
    {
        QFETCH(QString, locale);
        QFETCH(QString, separator);
        QFETCH(QString, decimalMark);
        QTemporaryDir dir;
        PtySimulator sim;
        QVERIFY(sim.start());
        const QString exe = dir.filePath(QStringLiteral("voltdeck"));
        QVERIFY(QFile::copy(QStringLiteral(VOLTDECK_EXE), exe));
        QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner);
        const QString folder = dir.filePath(QStringLiteral("logs"));
        {
            QFile ini(dir.filePath(QStringLiteral("syscfg.ini")));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[SystemPara]\nCommPort=" + sim.devicePath().toUtf8()
                      + "\nAutoDetectLanguage=0\nManualLanguage=1\n[Logging]\nEnabled=1\nFolder=" + folder.toUtf8() + "\n");
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("LC_ALL"), locale);
        env.insert(QStringLiteral("LANG"), locale);

        // Killed twice: the second run appends to what the first left.
        int rowsBefore = 0;
        for (int run = 0; run < 2; ++run) {
            QProcess program;
            program.setProcessEnvironment(env);
            program.start(exe, {});
            QVERIFY(program.waitForStarted(5000));
            QTRY_VERIFY_WITH_TIMEOUT(logText(folder).count('\n') > rowsBefore + 30, 20000);
            // Somewhere inside a hand-over period, not on its edge.
            QTest::qWait(37 + 53 * run);
            ::kill(pid_t(program.processId()), SIGKILL);
            QVERIFY(program.waitForFinished(5000));
            rowsBefore = int(logText(folder).count('\n'));
        }

        const QByteArray text = logText(folder);
        QVERIFY(text.endsWith('\n'));
        QList<QByteArray> lines = text.split('\n');
        lines.removeLast();
        QCOMPARE(lines.first(), QStringLiteral("time%1quantity%1value").arg(separator).toLatin1());
        const QRegularExpression row(QStringLiteral("^(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d)%1(V|I|DVM)%1-?\\d+%2\\d{4}$")
                                         .arg(QRegularExpression::escape(separator), decimalMark));
        QString previous;
        for (int i = 1; i < lines.size(); ++i) {
            const auto m = row.match(QString::fromLatin1(lines[i]));
            QVERIFY2(m.hasMatch(), lines[i].constData());
            QVERIFY2(m.captured(1) >= previous, lines[i].constData());  // one clock, in order
            previous = m.captured(1);
        }
        QVERIFY(lines.size() > 60);
    }
};

QTEST_GUILESS_MAIN(TestLoggingKill)
#include "tst_LoggingKill.moc"
