#include "transport/cross_socket.h"

#include <memory>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>
#include <new>

#include "runtime/cross_sys.h"
#include "transport/cross_socket_os.h"

namespace os = cross_socket_os;

struct CrossSocket_T {
    uint32_t magic;
    os::Socket socket;
    std::mutex lock;
    uint32_t protocol;
    char local_address[CROSS_SOCKET_ADDRESS_SIZE];
    uint16_t local_port;
    char remote_address[CROSS_SOCKET_ADDRESS_SIZE];
    uint16_t remote_port;
    sockaddr_in remote; /* where datagrams of protocol 1 go */
    /* Ends a wait for data early: a wake channel made by the first wait, its read end
     * polled beside the socket; before that a pending flag does. A lock of its own, so
     * that a wake never waits for the read it is meant to end. */
    std::mutex wake_lock;
    /* Set by crossSocket_Shutdown: waits end at once, and not every system wakes a
     * poll for a connection shut down on this side. */
    std::atomic<bool> shut_down{false};
    int send_timeout_ms = 0; /* a TCP send that moves nothing this long fails; 0: none */
    os::Socket wake_read = os::kInvalid;
    os::Socket wake_write = os::kInvalid;
    bool wake_pending = false;
};

namespace {

constexpr os::Socket kInvalidSocket = os::kInvalid;

// Set once the platform socket library has been started; starting it twice is harmless.
std::atomic<bool> initDone{false};

using Lock = std::lock_guard<std::mutex>;

// The error classes the layer tells apart.
using os::connection_reset;
using os::no_longer_valid;
using os::would_block;

CrossSocket_T *_GetSocketStruct(CrossSocket_T *socket)
{
    return socket != nullptr && socket->magic == CROSS_SOCKET_MAGIC ? socket : nullptr;
}

// The handle when it is one; else prints `refusal`, the calling function's text.
CrossSocket_T *checked_handle(CrossSocket_T *socket, const char *refusal)
{
    CrossSocket_T *s = _GetSocketStruct(socket);
    if (s == nullptr)
        ntcp_printf(NTCP_SEVERITY_ERROR, "%s", refusal);
    return s;
}

// inet_addr semantics: strict dotted IPv4 text, and the all-ones address is refused
// because inet_addr cannot tell it from its own failure value.
bool parse_address(const char *text, in_addr *address)
{
    return text != nullptr && inet_pton(AF_INET, text, address) == 1 &&
           address->s_addr != htonl(INADDR_NONE);
}

int clamp_ms(uint64_t ms) { return ms > INT_MAX ? INT_MAX : static_cast<int>(ms); }

int wait_ready(os::Socket socket, short events, int timeout_ms)
{
    os::PollEntry p{};
    p.fd = socket;
    p.events = events;
    return os::wait_any(&p, 1, timeout_ms);
}

// What ends a wait early: a wake already pending (it is taken: true), or else the
// wake channel's read end, made on first use (kInvalidSocket when none can be made).
bool wake_taken(CrossSocket_T *s, os::Socket *read_end)
{
    Lock lock(s->wake_lock);
    if (s->wake_pending) {
        s->wake_pending = false;
        return true;
    }
    if (s->wake_read == kInvalidSocket) {
        os::Socket ends[2];
        if (os::wake_open(ends)) {
            s->wake_read = ends[0];
            s->wake_write = ends[1];
        }
    }
    *read_end = s->wake_read;
    return false;
}

constexpr int kWoken = -2;

// Waits up to `timeout_ms` (<0: for ever) for `events` on the socket or for a wake.
// >0 ready, 0 time-out, kWoken woken (the wake is taken), -1 an error.
int wait_socket(CrossSocket_T *s, short events, int timeout_ms)
{
    os::Socket wake = kInvalidSocket;
    if (s->shut_down || wake_taken(s, &wake))
        return kWoken;
    // Without a wake channel (none could be made) the wait is only bounded by its time-out.
    os::PollEntry p[2] = {};
    p[0].fd = s->socket;
    p[0].events = events;
    p[1].fd = wake;
    p[1].events = POLLIN;
    const int r = os::wait_any(p, wake != kInvalidSocket ? 2 : 1, timeout_ms);
    if (r <= 0)
        return r < 0 ? -1 : 0;
    if (wake != kInvalidSocket && p[1].revents != 0) {
        os::wake_drain(wake);
        return kWoken;
    }
    // A closed or failed connection counts as ready: the read or send reports it.
    return 1;
}

void close_wake_pipe(CrossSocket_T *s)
{
    Lock lock(s->wake_lock);
    for (os::Socket *end : {&s->wake_read, &s->wake_write}) {
        if (*end != kInvalidSocket)
            os::close(*end);
        *end = kInvalidSocket;
    }
}

using os::set_blocking;

bool set_buffer_size(os::Socket fd, int name, int32_t kib)
{
    if (kib <= 0)
        return true;
    const int64_t bytes = static_cast<int64_t>(kib) * 1024;
    return os::set_option(fd, SOL_SOCKET, name, bytes > INT_MAX ? INT_MAX : static_cast<int>(bytes));
}

// Waits until a TCP send on a locked handle can move bytes again: up to the
// handle's send time-out, or for ever without one. NTCP_OK, or a failure with its
// text when no room came (`done` of `length` bytes went) or the wait failed.
int32_t wait_writable(CrossSocket_T *s, int32_t done, int32_t length)
{
    // In slices, so that a shutdown on another thread ends the wait on every system.
    constexpr int kSliceMs = 100;
    const CrossDeadline_T deadline = crossDeadline_in(static_cast<uint32_t>(s->send_timeout_ms));
    int r = 0;
    do {
        if (s->shut_down) {
            ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_WriteToSocket(): connection shut down");
            return NTCP_ERR_CLOSED;
        }
        const int left = clamp_ms(crossDeadline_left_ms(deadline));
        const int slice = s->send_timeout_ms > 0 ? std::min(kSliceMs, left) : kSliceMs;
        r = wait_ready(s->socket, POLLOUT, slice);
    } while (r == 0 && (s->send_timeout_ms <= 0 || crossDeadline_left_ms(deadline) > 0));
    if (r > 0)
        return NTCP_OK; // a failed connection is writable too: the send reports it
    if (r < 0) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_WriteToSocket(): select failed");
        return NTCP_ERR_IO;
    }
    ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_WriteToSocket(): send() %ld < %ld", static_cast<long>(done),
                static_cast<long>(length));
    return NTCP_ERR_TIMEOUT;
}

