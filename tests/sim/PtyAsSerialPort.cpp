// Preloaded into sigrok-cli by the sigrok test, so that libserialport takes the simulator's
// pseudo-terminal for a serial port. It asks two things a pseudo-terminal cannot give: an
// entry under /sys/class/tty (it reads the transport from it) and the modem-control lines
// (TIOCMGET and friends fail with ENOTTY). Both are supplied here for pseudo-terminals only;
// the bytes on the line, and so what libsigrok's driver sends and reads, are untouched.
#include <dlfcn.h>
#include <errno.h>
#include <stdarg.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kPtyEntries[] = "/sys/class/tty/pts/";
int g_modemLines = TIOCM_DTR | TIOCM_RTS | TIOCM_CTS | TIOCM_DSR;

bool isPtyEntry(const char* path)
{
    return path && strncmp(path, kPtyEntries, sizeof kPtyEntries - 1) == 0;
}

template<typename Function>
Function next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

int asSymlink(struct stat* st)
{
    memset(st, 0, sizeof *st);
    st->st_mode = S_IFLNK | 0777;
    return 0;
}

} // namespace

extern "C" {

ssize_t readlink(const char* path, char* buf, size_t size) noexcept
{
    static const auto real = next<ssize_t (*)(const char*, char*, size_t)>("readlink");
    if (!isPtyEntry(path))
        return real(path, buf, size);
    static const char target[] = "../../devices/virtual/tty/pts";
    const size_t n = sizeof target - 1 < size ? sizeof target - 1 : size;
    memcpy(buf, target, n);
    return ssize_t(n);
}

// libserialport of Debian 12 was built against the older glibc entry point.
int __lxstat(int version, const char* path, struct stat* st) noexcept
{
    static const auto real = next<int (*)(int, const char*, struct stat*)>("__lxstat");
    return isPtyEntry(path) ? asSymlink(st) : real(version, path, st);
}

int lstat(const char* path, struct stat* st) noexcept
{
    static const auto real = next<int (*)(const char*, struct stat*)>("lstat");
    return isPtyEntry(path) ? asSymlink(st) : real(path, st);
}

int ioctl(int fd, unsigned long request, ...) noexcept
{
    static const auto real = next<int (*)(int, unsigned long, void*)>("ioctl");
    va_list args;
    va_start(args, request);
    void* arg = va_arg(args, void*);
    va_end(args);
    const int result = real(fd, request, arg);
    if (result == 0 || (errno != ENOTTY && errno != EINVAL) || !arg)
        return result;
    int* bits = static_cast<int*>(arg);
    switch (request) {
    case TIOCMGET:
        *bits = g_modemLines;
        return 0;
    case TIOCMSET:
        g_modemLines = *bits;
        return 0;
    case TIOCMBIS:
        g_modemLines |= *bits;
        return 0;
    case TIOCMBIC:
        g_modemLines &= ~*bits;
        return 0;
    default:
        return result;
    }
}

} // extern "C"
