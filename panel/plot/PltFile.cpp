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

std::array<double, PltFile::ChannelCount> filled(double value)
{
    std::array<double, PltFile::ChannelCount> a;
    a.fill(value);
    return a;
}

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

void advance(PltFile::Progress* progress, qint64 done)
{
    if (!progress)
        return;
    progress->done = done;
    if (progress->moved)
        progress->moved();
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
                advance(progress, written);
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
    advance(progress, written);
    return true;
}

namespace {
// One line at a time, whatever block the line came in: the file is never held whole.
class LineReader
{
    Q_DECLARE_TR_FUNCTIONS(vd::PltFile)
public:
    LineReader(const QString& name, const PltFile::PointSink& sink, QString* error)
        : m_name(name)
        , m_sink(sink)
        , m_error(error)
    {
    }

    qint64 lineNumber() const { return m_lineNumber; }
    bool stopped() const { return m_stopped; }

    // A line without its "\n" (a "\r" before it is dropped here).
    bool line(const char* first, const char* last)
    {
        ++m_lineNumber;
        if (last > first && last[-1] == '\r')
            --last;
        if (m_lineNumber == 1)
            return header(first, last);
        if (first == last)
            return true;
        if (last - first > PltFile::LongestLine)
            return badLine(tr("the line is too long"));
        if (m_ended)
            return badLine(tr("nothing may follow the end line"));
        // At most three fields: stop looking after the third tab, however long the line.
        const char* tab1 = static_cast<const char*>(std::memchr(first, '\t', size_t(last - first)));
        if (tab1 && tab1 - first == 3 && std::memcmp(first, "END", 3) == 0) {
            qint64 count = -1;
            if (!parseInteger(tab1 + 1, last, &count))
                return badLine(tr("the end line has no valid point count"));
            if (count != m_points)
                return badLine(tr("the file should hold %1 points but holds %2").arg(count).arg(m_points));
            m_ended = true;
            return true;
        }
        const char* tab2 = tab1 ? static_cast<const char*>(std::memchr(tab1 + 1, '\t', size_t(last - tab1 - 1)))
                                : nullptr;
        if (!tab2)
            return badLine(tr("expected channel, time and value separated by tabs"));
        if (std::memchr(tab2 + 1, '\t', size_t(last - tab2 - 1)))
            return badLine(tr("more than three columns"));
        qint64 channel = -1;
        if (!parseInteger(first, tab1, &channel) || channel < 0 || channel >= PltFile::ChannelCount)
            return badLine(tr("the channel must be 0, 1 or 2"));
        double t = 0.0;
        double v = 0.0;
        if (!parseDouble(tab1 + 1, tab2, &t))
            return badLine(tr("the time is not a number"));
        if (!parseDouble(tab2 + 1, last, &v))
            return badLine(tr("the value is not a number"));
        double& lastTime = m_lastTime[size_t(channel)];
        if (t < lastTime)
            return badLine(tr("the time goes back"));
        lastTime = t;
        ++m_points;
        if (!m_sink(int(channel), t, v)) {
            m_stopped = true;
            return false;
        }
        return true;
    }

    // After the last line.
    bool finish()
    {
        if (m_lineNumber == 0) {
            *m_error = tr("The file \"%1\" is empty; it is not a plot file.").arg(m_name);
            return false;
        }
        if (!m_ended) {
            *m_error = tr("The plot file \"%1\" is incomplete: it ends after line %2 without its end line.")
                           .arg(m_name)
                           .arg(m_lineNumber);
            return false;
        }
        return true;
    }

    // The line after those read so far has no end within LongestLine bytes.
    bool lineTooLong()
    {
        if (m_lineNumber == 0)
            return header("", "");
        ++m_lineNumber;
        return badLine(tr("the line is too long"));
    }

private:
    bool header(const char* first, const char* last)
    {
        const QByteArray m = PltFile::magic();
        if (last - first < m.size() + 1 || std::memcmp(first, m.constData(), size_t(m.size())) != 0
            || first[m.size()] != '\t') {
            *m_error = tr("The file \"%1\" is not a plot file (line 1).").arg(m_name);
            return false;
        }
        qint64 version = 0;
        if (!parseInteger(first + m.size() + 1, last, &version) || version != PltFile::Version) {
            *m_error = tr("The plot file \"%1\" has a version this program cannot read (line 1).").arg(m_name);
            return false;
        }
        return true;
    }

