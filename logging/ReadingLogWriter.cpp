#include "ReadingLogWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vd {

namespace {
constexpr int MaxFilesPerDay = 100;
constexpr int MaxWriteBytes = 1 << 20;

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool isDiskFull(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

// Position just after the last line end in the file's first `size` bytes (0 when none).
off_t endOfLastWholeLine(int fd, off_t size)
{
    char block[4096];
    off_t end = size;
    while (end > 0) {
        const off_t start = end > off_t(sizeof block) ? end - off_t(sizeof block) : 0;
        const ssize_t n = ::pread(fd, block, size_t(end - start), start);
        if (n <= 0)
            return 0;
        for (ssize_t i = n - 1; i >= 0; --i)
            if (block[i] == '\n')
                return start + i + 1;
        end = start;
    }
    return 0;
}
} // namespace

ReadingLogWriter::ReadingLogWriter(QObject* parent)
    : QObject(parent)
{
}

ReadingLogWriter::~ReadingLogWriter()
{
    closeFile();
}

void ReadingLogWriter::configure(quint64 generation, const QString& folder, bool decimalComma)
{
    closeFile();
    m_generation = generation;
    m_folder = folder;
    m_format = ReadingLogFormat(decimalComma);
    m_failed = false;
    m_replaced = false;
}

void ReadingLogWriter::closeFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_day = QDate();
}

void ReadingLogWriter::tryAgain()
{
    m_failed = false;
}

void ReadingLogWriter::fail(Failure failure, const QString& path, int error)
{
    closeFile();
    m_failed = true;
    m_replaced = false;
    emit failed(m_generation, failure, path, errorText(error));
}

void ReadingLogWriter::write(const QVector<LoggedReading>& rows)
{
    const int written = m_failed ? 0 : writeRows(rows);
    const QVector<LoggedReading> unwritten =
        written == 0 ? rows : written == rows.size() ? QVector<LoggedReading>() : rows.mid(written);
    emit taken(m_generation, int(rows.size()), unwritten);
}

// The number of rows from the start that are in the file (or were not
// readings at all); the rest could not be written.
int ReadingLogWriter::writeRows(const QVector<LoggedReading>& rows)
{
    if (m_fd >= 0 && !heldFileIsAtPath()) {
        closeFile();
        m_replaced = true;
    }
    QByteArray bytes;
    int first = 0;  // the first row not in the file yet
    for (int i = 0; i < rows.size(); ++i) {
        const LoggedReading& r = rows.at(i);
        const QDate day = m_format.localDate(r.msecsSinceEpoch);
        // The rows of the old day go into the old day's file; a long backlog
        // goes in pieces, so a disk with a little room takes what fits.
        if (day != m_day || bytes.size() >= MaxWriteBytes) {
            if (!bytes.isEmpty() && !appendBytes(bytes))
                return first;
            bytes.clear();
            first = i;
            if (day != m_day && !openDay(day))
                return first;
        }
        m_format.appendRow(r, &bytes);
    }
    if (!bytes.isEmpty() && !appendBytes(bytes))
        return first;
    return int(rows.size());
}

bool ReadingLogWriter::heldFileIsAtPath() const
{
    struct stat held {};
    struct stat atPath {};
    if (::fstat(m_fd, &held) != 0 || ::stat(QFile::encodeName(m_path).constData(), &atPath) != 0)
        return false;
    return held.st_dev == atPath.st_dev && held.st_ino == atPath.st_ino;
}

bool ReadingLogWriter::openDay(const QDate& day)
{
    closeFile();
    if (!QDir().mkpath(m_folder)) {
        // mkpath gives no reason; the folder or one of its parents cannot be made.
        fail(Failure::FolderUnwritable, m_folder, QFileInfo::exists(m_folder) ? EACCES : ENOENT);
        return false;
    }
    const QString base = QDir(m_folder).filePath(ReadingLogFormat::fileName(day));
    for (int n = 1; n <= MaxFilesPerDay; ++n) {
        const QString path = n == 1 ? base : base.chopped(4) + QStringLiteral("-%1.csv").arg(n);
        bool usable = false;
        if (!openFile(path, &usable))
            return false;
        if (usable) {
            m_day = day;
            m_path = path;
            if (m_replaced) {
                m_replaced = false;
                emit fileReplaced(m_generation, path);
            }
            return true;
        }
    }
    fail(Failure::WriteFailed, base, EEXIST);
    return false;
}

// Opens (or creates) one candidate file. `usable` is false when the file
// holds rows of the other decimal convention, rows without UTC offsets, or is
// not a log of ours. Old rows get no new ones beneath them because a column
// with one time format is what a spreadsheet or pandas reads in one go; the
// next free file of the day is the rule the decimal convention already follows.
bool ReadingLogWriter::openFile(const QString& path, bool* usable)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int error = errno;
        fail(isDiskFull(error) ? Failure::DiskFull : Failure::FolderUnwritable, path, error);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        fail(Failure::WriteFailed, path, error);
        return false;
    }
    const QByteArray header = m_format.header();
    off_t size = st.st_size;
    if (size > 0) {
        QByteArray first(header.size(), '\0');
        const ssize_t n = ::pread(fd, first.data(), size_t(first.size()), 0);
        QByteArray firstRow(ReadingLogFormat::TimeWidth, '\0');
        const ssize_t rowBytes = size > off_t(header.size())
            ? ::pread(fd, firstRow.data(), size_t(firstRow.size()), off_t(header.size()))
            : 0;
        // A first row shorter than a time is torn and is cut below.
        const bool oldRows = rowBytes == firstRow.size() && !ReadingLogFormat::rowHasOffset(firstRow);
        if (n != header.size() || first != header || oldRows) {
            ::close(fd);
            *usable = false;
            return true;
        }
        const off_t whole = endOfLastWholeLine(fd, size);
        if (whole != size && ::ftruncate(fd, whole) == 0)
            size = whole;
    }
    m_fd = fd;
    m_path = path;
    *usable = true;
    if (size == 0 && !appendBytes(header))
        return false;
    return true;
}

bool ReadingLogWriter::appendBytes(const QByteArray& bytes)
{
    struct stat st {};
    const off_t before = ::fstat(m_fd, &st) == 0 ? st.st_size : -1;
    const char* p = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            // Rows are whole or absent: what part of this batch made it goes again.
            if (before >= 0)
                (void)!::ftruncate(m_fd, before);
            fail(isDiskFull(error) ? Failure::DiskFull : Failure::WriteFailed, m_path.isEmpty() ? m_folder : m_path,
                 error);
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

} // namespace vd
