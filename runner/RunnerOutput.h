#pragma once

#include "AutoTestRun.h"
#include "TestScheme.h"

#include <QCoreApplication>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <cstdio>

namespace vd {

// Everything the runner prints: results on standard output, one line each (plain text in the
// settings' language, or one JSON object per line), messages on standard error.
class RunnerOutput
{
    Q_DECLARE_TR_FUNCTIONS(vd::RunnerOutput)

public:
    struct RunSummary
    {
        int run = 1;
        int runs = 1;
        int passed = 0;
        int failed = 0;
        QString result;        // "pass", "fail", "interrupted", "link_lost"
        QString recordFile;    // relative to the data folder ("DB/x.mdb"); empty: not recorded
        QString recordPath;    // the same, in full
        QString instrument;
        // On a record server: whether the run reached it; else it waits in `spool`.
        bool server = false;
        bool uploaded = false;
        QString spool;
        bool outputOff = false;  // the instrument's output was off during the run
    };
    struct Identity
    {
        QString port;
        QString identification;
        QString model;
        int timingProfile = 0;
        double cvMax = 0.0;
        double ccMax = 0.0;
    };

    explicit RunnerOutput(bool json, std::FILE* out = stdout, std::FILE* err = stderr);

    void step(int run, int runs, const TestStep& step, const AutoTestRun::StepResult& result);
    void summary(const RunSummary& summary);
    void identity(const Identity& identity);
    void sweepStep(int index, int count, double volts);
    void sweepEnd(int sent, int count, const QString& result);
    void serverSetUp(const QString& server, int version, const QString& text);
    // One message on standard error, headed by the program's name.
    void message(const QString& text);

private:
    void line(const QString& text);
    // Keys in the order given, so the lines read as documented.
    using JsonFields = QList<QPair<QString, QJsonValue>>;
    void json(const JsonFields& fields);

    bool m_json;
    std::FILE* m_out;
    std::FILE* m_err;
};

} // namespace vd
