#pragma once

#include "TestParaStru.h"
#include "TestScheme.h"

#include <QCoreApplication>
#include <QString>

namespace vd {

// Auto-test schemes as they run: the steps and database name a TestPara section (the page's,
// or a ".Gng" file's) stands for.
class TestSchemeFile
{
    Q_DECLARE_TR_FUNCTIONS(vd::TestSchemeFile)

public:
    // The grid's steps and the database name (trimmed, empty: "GoNG").
    static TestScheme fromTestPara(const TestParaStru& para);

    // Reads a ".Gng" file as the scheme it runs. Refused, *scheme left alone and *error saying
    // why: a missing or unreadable file, one that is no scheme, and one with no step to run
    // (no steps, or only steps with every cell empty).
    static bool read(const QString& path, TestScheme* scheme, QString* error);

    // A step with nothing typed into it: no set value, item, limit or delay.
    static bool isBlank(const TestStep& step);
    static QString noStepsText(const QString& path);
};

} // namespace vd
