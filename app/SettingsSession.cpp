#include "SettingsSession.h"

#include "SettingsStore.h"

namespace vd {

SettingsSession::SettingsSession(SettingsStore* settings, Steps steps)
    : m_settings(settings)
    , m_steps(std::move(steps))
{
}

void SettingsSession::readAll()
{
    m_steps.readSystem();
    m_steps.applyMaxima();
    m_steps.readHotKeys();
    m_steps.readSweep();
    m_steps.readProgramPara();
    m_steps.readTestPara();
    if (m_steps.readRecordServer)
        m_steps.readRecordServer();
    if (m_steps.readLogging)
        m_steps.readLogging();
}

void SettingsSession::start()
{
    readAll();
}

bool SettingsSession::openSnapshot(const QString& path, QString* error)
{
    if (!m_settings->openSnapshot(path, error))
        return false;
    readAll();
    return true;
}

bool SettingsSession::writeEditors(QString* error)
{
    if (m_settings->writeEditorState(m_steps.editorSections()))
        return true;
    if (error)
        *error = m_settings->lastError();
    return false;
}

bool SettingsSession::saveSnapshot(const QString& path, QString* error)
{
    return writeEditors(error) && m_settings->saveSnapshot(SettingsStore::snapshotFileName(path), error);
}

bool SettingsSession::close()
{
    try {
        return writeEditors(nullptr);
    } catch (...) {
        return false;
    }
}

} // namespace vd
