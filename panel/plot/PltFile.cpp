#include "PltFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <charconv>
#include <cmath>
#include <cstring>

namespace vd {
namespace {
constexpr qint64 ProgressStep = 1 << 16;

bool parseDouble(const char* first, const char* last, double* out)
{
    if (first == last)
        return false;
    const auto r = std::from_chars(first, last, *out);
    return r.ec == std::errc() && r.ptr == last && std::isfinite(*out);
}

bool parseInteger(const char* first, const char* last, qint64* out)
{
    if (first == last)
        return false;
    long long v = 0;
    const auto r = std::from_chars(first, last, v);
    *out = v;
    return r.ec == std::errc() && r.ptr == last;
}

char* writeDouble(char* p, char* end, double v)
{
    return std::to_chars(p, end, v).ptr;
}
} // namespace

bool PltFile::save(const QString& path, const Snapshots& data, QString* error, Progress* progress)
{
    const QString name = QDir::toNativeSeparators(path);
    qint64 total = 0;
    for (const auto& s : data)
        total += s.count;
    if (progress)
        progress->total = total;

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = tr("Cannot save the plot file \"%1\": %2").arg(name, file.errorString());
        return false;
    }
    QByteArray buffer;
    buffer.reserve(1 << 20);
    buffer.append(magic()).append('\t').append(QByteArray::number(Version)).append('\n');
    char line[96];
    qint64 written = 0;
    for (int c = 0; c < ChannelCount; ++c) {
        const ReadingSeries::Snapshot& s = data[size_t(c)];
        for (qint64 i = 0; i < s.count; ++i) {
            // Points dropped while the history file could not be written are
            // gone; the rest is still worth keeping.
            if ((i & (ReadingSeries::ChunkSize - 1)) == 0 && s.isLost(i >> ReadingSeries::ChunkBits)) {
                i += ReadingSeries::ChunkSize - 1;
                continue;
            }
            char* p = line;
            char* const end = line + sizeof(line);
            *p++ = char('0' + c);
            *p++ = '\t';
            p = writeDouble(p, end, s.time(i));
            *p++ = '\t';
            p = writeDouble(p, end, s.value(i));
            *p++ = '\n';
            buffer.append(line, int(p - line));
            if (buffer.size() >= (1 << 20) - 128) {
                file.write(buffer);  // a failed write makes commit() fail
                buffer.clear();
            }
            if (++written % ProgressStep == 0 && progress) {
                progress->done = written;
                if (progress->cancel) {
                    file.cancelWriting();
                    *error = tr("Saving the plot file \"%1\" was cancelled.").arg(name);
                    return false;
                }
            }
        }
    }
    for (const auto& s : data) {
        if (s.failed()) {
            file.cancelWriting();
            *error = tr("Cannot save the plot file \"%1\": the plot history could not be read back.").arg(name);
            return false;
        }
    }
    buffer.append("END\t").append(QByteArray::number(written)).append('\n');
    file.write(buffer);
    if (!file.commit()) {
        *error = tr("Cannot save the plot file \"%1\": %2").arg(name, file.errorString());
        return false;
    }
    if (progress)
        progress->done = written;
    return true;
}

bool PltFile::load(const QString& path, Channels* out, QString* error, Progress* progress)
{
    const QString name = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = tr("Cannot open the plot file \"%1\": %2").arg(name, file.errorString());
        return false;
    }
    const qint64 size = file.size();
    if (size == 0)
        return parse("", 0, name, out, error, progress);
    if (const uchar* mapped = file.map(0, size))
        return parse(reinterpret_cast<const char*>(mapped), size, name, out, error, progress);
    const QByteArray all = file.readAll();
    if (all.size() != size) {
        *error = tr("Cannot read the plot file \"%1\": %2").arg(name, file.errorString());
        return false;
    }
    return parse(all.constData(), all.size(), name, out, error, progress);
}

