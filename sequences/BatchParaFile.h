#pragma once

#include "BatchParaStru.h"
#include "IniFile.h"

#include <QList>
#include <QPair>
#include <QString>

namespace vd {

// The batch keys as sections TestPara and ProgramPara store them: CheckSetV, SetVFrom, SetVTo,
// CheckSetC, SetCFrom, SetCTo, CheckDelay, DelayTime, in that order, one run in both sections.
class BatchParaFile
{
public:
    static QList<QPair<QString, QString>> keyValues(const BatchParaStru& batch);
    // Missing keys read as the defaults of BatchParaStru.
    static void read(const IniFile& ini, const QString& section, BatchParaStru* batch);

    // A check box as both sections store it: "1" or "0"; a missing key reads as checked.
    static QString flagText(bool on);
    static bool readFlag(const IniFile& ini, const QString& section, const QString& key);
};

} // namespace vd
