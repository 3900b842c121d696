#include "SimListMemory.h"

namespace vd {

bool SimListMemory::partition(int files)
{
    if (!isValidArea(files))
        return false;
    m_files = QVector<File>(files);
    for (File& f : m_files)
        f.steps = QVector<Step>(TotalSteps / files);
    m_selected = 1;
    return true;
}

void SimListMemory::clear()
{
    m_files.clear();
    m_selected = 0;
}

bool SimListMemory::select(int file)
{
    if (file < 1 || file > m_files.size())
        return false;
    m_selected = file;
    return true;
}

SimListMemory::File SimListMemory::file(int number) const
{
    if (number < 1 || number > m_files.size())
        return File();
    return m_files.at(number - 1);
}

SimListMemory::File* SimListMemory::selected()
{
    if (m_selected < 1 || m_selected > m_files.size())
        return nullptr;
    return &m_files[m_selected - 1];
}

} // namespace vd