bool PltFile::parse(const char* data, qint64 size, const QString& name, Channels* out, QString* error,
                    Progress* progress)
{
    if (progress)
        progress->total = size;
    if (size == 0) {
        *error = tr("The file \"%1\" is empty; it is not a plot file.").arg(name);
        return false;
    }
    const char* p = data;
    const char* const end = data + size;
    qint64 lineNumber = 0;
    auto badLine = [&](const QString& reason) {
        *error = tr("Line %1 of the plot file \"%2\" is not valid: %3").arg(lineNumber).arg(name, reason);
        return false;
    };

    // Splits off the next line without its "\n" / "\r\n".
    auto nextLine = [&](const char** first, const char** last) {
        if (p >= end)
            return false;
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        *first = p;
        *last = nl ? nl : end;
        p = nl ? nl + 1 : end;
        if (*last > *first && (*last)[-1] == '\r')
            --*last;
        ++lineNumber;
        return true;
    };

    const char* first = nullptr;
    const char* last = nullptr;
    nextLine(&first, &last);
    const QByteArray m = magic();
    if (last - first < m.size() + 1 || std::memcmp(first, m.constData(), size_t(m.size())) != 0
        || first[m.size()] != '\t') {
        *error = tr("The file \"%1\" is not a plot file (line 1).").arg(name);
        return false;
    }
    qint64 version = 0;
    if (!parseInteger(first + m.size() + 1, last, &version) || version != Version) {
        *error = tr("The plot file \"%1\" has a version this program cannot read (line 1).").arg(name);
        return false;
    }

    Channels loaded;
    qint64 points = 0;
    bool ended = false;
    while (nextLine(&first, &last)) {
        if (progress && lineNumber % ProgressStep == 0) {
            progress->done = qint64(p - data);
            if (progress->cancel) {
                *error = tr("Loading the plot file \"%1\" was cancelled.").arg(name);
                return false;
            }
        }
        if (first == last)
            continue;
        if (ended)
            return badLine(tr("nothing may follow the end line"));
        // At most three fields: stop looking after the third tab, however long the line.
        const char* tab1 = static_cast<const char*>(std::memchr(first, '\t', size_t(last - first)));
        if (tab1 && tab1 - first == 3 && std::memcmp(first, "END", 3) == 0) {
            qint64 count = -1;
            if (!parseInteger(tab1 + 1, last, &count))
                return badLine(tr("the end line has no valid point count"));
            if (count != points)
                return badLine(tr("the file should hold %1 points but holds %2").arg(count).arg(points));
            ended = true;
            continue;
        }
        const char* tab2 = tab1 ? static_cast<const char*>(std::memchr(tab1 + 1, '\t', size_t(last - tab1 - 1)))
                                : nullptr;
        if (!tab2)
            return badLine(tr("expected channel, time and value separated by tabs"));
        if (std::memchr(tab2 + 1, '\t', size_t(last - tab2 - 1)))
            return badLine(tr("more than three columns"));
        qint64 channel = -1;
        if (!parseInteger(first, tab1, &channel) || channel < 0 || channel >= ChannelCount)
            return badLine(tr("the channel must be 0, 1 or 2"));
        double t = 0.0;
        double v = 0.0;
        if (!parseDouble(tab1 + 1, tab2, &t))
            return badLine(tr("the time is not a number"));
        if (!parseDouble(tab2 + 1, last, &v))
            return badLine(tr("the value is not a number"));
        ReadingSeries& series = loaded[size_t(channel)];
        if (!series.isEmpty() && t < series.lastTime())
            return badLine(tr("the time goes back"));
        series.append(t, v);
        ++points;
    }
    if (!ended) {
        *error = tr("The plot file \"%1\" is incomplete: it ends after line %2 without its end line.")
                     .arg(name)
                     .arg(lineNumber);
        return false;
    }
    if (progress)
        progress->done = size;
    *out = std::move(loaded);
    return true;
}

} // namespace vd