// Keeps a locked TCP handle's socket non-blocking while it lives, so that a send never
// blocks inside the system and the wait for room has the send time-out.
class NonBlocking final {
public:
    explicit NonBlocking(const CrossSocket_T *s)
        : socket_(s->socket), used_(s->protocol == CROSS_SOCKET_TCP), ok_(!used_ || set_blocking(socket_, false))
    {
    }
    ~NonBlocking()
    {
        if (used_ && ok_)
            set_blocking(socket_, true);
    }
    NonBlocking(const NonBlocking &) = delete;
    NonBlocking &operator=(const NonBlocking &) = delete;
    // False (with the failure printed) when the socket could not be made non-blocking.
    bool ok() const
    {
        if (!ok_)
            ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_WriteToSocket(): ioctlsocket() failed");
        return ok_;
    }

private:
    os::Socket socket_;
    bool used_;
    bool ok_;
};

// Sends one buffer on a locked handle: one send (TCP, on a socket made non-blocking by
// NonBlocking) or one datagram (UDP). The datalink writer reports a failed TCP send
// with the chunk's length and address.
int32_t send_locked(CrossSocket_T *s, const void *data, int32_t length, bool datalink)
{
    long n;
    if (s->protocol == CROSS_SOCKET_TCP) {
        // The bytes go as room comes: only a send that can move no byte within the
        // handle's send time-out fails, so a slow peer is served and a stalled one is
        // not waited for.
        const auto *bytes = static_cast<const uint8_t *>(data);
        int32_t done = 0;
        n = 0;
        while (done < length) {
            n = os::send(s->socket, bytes + done, length - done);
            if (n >= 0) {
                done += static_cast<int32_t>(n);
                continue;
            }
            if (!would_block(os::last_error()))
                break;
            const int32_t rc = wait_writable(s, done, length);
            if (rc != NTCP_OK)
                return rc;
        }
        if (n < 0) {
            const int e = os::last_error();
            if (connection_reset(e)) {
                ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_WriteToSocket(): Connection reset by peer");
                return NTCP_ERR_CLOSED;
            }
            if (datalink)
                ntcp_printf(NTCP_SEVERITY_ERROR,
                            "crossSocket_WriteToSocket(): send() of %lu bytes (addr:%X) failed, errno:%lu-%s",
                            static_cast<unsigned long>(length),
                            static_cast<unsigned>(reinterpret_cast<uintptr_t>(data)),
                            static_cast<unsigned long>(e), os::error_text(e).c_str());
            else
                ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_WriteToSocket(): send() failed");
            return NTCP_ERR_IO;
        }
        return NTCP_OK;
    }

    sockaddr_in to = s->remote;
    if (s->protocol == CROSS_SOCKET_UDP_BROADCAST)
        to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    n = os::send_to(s->socket, data, length, to);
    if (n < 0) {
        if (connection_reset(os::last_error())) {
            ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_WriteToSocket(): Connection reset by peer");
            return NTCP_ERR_CLOSED;
        }
        ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_WriteToSocket(): sendto() failed");
        return NTCP_ERR_IO;
    }
    if (n < length) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_WriteToSocket(): sendto() %ld < %ld",
                    static_cast<long>(n), static_cast<long>(length));
        return NTCP_ERR_TIMEOUT;
    }
    return NTCP_OK;
}

