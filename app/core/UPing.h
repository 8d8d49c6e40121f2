// One ICMP echo through an unprivileged ping socket: the only platform code of the address
// checks.
#pragma once

#include <QString>

// True when the IPv4 address answered an echo within timeoutMs. False also where the system
// allows no unprivileged ping socket.
bool EchoAnswered(const QString& address, int timeoutMs);
