// Plot files as found on disk: any bytes at all go to the parser, which must
// either fill the channels or say why it refused, and never both.
#include "PltFile.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vd::PltFile::Channels channels;
    QString error;
    const bool ok = vd::PltFile::parse(reinterpret_cast<const char*>(data), qint64(size),
                                       QStringLiteral("fuzz.plt"), &channels, &error);
    if (ok != error.isEmpty())
        __builtin_trap();
    return 0;
}