int32_t send_file_failed(int e, int32_t length)
{
    if (connection_reset(e)) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_WriteToSocket(): Connection reset by peer");
        return NTCP_ERR_CLOSED;
    }
    ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_WriteToSocket(): sendfile() of %lu bytes failed, errno:%lu-%s",
                static_cast<unsigned long>(length), static_cast<unsigned long>(e), os::error_text(e).c_str());
    return NTCP_ERR_IO;
}

// Where the file cannot go straight to the socket, it goes through a reused buffer.
int32_t send_file_copied(CrossSocket_T *s, CrossFile_T *file, int64_t offset, int32_t length)
{
    constexpr int32_t kStep = 256 * 1024;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kStep]);
    if (buffer == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_WriteToSocket(): calloc failed");
        return NTCP_ERR_ALLOC;
    }
    for (int32_t done = 0; done < length;) {
        int32_t got = 0;
        const int32_t want = length - done < kStep ? length - done : kStep;
        if (crossFile_Read(file, offset + done, buffer.get(), want, &got) != NTCP_OK || got != want) {
            ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_WriteToSocket(): file read of %lu bytes failed",
                        static_cast<unsigned long>(want));
            return NTCP_ERR_IO;
        }
        const int32_t rc = send_locked(s, buffer.get(), got, true);
        if (rc != NTCP_OK)
            return rc;
        done += got;
    }
    return NTCP_OK;
}

// Sends `length` bytes of `file` from `offset` on a locked TCP handle made
// non-blocking by NonBlocking.
int32_t send_file_locked(CrossSocket_T *s, CrossFile_T *file, int64_t offset, int32_t length)
{
    int32_t done = 0;
    int e = 0;
    for (;;) {
        int32_t sent = 0;
        switch (os::send_file(s->socket, file, offset + done, length - done, &sent, &e)) {
        case os::FileSend::kSent: return NTCP_OK;
        case os::FileSend::kCannot: return send_file_copied(s, file, offset + done, length - done);
        case os::FileSend::kFailed: break;
        }
        done += sent;
        if (e == 0 || !would_block(e))
            break;
        const int32_t rc = wait_writable(s, done, length);
        if (rc != NTCP_OK)
            return rc;
    }
    if (e == 0) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_WriteToSocket(): file ended %ld bytes early",
                    static_cast<long>(length - done));
        return NTCP_ERR_IO;
    }
    return send_file_failed(e, length);
}

