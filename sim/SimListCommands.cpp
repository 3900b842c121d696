#include "SimListCommands.h"

#include <cmath>
#include <limits>

namespace vd {

SimListCommands::SimListCommands(double ratedVoltage, double ratedCurrent)
    : m_ratedVoltage(ratedVoltage), m_ratedCurrent(ratedCurrent)
{
    m_clock.start();
}

bool SimListCommands::repartitioning() const
{
    finishRepartition();
    return m_pendingArea != 0;
}

int SimListCommands::area() const
{
    finishRepartition();
    return m_list.area();
}

const SimListMemory& SimListCommands::memory() const
{
    finishRepartition();
    return m_list;
}

void SimListCommands::finishRepartition() const
{
    if (m_pendingArea != 0 && m_clock.elapsed() >= m_areaReadyMs) {
        m_list.partition(m_pendingArea);
        m_pendingArea = 0;
    }
}

QByteArray SimListCommands::query(const SimScpiCommand& cmd, SimNumberForm form, SimErrorQueue& errors,
                                  bool* answered)
{
    *answered = true;
    const QByteArray& h = cmd.header;
    if (h == "LIST:AREA")
        return QByteArray::number(m_areaReply >= 0 ? m_areaReply : m_list.area());
    if (h == "LIST:RCL")
        return QByteArray::number(m_list.selectedFile());

    const SimListMemory::File file = m_list.file(m_list.selectedFile());
    if (h == "LIST:MODE")
        return m_list.area() ? file.mode : QByteArrayLiteral("STEP");
    if (h == "LIST:COUN")
        return QByteArray::number(file.count);

    int step = 0;
    if (!SimScpiParser::integerParameter(cmd.params.value(0), &step) || step < 1 || step > file.steps.size()) {
        *answered = false;
        errors.push(-222, "Data out of range");
        return QByteArray();
    }
    const SimListMemory::Step& s = file.steps.at(step - 1);
    if (h == "LIST:VOLT")
        return formatSimNumber(s.voltage, SimQuantity::Voltage, form);
    if (h == "LIST:CURR")
        return formatSimNumber(s.current, SimQuantity::Current, form);
    return QByteArray::number(s.widthMs);
}

void SimListCommands::set(const SimScpiCommand& cmd, SimErrorQueue& errors)
{
    const QByteArray& h = cmd.header;
    const QByteArray& p = cmd.params.first();
    if (h == "LIST:AREA") {
        setArea(p, errors);
        return;
    }
    if (m_pendingArea != 0) {
        errors.push(-221, "Settings conflict"); // busy erasing the list memory
        return;
    }
    if (m_list.area() == 0) {
        errors.push(-221, "Settings conflict");
        return;
    }
    if (h == "LIST:RCL") {
        int number = 0;
        if (!SimScpiParser::integerParameter(p, &number) || !m_list.select(number))
            errors.push(-222, "Data out of range");
        return;
    }
    SimListMemory::File* file = m_list.selected();
    if (h == "LIST:MODE") {
        const QByteArray mode = p.toUpper();
        if (mode == "STEP" || mode == "CONT" || mode == "LOOP")
            file->mode = mode;
        else
            errors.push(-224, "Illegal parameter value");
        return;
    }
    if (h == "LIST:COUN") {
        int count = 0;
        if (SimScpiParser::integerParameter(p, &count) && count >= 1 && count <= m_list.stepsPerFile())
            file->count = count;
        else
            errors.push(-222, "Data out of range");
        return;
    }
    storeStepValue(cmd, errors);
}

void SimListCommands::setArea(const QByteArray& param, SimErrorQueue& errors)
{
    int files = 0;
    if (!SimScpiParser::integerParameter(param, &files) || !m_list.isValidArea(files)) {
        errors.push(-224, "Illegal parameter value");
        return;
    }
    m_areaReply = -1;
    if (m_repartitionMs == 0) {
        m_list.partition(files);
        return;
    }
    m_pendingArea = files;
    m_areaReadyMs = m_clock.elapsed() + m_repartitionMs;
}

void SimListCommands::storeStepValue(const SimScpiCommand& cmd, SimErrorQueue& errors)
{
    SimListMemory::File* file = m_list.selected();
    int step = 0;
    if (cmd.params.size() < 2) {
        errors.push(-109, "Missing parameter");
        return;
    }
    if (!SimScpiParser::integerParameter(cmd.params.at(0), &step) || step < 1 || step > file->steps.size()) {
        errors.push(-222, "Data out of range");
        return;
    }
    SimListMemory::Step& s = file->steps[step - 1];
    const QByteArray& h = cmd.header;
    bool ok = false;
    const double value = cmd.params.at(1).toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        errors.push(-224, "Illegal parameter value");
        return;
    }
    if (h == "LIST:WIDT") {
        if (value < 0.0 || value > double(std::numeric_limits<int>::max())) {
            errors.push(-222, "Data out of range");
            return;
        }
        s.widthMs = int(value);
        return;
    }
    const double limit = h == "LIST:VOLT" ? m_ratedVoltage : m_ratedCurrent;
    if (value < 0.0 || value > limit) {
        errors.push(-222, "Data out of range");
        return;
    }
    (h == "LIST:VOLT" ? s.voltage : s.current) = value;
}

} // namespace vd
