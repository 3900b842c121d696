// Set Area Mode and the partition check of Download File on the wire: what is asked, what is
// sent, and how every answer of the instrument (or none) ends the exchange.
#include "ListRig.h"

#include <QSignalSpy>
#include <QTest>

using namespace vd;

Q_DECLARE_METATYPE(vd::ListExchangeResult)
Q_DECLARE_METATYPE(vd::ListQuestion)

namespace {
// How the simulated instrument behaves for a row.
enum class Instrument {
    Normal,         // partitions at once and answers the truth
    AnswersTwo,     // keeps answering 2 files after a partition command
    AnswersThree,   // answers 3 (not a partition) to every query
    Silent,         // answers nothing
    SlowAnswers,    // answers 520 ms after each question: past the link's usual time-out
    SlowRepartition,  // takes 560 ms to repartition, answering the old partition meanwhile
};

// Consecutive repeats of the partition query collapse: an instrument that answers an old
// partition gets its remaining repartition time and a second query.
QList<QByteArray> collapsed(const QList<QByteArray>& lines)
{
    QList<QByteArray> out;
    for (const QByteArray& l : lines)
        if (out.isEmpty() || out.last() != l || l != "LIST:AREA?")
            out.append(l);
    return out;
}

// The instrument answers `files` to every partition query, whatever it was commanded.
void answerOnEveryQuery(ListRig& rig, int files)
{
    QObject::connect(&rig.sim(), &PtySimulator::lineReceived, &rig.sim(), [&rig, files](const QByteArray& line) {
        if (line == "LIST:AREA?")
            rig.sim().withInstrument([files](SimInstrument& i) { i.setListAreaReply(files); });
    });
}

void applyInstrument(ListRig& rig, Instrument kind)
{
    switch (kind) {
    case Instrument::Normal:
        break;
    case Instrument::AnswersTwo:
        answerOnEveryQuery(rig, 2);
        break;
    case Instrument::AnswersThree:
        answerOnEveryQuery(rig, 3);
        break;
    case Instrument::Silent:
        rig.sim().setFault(SimFault::Silent, true);
        break;
    case Instrument::SlowAnswers:
        rig.sim().setReplyDelayMs(520);
        break;
    case Instrument::SlowRepartition:
        rig.sim().withInstrument([](SimInstrument& i) { i.setRepartitionMs(560); });
        break;
    }
}

// Sent lines with no measurement query between the first and the last index given.
bool noPollBetween(const ListRig& rig, const QByteArray& fromPrefix, const QByteArray& toPrefix)
{
    int from = -1;
    int to = -1;
    for (int i = 0; i < rig.link.written.size(); ++i) {
        const QByteArray& b = rig.link.written[i].bytes;
        if (from < 0 && b.startsWith(fromPrefix))
            from = i;
        if (b.startsWith(toPrefix))
            to = i;
    }
    if (from < 0 || to < from)
        return false;
    for (int i = from; i <= to; ++i)
        if (rig.link.written[i].bytes.startsWith("MEAS:"))
            return false;
    return true;
}
} // namespace

class TestListAreaExchange : public QObject
{
    Q_OBJECT

private slots:
    void setAreaMode_data();
    void setAreaMode();
    void setAreaModeRefusedWhileNotConnected();
    void latePollReplyIsNeverTakenForThePartition();
    void downloadPartitionCheck_data();
    void downloadPartitionCheck();
};

void TestListAreaExchange::setAreaMode_data()
{
    QTest::addColumn<bool>("standard");
    QTest::addColumn<int>("instrument");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<ListExchangeResult>("result");
    QTest::addColumn<QList<QByteArray>>("lines");
    const QList<QByteArray> both{"LIST:AREA 4", "LIST:AREA?"};
    QTest::newRow("confirmed: partitioned and verified") << false << int(Instrument::Normal) << true
                                                         << ListExchangeResult::Done << both;
    QTest::newRow("answered No: nothing is sent") << false << int(Instrument::Normal) << false
                                                  << ListExchangeResult::Declined << QList<QByteArray>{};
    QTest::newRow("instrument keeps another partition: Setting error!")
        << false << int(Instrument::AnswersTwo) << true << ListExchangeResult::PartitionFailed << both;
    QTest::newRow("answer that is not a partition: communication error")
        << false << int(Instrument::AnswersThree) << true << ListExchangeResult::LinkFailure << both;
    QTest::newRow("no answer: communication error") << false << int(Instrument::Silent) << true
                                                    << ListExchangeResult::LinkFailure << both;
    // Past the link's 400 ms reply time-out but within the instrument's repartition time.
    QTest::newRow("slow answer, fast profile: still the partition")
        << false << int(Instrument::SlowAnswers) << true << ListExchangeResult::Done << both;
    QTest::newRow("slow answer, standard profile: still the partition")
        << true << int(Instrument::SlowAnswers) << true << ListExchangeResult::Done << both;
    // Asked at 500 ms it still reports the old partition: asked again when its time is up.
    QTest::newRow("still erasing at 500 ms: asked again within the repartition time")
        << false << int(Instrument::SlowRepartition) << true << ListExchangeResult::Done << both;
}