// Sends `count` pieces on the handle under one hold of its lock. Every piece is
// checked before anything goes out, so a bad one never leaves half a message on
// the wire. Pieces in a file, and with `tcp_only` every piece, need TCP.
int32_t write_pieces(CrossSocket_T *s, const CrossSocketPiece_T *pieces, int32_t count, int32_t total,
                     CrossSocketProgress_T progress, bool tcp_only)
{
    for (int32_t i = 0; i < count; ++i) {
        const CrossSocketPiece_T &p = pieces[i];
        const bool in_file = p.data == nullptr && p.length > 0;
        if (p.length < 0 || (in_file && (crossFile_Descriptor(p.file) < 0 || p.offset < 0))) {
            ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_WriteToSocket(): invalid datalink %d", i);
            return NTCP_ERR_RANGE;
        }
    }
    Lock lock(s->lock);
    if (tcp_only && s->protocol != CROSS_SOCKET_TCP) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_WriteToSocket(): Protocolo not supported by this function");
        return NTCP_ERR_UNSUPPORTED;
    }
    const NonBlocking non_blocking(s);
    if (!non_blocking.ok())
        return NTCP_ERR_SOCKET;
    int32_t sent = 0;
    for (int32_t i = 0; i < count; ++i) {
        const CrossSocketPiece_T &p = pieces[i];
        const int32_t rc = p.data != nullptr || p.length == 0 ? send_locked(s, p.data, p.length, true)
                                                              : send_file_locked(s, p.file, p.offset, p.length);
        if (rc != NTCP_OK)
            return rc;
        sent += p.length;
        if (progress != nullptr && p.chunk_end != 0)
            progress(sent, total);
    }
    return NTCP_OK;
}

// Clean-up of a failed open: the socket (when made) and the record go.
int32_t discard_open(CrossSocket_T *s, int32_t result)
{
    if (s->socket != kInvalidSocket && !os::close(s->socket))
        ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_CloseSocket(): close failed");
    delete s;
    return result;
}

} // namespace

extern "C" int32_t crossSocket_InitWinSock(void)
{
    return os::start() ? NTCP_OK : NTCP_ERR_SOCKET_STARTUP;
}

extern "C" int32_t crossSocket_OpenSocket(const char *local_address, uint16_t local_port,
                                          uint32_t protocol, uint32_t options, CrossSocket_T **out,
                                          int32_t rx_kib, int32_t tx_kib)
{
    if (out == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_OpenSocket(): NULL pointer");
        return NTCP_ERR_NULL_PARAMETER;
    }
    auto *s = new (std::nothrow) CrossSocket_T{};
    if (s == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_OpenSocket(): calloc failed");
        return NTCP_ERR_ALLOC;
    }
    s->magic = CROSS_SOCKET_MAGIC;
    s->socket = kInvalidSocket;

    if (!initDone.load(std::memory_order_relaxed)) {
        if (crossSocket_InitWinSock() != NTCP_OK) {
            ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_OpenSocket(): crossSocket_InitWinSock() failed");
            return discard_open(s, NTCP_ERR_SOCKET_STARTUP);
        }
        initDone.store(true, std::memory_order_relaxed);
    }

    if (protocol != CROSS_SOCKET_UDP && protocol != CROSS_SOCKET_UDP_BROADCAST && protocol != CROSS_SOCKET_TCP) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_OpenSocket(): invalid protocol %d", static_cast<int>(protocol));
        return discard_open(s, NTCP_ERR_RANGE);
    }
    s->socket = os::open(protocol == CROSS_SOCKET_TCP);
    if (s->socket == kInvalidSocket) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_OpenSocket(): socket() failed");
        return discard_open(s, NTCP_ERR_SOCKET);
    }
    if (!set_buffer_size(s->socket, SO_RCVBUF, rx_kib)) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_OpenSocket(): rx setsockopt() failed");
        return discard_open(s, NTCP_ERR_SOCKET);
    }
    if (!set_buffer_size(s->socket, SO_SNDBUF, tx_kib)) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_OpenSocket(): tx setsockopt() failed");
        return discard_open(s, NTCP_ERR_SOCKET);
    }
    if (protocol != CROSS_SOCKET_TCP) {
        if (!os::set_option(s->socket, SOL_SOCKET, SO_BROADCAST, protocol == CROSS_SOCKET_UDP_BROADCAST)) {
            ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_OpenSocket(): SO_BROADCAST setsockopt() failed");
            return discard_open(s, NTCP_ERR_SOCKET);
        }
    } else {
        if (!os::set_option(s->socket, IPPROTO_TCP, TCP_NODELAY, 1)) {
            ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_OpenSocket(): TCP_NODELAY setsockopt() failed");
            return discard_open(s, NTCP_ERR_SOCKET);
        }
        if ((options & CROSS_SOCKET_OPTION_REUSE_ADDRESS) != 0 &&
            !os::set_option(s->socket, SOL_SOCKET, SO_REUSEADDR, 1)) {
            ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_OpenSocket(): SO_REUSEADDR setsockopt() failed");
            return discard_open(s, NTCP_ERR_SOCKET);
        }
    }

    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(local_port);
    if (!parse_address(local_address, &local.sin_addr)) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_OpenSocket(): inet_addr() failed");
        return discard_open(s, NTCP_ERR_ADDRESS);
    }
    if (bind(s->socket, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_OpenSocket(): bind() failed");
        return discard_open(s, NTCP_ERR_BIND);
    }

    crossText_Copy(s->local_address, sizeof s->local_address, local_address);
    s->local_port = local_port;
    s->protocol = protocol;
    *out = s;
    return NTCP_OK;
}

