// Windows: the tool's host. Texts go to the library in UTF-8, which it reads as such.
#include "host.h"

#include <winsock2.h>
#include <iphlpapi.h>
#include <shellapi.h>
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/win_text.h"

namespace nolmak_host {

namespace {

std::string utf8(const wchar_t *text) { return crossText_Narrow(text, CP_UTF8); }

} // namespace

// The C runtime's argv holds the ANSI code page, which loses what it cannot show:
// the words are taken from the UTF-16 command line instead.
std::vector<std::string> arguments(int argc, char **argv)
{
    int count = 0;
    wchar_t **words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (words == nullptr)
        return std::vector<std::string>(argv + 1, argv + argc);
    std::vector<std::string> result;
    for (int i = 1; i < count; ++i)
        result.push_back(utf8(words[i]));
    LocalFree(words);
    return result;
}

// The Windows C runtime has no line buffering: every write goes out at once.
void flushEachLine()
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
}

bool isLoopback(const std::string &name)
{
    ULONG size = 15000;
    for (int query = 0; query < 3; ++query) {
        auto *adapters = static_cast<IP_ADAPTER_ADDRESSES *>(std::malloc(size));
        if (adapters == nullptr)
            return false;
        const ULONG rc = GetAdaptersAddresses(AF_UNSPEC, GAA_FLAG_SKIP_UNICAST | GAA_FLAG_SKIP_ANYCAST |
                                                             GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
                                              nullptr, adapters, &size);
        bool loopback = false;
        if (rc == NO_ERROR) {
            for (const IP_ADAPTER_ADDRESSES *a = adapters; a != nullptr; a = a->Next)
                loopback = loopback || (a->IfType == IF_TYPE_SOFTWARE_LOOPBACK &&
                                        (name == a->AdapterName || utf8(a->FriendlyName) == name));
        }
        std::free(adapters);
        if (rc != ERROR_BUFFER_OVERFLOW)
            return loopback;
    }
    return false;
}

std::string unreadable(const std::string &path)
{
    const int fd = _wopen(crossText_Wide(path.c_str()).c_str(), _O_RDONLY | _O_BINARY);
    if (fd < 0)
        return std::strerror(errno);
    struct _stati64 status {};
    std::string reason;
    if (_fstati64(fd, &status) != 0)
        reason = std::strerror(errno);
    else if ((status.st_mode & _S_IFMT) == _S_IFDIR)
        reason = std::strerror(EISDIR);
    _close(fd);
    return reason;
}

} // namespace nolmak_host
