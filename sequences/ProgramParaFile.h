#pragma once
#include "IniFile.h"
#include "ProgramParaStru.h"

#include <QList>

namespace vd {

// Section `ProgramPara` of the settings file: scalar keys, then GrdFileNumStr<n>, GrdV<n>,
// GrdC<n>, GrdW<n> for every row n = 1..200. Keys the program no longer writes stay.
class ProgramParaFile
{
public:
    // Missing keys give their defaults. Grid numbers written under another decimal separator
    // come back with the system's, so "12,500" stored under a comma locale reads as 12.5
    // under a point locale.
    static ProgramParaStru read(const IniFile& ini);
    // Every key in write order, for one atomic write of the file.
    static QList<IniFile::Update> updates(const ProgramParaStru& para);
};

} // namespace vd