extern "C" int32_t crossSocket_ConnectSocket(CrossSocket_T *socket, const char *remote_address,
                                             uint16_t remote_port, uint32_t timeout_us)
{
    CrossSocket_T *s = checked_handle(socket, "ConnectSocketTCP(): _GetSocketStruct() failed");
    if (s == nullptr)
        return NTCP_ERR_HANDLE;
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(remote_port);
    if (!parse_address(remote_address, &remote.sin_addr)) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "ConnectSocketTCP(): inet_addr() failed");
        return NTCP_ERR_ADDRESS;
    }

    Lock lock(s->lock);
    if (s->protocol == CROSS_SOCKET_TCP) {
        if (!set_blocking(s->socket, false)) {
            ntcp_printf(NTCP_SEVERITY_ERROR, "ConnectSocketTCP(): ioctlsocket() failed");
            return NTCP_ERR_SOCKET;
        }
        if (connect(s->socket, reinterpret_cast<const sockaddr *>(&remote), sizeof remote) != 0) {
            const int e = os::last_error();
            // Already connecting or connected: nothing to wait for. An interrupted
            // connect goes on in the background, so it is waited for like one in progress.
            if (!os::connect_under_way(e)) {
                if (!would_block(e) && !os::interrupted(e)) {
                    ntcp_printf(NTCP_SEVERITY_ERROR, "ConnectSocketTCP(): connect() failed");
                    return NTCP_ERR_NULL_PARAMETER;
                }
                if (timeout_us == 0)
                    timeout_us = CROSS_SOCKET_DEFAULT_CONNECT_TIMEOUT_US;
                const int r = wait_ready(s->socket, POLLOUT, clamp_ms((uint64_t{timeout_us} + 999) / 1000));
                if (r < 0) {
                    ntcp_printf(NTCP_SEVERITY_ERROR, "ConnectSocketTCP(): select failed %d", os::last_error());
                    return NTCP_ERR_SOCKET;
                }
                if (r == 0) {
                    ntcp_printf(NTCP_SEVERITY_ERROR, "ConnectSocketTCP(): poll timeout (%d) %s",
                                static_cast<int>(timeout_us / 1000), remote_address);
                    return NTCP_ERR_TIMEOUT;
                }
                // A POSIX socket also turns writable when the connect failed; a refused
                // connection must not be reported as made.
                int pending = 0;
                socklen_t len = sizeof pending;
                if (getsockopt(s->socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char *>(&pending), &len) != 0 ||
                    pending != 0) {
                    ntcp_printf(NTCP_SEVERITY_ERROR, "ConnectSocketTCP(): connect() failed");
                    return NTCP_ERR_NULL_PARAMETER;
                }
            }
        }
        if (!set_blocking(s->socket, true)) {
            ntcp_printf(NTCP_SEVERITY_ERROR, "ConnectSocketTCP(): ioctlsocket() failed");
            return NTCP_ERR_SOCKET;
        }
    }
    crossText_Copy(s->remote_address, sizeof s->remote_address, remote_address);
    s->remote_port = remote_port;
    s->remote = remote;
    return NTCP_OK;
}

extern "C" int32_t crossSocket_ListenSocketTCP(CrossSocket_T *socket)
{
    CrossSocket_T *s = checked_handle(socket, "crossSocket_ListenSocketTCP(): _GetSocketStruct() failed");
    if (s == nullptr)
        return NTCP_ERR_HANDLE;
    Lock lock(s->lock);
    if (s->protocol != CROSS_SOCKET_TCP) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_ListenSocketTCP(): Wrong protocol");
        return NTCP_ERR_IO;
    }
    return listen(s->socket, 0) == 0 ? NTCP_OK : NTCP_ERR_IO;
}

