// POSIX: the tool's host.
#include "host.h"

#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace nolmak_host {

std::vector<std::string> arguments(int argc, char **argv)
{
    // The program's name is left out; with argc of 1 the list is empty.
    return std::vector<std::string>(argv + 1, argv + argc);
}

void flushEachLine()
{
    // Line buffering makes each newline flush standard output even when it is a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
}

bool isLoopback(const std::string &name)
{
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool loopback = false;
    // A failed getifaddrs counts as no loopback; otherwise the name matches if any entry of that
    // adapter has the loopback flag.
    for (const ifaddrs *a = list; a != nullptr; a = a->ifa_next)
        loopback = loopback || (name == a->ifa_name && (a->ifa_flags & IFF_LOOPBACK) != 0);
    freeifaddrs(list);
    return loopback;
}

std::string unreadable(const std::string &path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::strerror(errno);
    struct stat status {};
    std::string reason;
    // Opening a directory read-only succeeds on POSIX, so a directory is refused by its mode.
    if (fstat(fd, &status) != 0)
        reason = std::strerror(errno);
    else if (S_ISDIR(status.st_mode))
        reason = std::strerror(EISDIR);
    close(fd);
    return reason;
}

} // namespace nolmak_host
