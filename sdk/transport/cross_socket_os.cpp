// POSIX sockets for the socket layer.
#include "transport/cross_socket_os.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

namespace cross_socket_os {

bool start()
{
    // POSIX sockets need no start-up.
    return true;
}

Socket open(bool stream)
{
    // Close-on-exec: the library's sockets must not leak into child processes.
    return socket(AF_INET, (stream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
}

bool close(Socket socket) { return ::close(socket) == 0; }

// Reads the flags first and skips the second fcntl when the O_NONBLOCK bit already matches; false
// when either fcntl call fails.
bool set_blocking(Socket socket, bool blocking)
{
    const int flags = fcntl(socket, F_GETFL, 0);
    if (flags < 0)
        return false;
    const int wanted = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return wanted == flags || fcntl(socket, F_SETFL, wanted) == 0;
}

// The option value goes by the address of this local int, so only int-sized options can be set
// through it.
bool set_option(Socket socket, int level, int name, int value)
{
    return setsockopt(socket, level, name, &value, sizeof value) == 0;
}

int last_error() { return errno; }
bool interrupted(int error) { return error == EINTR; }
// EINPROGRESS, which a non-blocking connect reports, falls in the same class as a read or send
// that would block.
bool would_block(int error) { return error == EWOULDBLOCK || error == EAGAIN || error == EINPROGRESS; }
bool connection_reset(int error) { return error == ECONNRESET; }
bool no_longer_valid(int error) { return error == EBADF || error == ENOTSOCK; }
bool connect_under_way(int error) { return error == EALREADY || error == EISCONN; }
std::string error_text(int error) { return strerror(error); }

// from_len starts at the size of *from, and the call is repeated when a signal interrupts it.
Socket accept(Socket listener, sockaddr_in *from)
{
    socklen_t from_len = sizeof *from;
    Socket fd;
    do
        fd = accept4(listener, reinterpret_cast<sockaddr *>(from), &from_len, SOCK_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// MSG_NOSIGNAL turns a vanished peer into EPIPE instead of SIGPIPE; a partial count is returned as
// is, for the caller to send the rest.
long send(Socket socket, const void *data, int32_t length)
{
    ssize_t n;
    do
        n = ::send(socket, data, static_cast<size_t>(length), MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return n;
}

long send_to(Socket socket, const void *data, int32_t length, const sockaddr_in &to)
{
    ssize_t n;
    do
        n = sendto(socket, data, static_cast<size_t>(length), MSG_NOSIGNAL, reinterpret_cast<const sockaddr *>(&to),
                   sizeof to);
    while (n < 0 && errno == EINTR);
    return n;
}

// MSG_DONTWAIT makes only this call non-blocking and leaves the socket's own mode untouched.
long receive(Socket socket, void *buffer, int32_t length, bool dont_wait)
{
    ssize_t n;
    do
        n = recv(socket, buffer, static_cast<size_t>(length), dont_wait ? MSG_DONTWAIT : 0);
    while (n < 0 && errno == EINTR);
    return n;
}

long receive_from(Socket socket, void *buffer, int32_t length, sockaddr_in *from)
{
    socklen_t from_len = sizeof *from;
    ssize_t n;
    do
        n = recvfrom(socket, buffer, static_cast<size_t>(length), 0, reinterpret_cast<sockaddr *>(from), &from_len);
    while (n < 0 && errno == EINTR);
    return n;
}

void shutdown(Socket socket) { ::shutdown(socket, SHUT_RDWR); }

// poll instead of select, so that descriptors past FD_SETSIZE are safe.
int wait_any(PollEntry *entries, int count, int timeout_ms)
{
    using Clock = std::chrono::steady_clock;
    if (timeout_ms < 0) { // no time-out
        int r;
        do
            r = poll(entries, static_cast<nfds_t>(count), -1);
        while (r < 0 && errno == EINTR);
        return r;
    }
    // The deadline is fixed before the first poll, so an interrupted poll restarts with only the
    // time left: a 500 ms wait interrupted after 200 ms polls again for about 300 ms, and with
    // nothing left it polls once without waiting and returns 0.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        const int r = poll(entries, static_cast<nfds_t>(count), timeout_ms);
        if (r >= 0 || errno != EINTR)
            return r;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        timeout_ms = left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }
}

// A pipe: its read end is polled beside the socket.
bool wake_open(Socket ends[2]) { return pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0; }

// The pipe is non-blocking, so a write into a full pipe fails with EAGAIN and ends the loop
// instead of blocking.
void wake_send(Socket write_end)
{
    // A full pipe already holds a wake.
    const char byte = 1;
    ssize_t n;
    do
        n = write(write_end, &byte, 1);
    while (n < 0 && errno == EINTR);
}

// Reads until the non-blocking pipe is empty (read gives -1 with EAGAIN), so earlier wakes cannot
// end later waits.
void wake_drain(Socket read_end)
{
    char bytes[16];
    while (read(read_end, bytes, sizeof bytes) > 0) {
    }
}

namespace {

// A vanished peer must not end the process: sendfile has no MSG_NOSIGNAL, so the
// signal is held back on this thread while the file goes out and a SIGPIPE it raised
// is taken back before the mask is restored.
class PipeSignalHeld final {
public:
    // Whether SIGPIPE was already pending is recorded before blocking, so that the destructor does
    // not take a signal that was not raised here.
    PipeSignalHeld()
    {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        was_pending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    ~PipeSignalHeld()
    {
        // A zero timespec makes sigtimedwait take the pending SIGPIPE without waiting, before the
        // old mask is restored and would let it be delivered.
        if (raised_ && !was_pending_) {
            const timespec none{};
            sigtimedwait(&pipe_, nullptr, &none);
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    PipeSignalHeld(const PipeSignalHeld &) = delete;
    PipeSignalHeld &operator=(const PipeSignalHeld &) = delete;
    void raised() { raised_ = true; }

private:
    sigset_t pipe_{};
    sigset_t old_{};
    bool was_pending_ = false;
    bool raised_ = false;
};

} // namespace

// sendfile advances `at` itself, so the descriptor's own file offset is left unchanged; short
// sends loop until `length` bytes are out.
FileSend send_file(Socket socket, CrossFile_T *file, int64_t offset, int32_t length, int32_t *sent, int *error)
{
    const int descriptor = crossFile_Descriptor(file);
    PipeSignalHeld held;
    off_t at = static_cast<off_t>(offset);
    int32_t done = 0;
    while (done < length) {
        const ssize_t n = sendfile(socket, descriptor, &at, static_cast<size_t>(length - done));
        if (n < 0) {
            const int e = errno;
            if (e == EINTR)
                continue;
            // Files that cannot be spliced into a socket go through memory instead.
            if ((e == EINVAL || e == ENOSYS) && done == 0)
                return FileSend::kCannot;
            if (e == EPIPE)
                held.raised();
            *sent = done;
            *error = e;
            return FileSend::kFailed;
        }
        // sendfile returning 0 means the file ended before `length` bytes; *error 0 tells this
        // apart from a send failure.
        if (n == 0) {
            *sent = done;
            *error = 0;
            return FileSend::kFailed;
        }
        done += static_cast<int32_t>(n);
    }
    return FileSend::kSent;
}

} // namespace cross_socket_os