extern "C" int32_t crossSocket_AcceptSocketTCP(CrossSocket_T *socket, CrossSocket_T **out,
                                               struct sockaddr_in *peer)
{
    if (out == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_AcceptSocketTCP(): NULL paramter");
        return NTCP_ERR_NULL_PARAMETER;
    }
    CrossSocket_T *s = checked_handle(socket, "crossSocket_AcceptSocketTCP(): _GetSocketStruct() failed");
    if (s == nullptr)
        return NTCP_ERR_HANDLE;
    Lock lock(s->lock);
    if (s->protocol != CROSS_SOCKET_TCP) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_AcceptSocketTCP(): Wrong protocol");
        return NTCP_ERR_IO;
    }
    if (!set_blocking(s->socket, false)) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_AcceptSocketTCP(): ioctlsocket() failed");
        return NTCP_ERR_SOCKET;
    }
    sockaddr_in from{};
    const os::Socket fd = os::accept(s->socket, &from);
    const int e = os::last_error();
    if (!set_blocking(s->socket, true)) {
        if (fd != kInvalidSocket)
            os::close(fd);
        ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_AcceptSocketTCP(): ioctlsocket() failed");
        return NTCP_ERR_SOCKET;
    }
    if (fd == kInvalidSocket) {
        if (would_block(e))
            return NTCP_ERR_NO_CONNECTION;
        ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_AcceptSocketTCP(): no connection available (errno: %d)", e);
        return NTCP_ERR_IO;
    }
    auto *a = new (std::nothrow) CrossSocket_T{};
    if (a == nullptr) {
        os::close(fd);
        ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_AcceptSocketTCP(): calloc failed");
        return NTCP_ERR_ALLOC;
    }
    a->magic = CROSS_SOCKET_MAGIC;
    a->socket = fd;
    a->protocol = s->protocol;
    memcpy(a->local_address, s->local_address, sizeof a->local_address);
    a->local_port = s->local_port;
    inet_ntop(AF_INET, &from.sin_addr, a->remote_address, sizeof a->remote_address);
    a->remote_port = ntohs(from.sin_port);
    a->remote = from;
    if (peer != nullptr)
        *peer = from;
    *out = a;
    return NTCP_OK;
}

extern "C" int32_t crossSocket_ReadFromSocket(CrossSocket_T *socket, uint32_t timeout_ms, uint8_t *buffer,
                                              int32_t *length, struct sockaddr_in *sender)
{
    CrossSocket_T *s = checked_handle(socket, "crossSocket_ReadFromSocket(): _GetSocketStruct failed");
    if (s == nullptr)
        return NTCP_ERR_HANDLE;
    if (buffer == nullptr || length == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_ReadFromSocket(): NULL parameter");
        return NTCP_ERR_NULL_PARAMETER;
    }
    Lock lock(s->lock);
    *length = 0;
    const int r = wait_socket(s, POLLIN, clamp_ms(timeout_ms));
    if (r == kWoken && s->shut_down)
        return NTCP_ERR_CLOSED;
    if (r == kWoken || r == 0)
        return NTCP_OK;
    if (r < 0) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_ReadFromSocket(): select failed");
        return NTCP_ERR_SOCKET;
    }

    long n;
    if (s->protocol == CROSS_SOCKET_TCP) {
        n = os::receive(s->socket, buffer, CROSS_SOCKET_READ_SIZE, false);
    } else {
        sockaddr_in from{};
        n = os::receive_from(s->socket, buffer, CROSS_SOCKET_READ_SIZE, &from);
        if (n > 0 && sender != nullptr)
            *sender = from;
    }
    if (n == 0)
        return NTCP_ERR_CLOSED;
    if (n < 0) {
        const int e = os::last_error();
        if (would_block(e)) // readiness was spurious: nothing arrived
            return NTCP_OK;
        if (connection_reset(e)) {
            ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_ReadFromSocket(): Connection reset by peer");
            return NTCP_ERR_CLOSED;
        }
        if (s->protocol == CROSS_SOCKET_TCP)
            ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_ReadFromSocket(): recv failed");
        else
            ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_ReadFromSocket(): recvfrom failed errno: %d", e);
        return NTCP_ERR_IO;
    }
    *length = static_cast<int32_t>(n);
    return NTCP_OK;
}

