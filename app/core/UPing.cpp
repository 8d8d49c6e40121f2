#include "core/UPing.h"

#include "core/UAddressCheck.h"
#include "kivo/UExecute.h"

#include <QHostAddress>
#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>

namespace {

// Beyond its own time-out, what the tool may take to start and end before it is ended.
constexpr int kToolGraceMs = 2000;

// Through a datagram ICMP socket, which needs no privilege where ping_group_range admits the
// user; the kernel fills the identifier and the checksum, and hands back only our own replies.
// Nothing when the system refuses the socket or the echo.
std::optional<TEcho> EchoBySocket(std::uint32_t address, int timeoutMs) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(address);
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (fd < 0) return std::nullopt;
  icmphdr echo{};
  echo.type = ICMP_ECHO;
  echo.un.echo.sequence = htons(1);
  std::optional<TEcho> outcome;
  if (sendto(fd, &echo, sizeof echo, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) == sizeof echo) {
    outcome = TEcho::Silent;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, int(left.count())) <= 0) break;
      unsigned char reply[128];
      sockaddr_in from{};
      socklen_t length = sizeof from;
      const ssize_t n = recvfrom(fd, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from), &length);
      // Only a reply from the address asked counts.
      if (n >= ssize_t(sizeof(icmphdr)) && from.sin_addr.s_addr == to.sin_addr.s_addr && reply[0] == ICMP_ECHOREPLY) {
        outcome = TEcho::Answered;
        break;
      }
    }
  }
  close(fd);
  return outcome;
}

// Through the ping tool: one echo, numeric output, the reply awaited for timeoutMs. Its exit
// status tells: 0 a reply came, 1 none came, anything else it could not send one.
TEcho EchoByTool(std::uint32_t address, int timeoutMs, const QString& pingTool) {
  // The address goes as the number's own dotted text, after "--": nothing typed reaches the
  // tool as an option. Its time-out is read as a decimal number, which other locales would
  // spell differently.
  const QStringList arguments{QStringLiteral("-n"), QStringLiteral("-q"),
                              QStringLiteral("-c"), QStringLiteral("1"),
                              QStringLiteral("-W"), QString::number(std::max(timeoutMs, 1) / 1000.0, 'f', 3),
                              QStringLiteral("--"), QHostAddress(address).toString()};
  QString commandLine = QuotedArgument(pingTool.isEmpty() ? QStringLiteral("ping") : pingTool);
  for (const QString& argument : arguments) commandLine += QLatin1Char(' ') + QuoteArgument(argument);
  QString output, errorOutput;
  int status = -1;
  RunProcess(commandLine, output, errorOutput, std::uint32_t(timeoutMs + kToolGraceMs), {}, {}, &status,
             {QStringLiteral("LC_ALL=C")});
  switch (status) {
    case 0: return TEcho::Answered;
    case 1: return TEcho::Silent;
    default: return TEcho::NotSent;
  }
}

}  // namespace

TEcho SendEcho(const QString& address, int timeoutMs, const QString& pingTool) {
  const std::optional<std::uint32_t> target = ParseIPv4(address);
  if (!target) return TEcho::NotSent;
  if (const std::optional<TEcho> bySocket = EchoBySocket(*target, timeoutMs)) return *bySocket;
  return EchoByTool(*target, timeoutMs, pingTool);
}
