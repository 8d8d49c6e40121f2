// Winsock 2 for the socket layer.
#include "transport/cross_socket_os.h"

#include <windows.h>

namespace cross_socket_os {

namespace {

// Winsock's switch for the reset that a datagram socket reports after one of its
// datagrams met an ICMP port-unreachable (mstcpip.h's SIO_UDP_CONNRESET).
const DWORD kUdpConnectionReset = _WSAIOW(IOC_VENDOR, 12);

} // namespace

bool start()
{
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

Socket open(bool stream)
{
    const Socket socket = WSASocketW(AF_INET, stream ? SOCK_STREAM : SOCK_DGRAM, stream ? IPPROTO_TCP : IPPROTO_UDP,
                                     nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (socket != INVALID_SOCKET && !stream) {
        // Otherwise one camera's port-unreachable would end the reads of a discovery
        // socket that hears every camera. Where the switch is unknown there is no such
        // reset to turn off.
        BOOL report = FALSE;
        DWORD returned = 0;
        WSAIoctl(socket, kUdpConnectionReset, &report, sizeof report, nullptr, 0, &returned, nullptr, nullptr);
    }
    return socket;
}

bool close(Socket socket) { return closesocket(socket) == 0; }

bool set_blocking(Socket socket, bool blocking)
{
    u_long non_blocking = blocking ? 0 : 1;
    return ioctlsocket(socket, FIONBIO, &non_blocking) == 0;
}

bool set_option(Socket socket, int level, int name, int value)
{
    return setsockopt(socket, level, name, reinterpret_cast<const char *>(&value), sizeof value) == 0;
}

int last_error() { return WSAGetLastError(); }
bool interrupted(int error) { return error == WSAEINTR; }
bool would_block(int error) { return error == WSAEWOULDBLOCK || error == WSAEINPROGRESS; }
bool connection_reset(int error) { return error == WSAECONNRESET; }
bool no_longer_valid(int error) { return error == WSAEBADF || error == WSAENOTSOCK; }
bool connect_under_way(int error) { return error == WSAEALREADY || error == WSAEINVAL || error == WSAEISCONN; }

std::string error_text(int error)
{
    char text[256] = {};
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             static_cast<DWORD>(error), 0, text, sizeof text, nullptr);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == ' '))
        --n;
    return std::string(text, n);
}

Socket accept(Socket listener, sockaddr_in *from)
{
    int from_len = sizeof *from;
    const Socket socket = ::accept(listener, reinterpret_cast<sockaddr *>(from), &from_len);
    if (socket == INVALID_SOCKET)
        return socket;
    // A Winsock socket takes the listener's modes: the layer's sockets block, and
    // child processes do not inherit them.
    SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
    set_blocking(socket, true);
    return socket;
}

long send(Socket socket, const void *data, int32_t length)
{
    return ::send(socket, static_cast<const char *>(data), length, 0);
}

long send_to(Socket socket, const void *data, int32_t length, const sockaddr_in &to)
{
    return sendto(socket, static_cast<const char *>(data), length, 0, reinterpret_cast<const sockaddr *>(&to),
                  sizeof to);
}

long receive(Socket socket, void *buffer, int32_t length, bool dont_wait)
{
    // Winsock has no per-call non-blocking receive: ask first whether data is there.
    if (dont_wait) {
        WSAPOLLFD entry{};
        entry.fd = socket;
        entry.events = POLLIN;
        const int ready = WSAPoll(&entry, 1, 0);
        if (ready < 0)
            return -1;
        if (ready == 0) {
            WSASetLastError(WSAEWOULDBLOCK);
            return -1;
        }
    }
    return recv(socket, static_cast<char *>(buffer), length, 0);
}

long receive_from(Socket socket, void *buffer, int32_t length, sockaddr_in *from)
{
    int from_len = sizeof *from;
    return recvfrom(socket, static_cast<char *>(buffer), length, 0, reinterpret_cast<sockaddr *>(from), &from_len);
}

void shutdown(Socket socket) { ::shutdown(socket, SD_BOTH); }

int wait_any(PollEntry *entries, int count, int timeout_ms)
{
    return WSAPoll(entries, static_cast<ULONG>(count), timeout_ms);
}

// Winsock polls sockets only: a wake is a datagram between two loopback sockets.
bool wake_open(Socket ends[2])
{
    ends[0] = open(false);
    ends[1] = open(false);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    const bool made = ends[0] != INVALID_SOCKET && ends[1] != INVALID_SOCKET &&
                      bind(ends[0], reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 &&
                      getsockname(ends[0], reinterpret_cast<sockaddr *>(&address), &length) == 0 &&
                      connect(ends[1], reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 &&
                      set_blocking(ends[0], false) && set_blocking(ends[1], false);
    if (!made) {
        for (int i = 0; i < 2; ++i) {
            if (ends[i] != INVALID_SOCKET)
                closesocket(ends[i]);
            ends[i] = INVALID_SOCKET;
        }
    }
    return made;
}

void wake_send(Socket write_end)
{
    // A full receive buffer already holds a wake.
    const char byte = 1;
    ::send(write_end, &byte, 1, 0);
}

void wake_drain(Socket read_end)
{
    char bytes[16];
    while (recv(read_end, bytes, sizeof bytes, 0) > 0) {
    }
}

// Windows has no sendfile of this shape: files go through memory.
FileSend send_file(Socket, CrossFile_T *, int64_t, int32_t, int32_t *, int *) { return FileSend::kCannot; }

} // namespace cross_socket_os
