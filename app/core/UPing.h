// One ICMP echo with what the system allows: the only platform code of the address checks.
#pragma once

#include <QString>

// What became of one echo.
enum class TEcho {
  Answered,  // the address replied
  Silent,    // the echo went out and nothing replied in time
  NotSent,   // neither a ping socket nor the ping tool could send one
};

// Sends one ICMP echo to the IPv4 address and waits at most timeoutMs for its reply. Where the
// system admits the user to unprivileged ping sockets (net.ipv4.ping_group_range) one of those
// is used; where it refuses the socket or the echo, the system's ping tool, which carries the
// privilege to send echoes itself (pingTool names it; empty: the one found on PATH). The tool
// runs as the program's other tools run (RunProcess), with a time-out of its own, and is ended
// if it overruns it.
TEcho SendEcho(const QString& address, int timeoutMs, const QString& pingTool = {});