extern "C" int32_t crossSocket_WaitReadable(CrossSocket_T *socket, uint32_t timeout_ms)
{
    CrossSocket_T *s = checked_handle(socket, "crossSocket_WaitReadable(): _GetSocketStruct failed");
    if (s == nullptr)
        return NTCP_ERR_HANDLE;
    // The handle's lock is not taken: a sender on another thread goes first.
    const int r = wait_socket(s, POLLIN, clamp_ms(timeout_ms));
    if (r == kWoken && s->shut_down)
        return NTCP_OK; // a connection shut down counts as readable: the read reports it
    if (r == kWoken || r == 0)
        return NTCP_ERR_TIMEOUT;
    if (r < 0) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_WaitReadable(): poll failed");
        return NTCP_ERR_SOCKET;
    }
    return NTCP_OK;
}

extern "C" int32_t crossSocket_WakeWaiter(CrossSocket_T *socket)
{
    CrossSocket_T *s = checked_handle(socket, "crossSocket_WakeWaiter(): _GetSocketStruct failed");
    if (s == nullptr)
        return NTCP_ERR_HANDLE;
    Lock lock(s->wake_lock);
    if (s->wake_write == kInvalidSocket) {
        s->wake_pending = true;
        return NTCP_OK;
    }
    os::wake_send(s->wake_write);
    return NTCP_OK;
}

extern "C" int32_t crossSocket_Shutdown(CrossSocket_T *socket)
{
    CrossSocket_T *s = checked_handle(socket, "crossSocket_Shutdown(): _GetSocketStruct failed");
    if (s == nullptr)
        return NTCP_ERR_HANDLE;
    // Not under the handle's lock: the point is to end an operation that holds it.
    // A socket that is not connected has nothing to end. The wake ends a read's wait
    // where the system's poll does not see this side's shutdown.
    s->shut_down = true;
    os::shutdown(s->socket);
    crossSocket_WakeWaiter(s);
    return NTCP_OK;
}

extern "C" int32_t crossSocket_SetSendTimeout(CrossSocket_T *socket, uint32_t timeout_ms)
{
    CrossSocket_T *s = checked_handle(socket, "crossSocket_SetSendTimeout(): _GetSocketStruct failed");
    if (s == nullptr)
        return NTCP_ERR_HANDLE;
    Lock lock(s->lock);
    s->send_timeout_ms = clamp_ms(timeout_ms);
    return NTCP_OK;
}

extern "C" int32_t crossSocket_ReadFromSocketLenght(CrossSocket_T *socket, uint32_t timeout_ms,
                                                    uint8_t *buffer, int32_t wanted, int32_t *received)
{
    CrossSocket_T *s = checked_handle(socket, "crossSocket_ReadFromSocketLenght(): _GetSocketStruct failed");
    if (s == nullptr)
        return NTCP_ERR_HANDLE;
    if (received == nullptr || (buffer == nullptr && wanted > 0)) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_ReadFromSocketLenght(): NULL parameter");
        return NTCP_ERR_NULL_PARAMETER;
    }
    Lock lock(s->lock);
    if (s->protocol != CROSS_SOCKET_TCP) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_ReadFromSocketLenght(): Protocolo not supported by this function");
        return NTCP_ERR_UNSUPPORTED;
    }
    *received = 0;
    int32_t got = 0;
    bool must_wait = false;
    // One time-out for the whole read: a peer that sends a byte now and then must not
    // keep the read (and the handle's lock) for ever. Bytes already waiting are taken
    // without a wait: a large payload arrives faster than a wait per piece.
    const CrossDeadline_T deadline = crossDeadline_in(timeout_ms);
    while (got < wanted) {
        if (must_wait) {
            const int r = wait_socket(s, POLLIN, clamp_ms(crossDeadline_left_ms(deadline)));
            if (r == kWoken && s->shut_down)
                return NTCP_ERR_CLOSED;
            if (r == kWoken || r == 0) {
                *received = 0;
                return NTCP_ERR_TIMEOUT;
            }
            if (r < 0) {
                ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_ReadFromSocketLenght(): select failed");
                return NTCP_ERR_IO;
            }
        }
        const long n = os::receive(s->socket, buffer + got, wanted - got, !must_wait);
        must_wait = false;
        if (n == 0)
            return NTCP_ERR_CLOSED;
        if (n < 0) {
            const int e = os::last_error();
            if (would_block(e)) {
                must_wait = true; // nothing waiting: wait for it
                continue;
            }
            if (no_longer_valid(e))
                return NTCP_ERR_CLOSED;
            if (connection_reset(e)) {
                ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_ReadFromSocketLenght(): Connection reset by peer");
                return NTCP_ERR_CLOSED;
            }
            ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_ReadFromSocketLenght(): recv failed (errno: %d)", e);
            return NTCP_ERR_IO;
        }
        got += static_cast<int32_t>(n);
        *received = got;
    }
    return NTCP_OK;
}