    bool badLine(const QString& reason)
    {
        *m_error = tr("Line %1 of the plot file \"%2\" is not valid: %3").arg(m_lineNumber).arg(m_name, reason);
        return false;
    }

    QString m_name;
    const PltFile::PointSink& m_sink;
    QString* m_error;
    qint64 m_lineNumber = 0;
    qint64 m_points = 0;
    std::array<double, PltFile::ChannelCount> m_lastTime = filled(-HUGE_VAL);
    bool m_ended = false;
    bool m_stopped = false;
};

// Feeds the complete lines of [data, end) to the reader; *rest is where the
// last, unfinished line starts. False when the reader refused or stopped.
bool feedLines(LineReader& reader, const char* data, const char* end, const char** rest, qint64* linesSinceCheck)
{
    const char* p = data;
    while (p < end) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        if (!nl)
            break;
        if (!reader.line(p, nl))
            return false;
        p = nl + 1;
        ++*linesSinceCheck;
    }
    *rest = p;
    return true;
}

} // namespace

bool PltFile::read(const QString& path, const PointSink& sink, QString* error, Progress* progress)
{
    const QString name = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        *error = tr("Cannot open the plot file \"%1\": %2").arg(name, file.errorString());
        return false;
    }
    if (progress)
        progress->total = file.size();
    LineReader reader(name, sink, error);
    // A block at a time; an unfinished line moves to the front of the buffer.
    constexpr qint64 BlockBytes = 1 << 20;
    std::vector<char> buffer(size_t(BlockBytes + LongestLine + 2));
    qint64 carried = 0;
    qint64 consumed = 0;
    qint64 linesSinceCheck = 0;
    for (;;) {
        const qint64 n = file.read(buffer.data() + carried, BlockBytes);
        if (n < 0) {
            *error = tr("Cannot read the plot file \"%1\": %2").arg(name, file.errorString());
            return false;
        }
        if (n == 0)
            break;
        const char* rest = nullptr;
        const char* const end = buffer.data() + carried + n;
        if (!feedLines(reader, buffer.data(), end, &rest, &linesSinceCheck))
            return false;
        consumed += rest - buffer.data();
        carried = end - rest;
        // Longer than any line this program writes or accepts, with room for "\r".
        if (carried > LongestLine + 1)
            return reader.lineTooLong();
        std::memmove(buffer.data(), rest, size_t(carried));
        if (linesSinceCheck >= ProgressStep) {
            linesSinceCheck = 0;
            advance(progress, consumed);
            if (progress && progress->cancel) {
                *error = tr("Loading the plot file \"%1\" was cancelled.").arg(name);
                return false;
            }
        }
    }
    if (carried > 0 && !reader.line(buffer.data(), buffer.data() + carried))
        return false;
    if (!reader.finish())
        return false;
    advance(progress, consumed + carried);
    return true;
}

bool PltFile::load(const QString& path, Channels* out, QString* error, Progress* progress)
{
    Channels loaded;
    const PointSink sink = [&loaded](int channel, double t, double v) {
        loaded[size_t(channel)].append(t, v);
        return true;
    };
    const bool ok = read(path, sink, error, progress);
    if (ok)
        *out = std::move(loaded);
    return ok;
}

bool PltFile::parse(const char* data, qint64 size, const QString& name, Channels* out, QString* error,
                    Progress* progress)
{
    if (progress)
        progress->total = size;
    Channels loaded;
    const PointSink sink = [&loaded](int channel, double t, double v) {
        loaded[size_t(channel)].append(t, v);
        return true;
    };
    LineReader reader(name, sink, error);
    const char* const end = data + size;
    const char* p = data;
    qint64 lines = 0;
    while (p < end) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        const char* last = nl ? nl : end;
        if (!reader.line(p, last))
            return false;
        p = nl ? nl + 1 : end;
        if (progress && ++lines % ProgressStep == 0) {
            advance(progress, qint64(p - data));
            if (progress->cancel) {
                *error = tr("Loading the plot file \"%1\" was cancelled.").arg(name);
                return false;
            }
        }
    }
    if (!reader.finish())
        return false;
    advance(progress, size);
    *out = std::move(loaded);
    return true;
}

} // namespace vd