void TestListAreaExchange::setAreaMode()
{
    QFETCH(bool, standard);
    QFETCH(int, instrument);
    QFETCH(bool, answer);
    QFETCH(ListExchangeResult, result);
    QFETCH(QList<QByteArray>, lines);
    ListRig rig(standard);
    QVERIFY(connectAndPoll(rig.link));
    applyInstrument(rig, Instrument(instrument));
    rig.answers = {answer};
    QSignalSpy busy(&rig.exchange, &ListAreaExchange::busyChanged);

    QCOMPARE(rig.exchange.setAreaMode(4), result);
    QCOMPARE(rig.asked, QList<ListQuestion>{ListQuestion::ConfirmPartition});
    QCOMPARE(collapsed(rig.listLines()), lines);
    QCOMPARE(busy.count(), 2);
    QVERIFY(!rig.exchange.busy());
    QVERIFY(rig.link.poller.PollingEnabled());
    if (lines.isEmpty())
        return;
    // The instrument gets its 500 ms to repartition before the question, and no reading is
    // asked for in between.
    const QList<LinkRig::Event> command = sentLines(rig.link, "LIST:AREA 4");
    const QList<LinkRig::Event> query = sentLines(rig.link, "LIST:AREA?");
    QVERIFY((query.first().usecs - command.first().usecs) / 1000 >= ListAreaExchange::PartitionSettleMs - 1);
    QVERIFY(noPollBetween(rig, "LIST:AREA 4", "LIST:AREA?"));
    if (result == ListExchangeResult::Done)
        QCOMPARE(rig.memory().area(), 4);
}

void TestListAreaExchange::setAreaModeRefusedWhileNotConnected()
{
    ListRig rig;
    QVERIFY(rig.link.start() && rig.link.open());  // port open, instrument never identified
    rig.answers = {true};
    QCOMPARE(rig.exchange.setAreaMode(2), ListExchangeResult::NotConnected);
    QVERIFY(rig.asked.isEmpty());
    QTest::qWait(50);
    QVERIFY(rig.sim().receivedLineTexts().isEmpty());
}

void TestListAreaExchange::latePollReplyIsNeverTakenForThePartition()
{
    // Every answer comes 450 ms late, after the link has given up on it: a reading of 2 V still
    // on its way when the partition is asked must not be taken for "2 files".
    ListRig rig;
    QVERIFY(connectAndPoll(rig.link));
    QVERIFY(rig.partitionInstrument(4));
    rig.sim().withInstrument([](SimInstrument& i) {
        i.handleLine("VOLT 2;CURR 1");
        i.handleLine("OUTP 1");
        i.setLoadOhms(1000.0);
    });
    rig.sim().setReplyDelayMs(450);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.link.engine.readyForQuery(), 2000);  // a poll is out
    rig.answers = {true};
    QCOMPARE(rig.exchange.setAreaMode(4), ListExchangeResult::Done);
    QCOMPARE(rig.link.state.ListArea, 4);
}

