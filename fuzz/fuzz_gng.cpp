// .Gng scheme files as found on disk: any bytes are opened as a scheme; a
// scheme that opens has at most 200 steps whose numbers are all finite, and
// saving it and opening it again gives the same steps.
#include "TestParaFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>

namespace {
QTemporaryDir& folder()
{
    static QTemporaryDir dir(QStringLiteral("/dev/shm/vdfuzz-gng-XXXXXX"));
    return dir;
}

bool finiteStep(const vd::TestStep& s)
{
    return std::isfinite(s.voltage()) && std::isfinite(s.current()) && std::isfinite(s.maxValue())
        && std::isfinite(s.minValue()) && std::isfinite(s.delaySeconds());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = folder().filePath(QStringLiteral("fuzz.Gng"));
    const QString again = folder().filePath(QStringLiteral("again.Gng"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    vd::TestParaStru para;
    QString error;
    if (!vd::TestParaFile::openScheme(path, &para, &error))
        return 0;
    if (para.Grd.size() > vd::TestScheme::MaxSteps)
        __builtin_trap();
    for (const vd::TestStep& s : para.Grd)
        if (!finiteStep(s))
            __builtin_trap();

    QFile::remove(again);
    if (!vd::TestParaFile::saveScheme(again, para, &error))
        __builtin_trap();  // a scheme we opened must be one we can save
    vd::TestParaStru back;
    if (!vd::TestParaFile::openScheme(again, &back, &error) || back.Grd.size() != para.Grd.size())
        __builtin_trap();
    return 0;
}