extern "C" int32_t crossSocket_WriteToSocket(CrossSocket_T *socket, const void *data, int32_t length)
{
    CrossSocket_T *s = checked_handle(socket, "crossSocket_WriteToSocket(): _GetSocketStruct failed");
    if (s == nullptr)
        return NTCP_ERR_REFUSED;
    if (length < 0 || (data == nullptr && length > 0)) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_WriteToSocket(): NULL parameter");
        return NTCP_ERR_NULL_PARAMETER;
    }
    Lock lock(s->lock);
    const NonBlocking non_blocking(s);
    if (!non_blocking.ok())
        return NTCP_ERR_SOCKET;
    return send_locked(s, data, length, false);
}

extern "C" int32_t crossSocket_WriteDatalinkToSocket(CrossSocket_T *socket, const DatalinkList_T *list,
                                                     CrossSocketProgress_T progress)
{
    CrossSocket_T *s = checked_handle(socket, "crossSocket_WriteToSocket(): _GetSocketStruct failed");
    if (s == nullptr)
        return NTCP_ERR_HANDLE;
    if (list == nullptr) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_WriteToSocket(): NULL parameter");
        return NTCP_ERR_NULL_PARAMETER;
    }
    if (list->count < 0 || list->count > CROSS_SOCKET_MAX_DATALINKS) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_WriteToSocket(): invalid datalink count %d", list->count);
        return NTCP_ERR_RANGE;
    }
    // Each chunk is a piece in memory that ends a chunk; on UDP each goes as one datagram.
    CrossSocketPiece_T pieces[CROSS_SOCKET_MAX_DATALINKS] = {};
    for (int32_t i = 0; i < list->count; ++i) {
        pieces[i].data = list->data[i];
        pieces[i].length = list->lengths[i];
        pieces[i].chunk_end = 1;
    }
    return write_pieces(s, pieces, list->count, list->total, progress, false);
}

extern "C" int32_t crossSocket_WritePiecesToSocket(CrossSocket_T *socket, const CrossSocketPiece_T *pieces,
                                                   int32_t count, int32_t total, CrossSocketProgress_T progress)
{
    CrossSocket_T *s = checked_handle(socket, "crossSocket_WriteToSocket(): _GetSocketStruct failed");
    if (s == nullptr)
        return NTCP_ERR_HANDLE;
    if (pieces == nullptr && count > 0) {
        ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_WriteToSocket(): NULL parameter");
        return NTCP_ERR_NULL_PARAMETER;
    }
    return write_pieces(s, pieces, count, total, progress, true);
}

extern "C" int32_t crossSocket_CloseSocket(CrossSocket_T **socket)
{
    CrossSocket_T *s = checked_handle(socket != nullptr ? *socket : nullptr,
                                      "crossSocket_CloseSocket(): _GetSocketStruct failed");
    if (s == nullptr)
        return NTCP_ERR_HANDLE;
    {
        // Waits for an operation still running on another thread; starting one after
        // the close is the caller's fault and cannot be caught here.
        Lock lock(s->lock);
        if (s->socket != kInvalidSocket && !os::close(s->socket))
            ntcp_printf(NTCP_SEVERITY_ERROR, "crossSocket_CloseSocket(): close failed");
        s->socket = kInvalidSocket;
        close_wake_pipe(s);
        s->magic += 1;
    }
    delete s;
    *socket = nullptr;
    return NTCP_OK;
}

extern "C" int32_t crossSocket_GetSocketProtocol(CrossSocket_T *socket)
{
    CrossSocket_T *s = checked_handle(socket, "crossSocket_GetSocketProtocol(): _GetSocketStruct() failed");
    if (s == nullptr)
        return -1;
    Lock lock(s->lock);
    return static_cast<int32_t>(s->protocol);
}
