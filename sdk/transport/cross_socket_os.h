/* The operating system's half of the socket layer: its socket headers, and the few
 * calls in which POSIX sockets and Winsock differ. cross_socket.cpp holds the layer's
 * logic once; cross_socket_os.cpp (POSIX) or cross_socket_os_win.cpp (Winsock 2)
 * gives it these calls. Internal to the transport folder, whose NTCP client also
 * reads a datagram sender's address. */
#ifndef NOLMAK_TRANSPORT_CROSS_SOCKET_OS_H
#define NOLMAK_TRANSPORT_CROSS_SOCKET_OS_H

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#endif

#include <cstdint>
#include <string>

#include "runtime/cross_file.h"

namespace cross_socket_os {

#ifdef _WIN32
using Socket = SOCKET;
using PollEntry = WSAPOLLFD;
#else
using Socket = int;
using PollEntry = pollfd;
#endif
/* The invalid socket value: all ones. */
inline constexpr Socket kInvalid = static_cast<Socket>(~static_cast<uintptr_t>(0));

/* Starts the platform socket library (version 2.2 on Windows). */
bool start();

/* A new IPv4 socket (stream or datagram) that child processes do not inherit. */
Socket open(bool stream);
/* Closes a socket or a wake end; false when the system refuses. */
bool close(Socket socket);
bool set_blocking(Socket socket, bool blocking);
bool set_option(Socket socket, int level, int name, int value);

/* The last socket error of this thread, and its classes. */
int last_error();
bool interrupted(int error);
bool would_block(int error);
bool connection_reset(int error);
bool no_longer_valid(int error);
/* A connect refused this way is already under way or done. */
bool connect_under_way(int error);
std::string error_text(int error);

/* accept() of one connection; kInvalid and last_error() when none. */
Socket accept(Socket listener, sockaddr_in *from);
/* send, sendto, recv (without waiting when `dont_wait`), recvfrom: the byte count, or
 * -1 and last_error(). A peer that went away gives an error, never a signal. */
long send(Socket socket, const void *data, int32_t length);
long send_to(Socket socket, const void *data, int32_t length, const sockaddr_in &to);
long receive(Socket socket, void *buffer, int32_t length, bool dont_wait);
long receive_from(Socket socket, void *buffer, int32_t length, sockaddr_in *from);

/* Ends a connection in both directions; a call blocked on it on another thread returns. */
void shutdown(Socket socket);

/* Waits for the events of `count` entries, up to `timeout_ms` (<0: for ever); a
 * signal does not shorten the wait. >0 ready, 0 time-out, <0 error (last_error()). */
int wait_any(PollEntry *entries, int count, int timeout_ms);

/* A wake channel: something written to `ends[1]` makes `ends[0]` readable. */
bool wake_open(Socket ends[2]);
void wake_send(Socket write_end);
/* Takes every wake waiting, so that one wake ends one wait. */
void wake_drain(Socket read_end);

/* Sends `length` bytes of an open file from `offset` straight from the file to the
 * socket. kCannot: this file or system cannot; nothing was sent. kFailed: `*sent`
 * bytes went out, then the send failed with `*error` (0: the file ended). */
enum class FileSend { kSent, kCannot, kFailed };
FileSend send_file(Socket socket, CrossFile_T *file, int64_t offset, int32_t length, int32_t *sent, int *error);

} // namespace cross_socket_os

#endif
