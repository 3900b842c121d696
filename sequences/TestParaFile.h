#pragma once

#include "IniFile.h"
#include "TestParaStru.h"

#include <QCoreApplication>
#include <QList>
#include <QPair>
#include <QString>

namespace vd {

// Section TestPara, in the settings file and alone in ".Gng" scheme files. Keys are written in
// their fixed order, grid keys "Grd1_n" .. "Grd8_n" for every step (empty cells too), and a
// file's other keys stay as they are, so the stale rows of a longer scheme survive a save.
// Numbers are written with the system's decimal separator and read with either.
class TestParaFile
{
    Q_DECLARE_TR_FUNCTIONS(vd::TestParaFile)

public:
    // The section's keys and values in write order.
    static QList<QPair<QString, QString>> keyValues(const TestParaStru& para);
    static QList<IniFile::Update> updates(const TestParaStru& para);

    // Missing keys read as their defaults; a missing section reads as all defaults.
    static TestParaStru read(const IniFile& ini);

    // The name a scheme is saved under: a name without any extension gets ".Gng".
    static QString schemeFileName(const QString& chosen);
    // Writes the section into the file (created, or updated keeping its other keys) in one
    // atomic rewrite. On failure *error says why and the file is as it was.
    static bool saveScheme(const QString& path, const TestParaStru& para, QString* error);
    // Reads a scheme file; a file without section TestPara (a foreign or damaged file) is
    // refused and *para left alone.
    static bool openScheme(const QString& path, TestParaStru* para, QString* error);

    static QString notSchemeText(const QString& path);
};

} // namespace vd
