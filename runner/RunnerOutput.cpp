#include "RunnerOutput.h"

#include "AutoTestMessages.h"
#include "RunnerOptions.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace vd {

namespace {
// One JSON value as text: the document writer only writes arrays and objects.
QString jsonText(const QJsonValue& value)
{
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString profileName(int timingProfile)
{
    return timingProfile == 1 ? QStringLiteral("fast") : QStringLiteral("standard");
}
} // namespace

RunnerOutput::RunnerOutput(bool json, std::FILE* out, std::FILE* err)
    : m_json(json)
    , m_out(out)
    , m_err(err)
{
}

void RunnerOutput::line(const QString& text)
{
    // Flushed line by line: whoever reads the pipe sees each step as it is judged.
    std::fputs(text.toUtf8().constData(), m_out);
    std::fputc('\n', m_out);
    std::fflush(m_out);
}

void RunnerOutput::json(const JsonFields& fields)
{
    QStringList members;
    for (const auto& [key, value] : fields)
        members.append(jsonText(key) + QLatin1Char(':') + jsonText(value));
    line(QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}'));
}

void RunnerOutput::message(const QString& text)
{
    const QString out = RunnerCommandLine::programName() + QStringLiteral(": ") + text + QLatin1Char('\n');
    std::fputs(out.toUtf8().constData(), m_err);
    std::fflush(m_err);
}

void RunnerOutput::step(int run, int runs, const TestStep& s, const AutoTestRun::StepResult& r)
{
    if (m_json) {
        JsonFields o{
            {QStringLiteral("step"), r.row + 1},
            {QStringLiteral("set_voltage"), s.voltage()},
            {QStringLiteral("set_current"), s.current()},
            {QStringLiteral("item"), s.recordedItem()},
            {QStringLiteral("reading"), r.hasReading ? QJsonValue(r.reading) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("max"), s.maxValue()},
            {QStringLiteral("min"), s.minValue()},
            {QStringLiteral("pass"), r.passed},
        };
        if (runs > 1)
            o.append({QStringLiteral("run"), run});
        json(o);
        return;
    }
    const QString reading = r.hasReading ? TestStep::numberText(r.reading, 4) : tr("no reading");
    QString text = tr("Step %1: set %2 V, %3 A; %4 = %5, limits %6 and %7: %8")
                       .arg(r.row + 1)
                       .arg(TestStep::numberText(s.voltage(), 3), TestStep::numberText(s.current(), 3),
                            s.recordedItem(), reading, TestStep::numberText(s.maxValue(), 3),
                            TestStep::numberText(s.minValue(), 3), r.verdict());
    if (runs > 1)
        text = tr("Run %1 of %2, ").arg(run).arg(runs) + text;
    line(text);
}

void RunnerOutput::summary(const RunSummary& s)
{
    if (m_json) {
        JsonFields o{
            {QStringLiteral("summary"), true},
            {QStringLiteral("steps"), s.passed + s.failed},
            {QStringLiteral("passed"), s.passed},
            {QStringLiteral("failed"), s.failed},
            {QStringLiteral("result"), s.result},
            {QStringLiteral("records"), s.recordFile.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(s.recordFile)},
            {QStringLiteral("instrument"), s.instrument},
        };
        if (s.server && !s.recordFile.isEmpty()) {
            o.append({QStringLiteral("uploaded"), s.uploaded});
            if (!s.uploaded)
                o.append({QStringLiteral("spool"), s.spool});
        }
        if (s.outputOff)
            o.append({QStringLiteral("output"), QStringLiteral("off")});
        if (s.runs > 1)
            o.append({QStringLiteral("run"), s.run});
        json(o);
        return;
    }
    QString text = tr("%1 steps: %2 passed, %3 failed.").arg(s.passed + s.failed).arg(s.passed).arg(s.failed);
    const bool judged = s.result == QLatin1String("pass") || s.result == QLatin1String("fail");
    text += QLatin1Char(' ')
        + (judged ? AutoTestMessages::verdict(s.result == QLatin1String("pass")) : tr("Stopped before the end."));
    if (s.recordPath.isEmpty())
        text += QLatin1Char(' ') + tr("Nothing was recorded.");
    else if (!s.server)
        text += QLatin1Char(' ') + tr("Recorded in %1.").arg(s.recordPath);
    else if (s.uploaded)
        text += QLatin1Char(' ') + tr("Delivered to the record server as %1.").arg(s.recordPath);
    else
        text += QLatin1Char(' ') + tr("Waiting for the record server in the spool %1.").arg(s.spool);
    if (s.outputOff)
        text += QLatin1Char(' ') + tr("The output was off during the run.");
    if (s.runs > 1)
        text = tr("Run %1 of %2, ").arg(s.run).arg(s.runs) + text;
    line(text);
}

void RunnerOutput::identity(const Identity& i)
{
    if (m_json) {
        json({
            {QStringLiteral("port"), i.port},
            {QStringLiteral("identification"), i.identification},
            {QStringLiteral("model"), i.model},
            {QStringLiteral("timing_profile"), profileName(i.timingProfile)},
            {QStringLiteral("cv_max"), i.cvMax},
            {QStringLiteral("cc_max"), i.ccMax},
        });
        return;
    }
    line(tr("Port: %1").arg(i.port));
    line(tr("Identification: %1").arg(i.identification));
    line(tr("Model: %1").arg(i.model));
    line(tr("Timing profile: %1").arg(i.timingProfile == 1 ? tr("fast") : tr("standard")));
    line(tr("Voltage maximum: %1 V").arg(TestStep::numberText(i.cvMax, 3)));
    line(tr("Current maximum: %1 A").arg(TestStep::numberText(i.ccMax, 3)));
}

void RunnerOutput::sweepStep(int index, int count, double volts)
{
    if (m_json) {
        json({
            {QStringLiteral("sweep_step"), index},
            {QStringLiteral("steps"), count},
            {QStringLiteral("voltage"), volts},
        });
        return;
    }
    line(tr("Sweep step %1 of %2: %3 V").arg(index).arg(count).arg(TestStep::numberText(volts, 4)));
}

void RunnerOutput::sweepEnd(int sent, int count, const QString& result)
{
    if (m_json) {
        json({
            {QStringLiteral("summary"), true},
            {QStringLiteral("sweep"), true},
            {QStringLiteral("steps"), count},
            {QStringLiteral("sent"), sent},
            {QStringLiteral("result"), result},
        });
        return;
    }
    line(sent == count ? tr("Sweep finished: %1 set-points sent.").arg(sent)
                       : tr("Sweep stopped after %1 of %2 set-points.").arg(sent).arg(count));
}

} // namespace vd

namespace vd {

void RunnerOutput::serverSetUp(const QString& server, int version, const QString& text)
{
    if (m_json) {
        json({
            {QStringLiteral("server_setup"), true},
            {QStringLiteral("server"), server},
            {QStringLiteral("schema_version"), version},
        });
        return;
    }
    line(text);
}

} // namespace vd