void TestListAreaExchange::downloadPartitionCheck_data()
{
    QTest::addColumn<int>("instrumentArea");  // 0: never partitioned
    QTest::addColumn<int>("instrument");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QList<ListQuestion>>("questions");
    QTest::addColumn<ListExchangeResult>("result");
    QTest::addColumn<QList<QByteArray>>("exchange");  // lines before the file selection
    using Q = ListQuestion;
    const QList<QByteArray> query{"LIST:AREA?"};
    const QList<QByteArray> repartition{"LIST:AREA?", "LIST:AREA 4", "LIST:AREA?"};
    QTest::newRow("partition matches: straight to the file")
        << 4 << int(Instrument::Normal) << QList<bool>{} << QList<Q>{} << ListExchangeResult::Done << query;
    QTest::newRow("partition differs, Yes: repartitioned, verified, then the file")
        << 2 << int(Instrument::Normal) << QList<bool>{true} << QList<Q>{Q::PartitionDiffers}
        << ListExchangeResult::Done << repartition;
    QTest::newRow("partition differs, No: nothing more is sent")
        << 2 << int(Instrument::Normal) << QList<bool>{false} << QList<Q>{Q::PartitionDiffers}
        << ListExchangeResult::Declined << query;
    QTest::newRow("no partition, Yes: partitioned, verified, then the file")
        << 0 << int(Instrument::Normal) << QList<bool>{true} << QList<Q>{Q::NoPartition}
        << ListExchangeResult::Done << repartition;
    QTest::newRow("no partition, No: nothing more is sent")
        << 0 << int(Instrument::Normal) << QList<bool>{false} << QList<Q>{Q::NoPartition}
        << ListExchangeResult::Declined << query;
    QTest::newRow("answer 3 counts as no partition")
        << 8 << int(Instrument::AnswersThree) << QList<bool>{false} << QList<Q>{Q::NoPartition}
        << ListExchangeResult::Declined << query;
    QTest::newRow("no answer: communication error, no list line")
        << 4 << int(Instrument::Silent) << QList<bool>{} << QList<Q>{} << ListExchangeResult::LinkFailure << query;
    QTest::newRow("repartition not taken: Setting error!, no list line")
        << 2 << int(Instrument::AnswersTwo) << QList<bool>{true} << QList<Q>{Q::PartitionDiffers}
        << ListExchangeResult::PartitionFailed << repartition;
}

void TestListAreaExchange::downloadPartitionCheck()
{
    QFETCH(int, instrumentArea);
    QFETCH(int, instrument);
    QFETCH(QList<bool>, answers);
    QFETCH(QList<ListQuestion>, questions);
    QFETCH(ListExchangeResult, result);
    QFETCH(QList<QByteArray>, exchange);
    ListRig rig;
    QVERIFY(connectAndPoll(rig.link));
    if (instrumentArea > 0)
        QVERIFY(rig.partitionInstrument(instrumentArea));
    applyInstrument(rig, Instrument(instrument));
    rig.answers = answers;
    rig.grid.batchFill(101, 150, {true, 1.0, 2.0, true, 0.5, 0.5, true, 0.2});
    rig.download.setIntervalOverride(20);
    QSignalSpy stopped(&rig.download, &ListDownload::stopped);

    // "4 ×  50", file 3, loop, 2 steps.
    QCOMPARE(rig.download.start({2, 2, 2, 2}), result);
    QCOMPARE(rig.asked, questions);
    if (result != ListExchangeResult::Done) {
        QVERIFY(!rig.download.isActive());
        QVERIFY(!rig.exchange.busy());
        QVERIFY(rig.link.poller.PollingEnabled());
        QTest::qWait(100);
        QCOMPARE(collapsed(rig.listLines()), exchange);
        return;
    }
    QVERIFY(rig.download.isActive());
    QVERIFY(rig.exchange.busy());
    QVERIFY(stopped.wait(2000));
    QList<QByteArray> expected = exchange;
    expected << "LIST:RCL 3" << "LIST:MODE LOOP" << "LIST:COUN 2"
             << "LIST:VOLT 1,1.0000;CURR 1,0.5000;WIDT 1,200" << "LIST:VOLT 2,1.0200;CURR 2,0.5000;WIDT 2,200";
    QCOMPARE(collapsed(rig.listLines()), expected);
    // Polling is off from the first partition command (or the file selection) to the end.
    QVERIFY(noPollBetween(rig, exchange.size() > 1 ? QByteArray("LIST:AREA 4") : QByteArray("LIST:RCL"), "LIST:VOLT 2,"));
    QVERIFY(rig.link.poller.PollingEnabled());
    QCOMPARE(rig.memory().area(), 4);
}

QTEST_GUILESS_MAIN(TestListAreaExchange)
#include "tst_ListAreaExchange.moc"
