/*
 * Gives a plain TCP baseline for the benchmark. rawSink listens on a fixed port, drains each
 * connection and answers with one byte. startRawSink runs this program as that sink inside the
 * camera's network namespace. rawTransfer times connect, sendfile and the acknowledgement. The
 * sink must be started before the first transfer.
 */
#include "raw_tcp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr uint16_t kSinkPort = 42100;

sockaddr_in addressOf(const char *ip, uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, ip, &a.sin_addr);
    return a;
}

} // namespace

int rawSink(const char *ip)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in a = addressOf(ip, kSinkPort);
    if (bind(listener, reinterpret_cast<const sockaddr *>(&a), sizeof a) != 0 || listen(listener, 4) != 0) {
        perror("sink");
        return 1;
    }
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const int fd = accept(listener, nullptr, nullptr);
        if (fd < 0)
            return 1;
        // Reads until the sender shuts its side (recv gives 0) or an error occurs; the data is
        // discarded.
        while (recv(fd, buffer.data(), buffer.size(), 0) > 0) {
        }
        const char ack = 1;
        // MSG_NOSIGNAL keeps a peer that has gone from killing the sink with SIGPIPE.
        send(fd, &ack, 1, MSG_NOSIGNAL);
        close(fd);
    }
}

pid_t startRawSink(const char *self, const char *camNs, const char *ip)
{
    const pid_t pid = fork();
    if (pid == 0) {
        // 127 is returned if exec fails.
        execlp("ip", "ip", "netns", "exec", camNs, self, "--sink", ip, nullptr);
        _exit(127);
    }
    // Time to listen before the first transfer.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return pid;
}

double rawTransfer(const char *ip, const std::string &file, size_t size)
{
    using Clock = std::chrono::steady_clock;
    const int in = open(file.c_str(), O_RDONLY);
    // The time includes socket creation and connect.
    const Clock::time_point start = Clock::now();
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in a = addressOf(ip, kSinkPort);
    bool ok = in >= 0 && connect(fd, reinterpret_cast<const sockaddr *>(&a), sizeof a) == 0;
    off_t at = 0;
    while (ok && static_cast<size_t>(at) < size)
        ok = sendfile(fd, in, &at, size - static_cast<size_t>(at)) > 0;
    // Shutting the writing side makes the sink's recv return 0, so it sends its acknowledgement.
    shutdown(fd, SHUT_WR);
    char ack = 0;
    ok = ok && recv(fd, &ack, 1, 0) == 1;
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    close(fd);
    if (in >= 0)
        close(in);
    // -1 marks any failed step.
    return ok ? ms : -1;
}
