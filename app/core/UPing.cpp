#include "core/UPing.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

bool EchoAnswered(const QString& address, int timeoutMs) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  if (inet_pton(AF_INET, address.toLatin1().constData(), &to.sin_addr) != 1) return false;
  // A datagram ICMP socket needs no privilege where ping_group_range admits the user; the
  // kernel fills the identifier and the checksum, and hands back only our own replies.
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (fd < 0) return false;
  icmphdr echo{};
  echo.type = ICMP_ECHO;
  echo.un.echo.sequence = htons(1);
  bool answered = false;
  if (sendto(fd, &echo, sizeof echo, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) == sizeof echo) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, int(left.count())) <= 0) break;
      unsigned char reply[128];
      sockaddr_in from{};
      socklen_t length = sizeof from;
      const ssize_t n = recvfrom(fd, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from), &length);
      // Only a reply from the address asked counts.
      if (n >= ssize_t(sizeof(icmphdr)) && from.sin_addr.s_addr == to.sin_addr.s_addr && reply[0] == ICMP_ECHOREPLY) {
        answered = true;
        break;
      }
    }
  }
  close(fd);
  return answered;
}
