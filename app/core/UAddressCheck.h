// The checks a new camera address passes before it is sent: an address that another camera of
// the table holds, at which a host answers, or that lies outside the gateway's subnet would
// strand the camera, or another device, where nobody looks for it.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class TDeviceTableModel;

// The camera and the static settings it is to take.
struct TAddressChange final {
  QString MACAddress;
  QString OldAddress;  // where the camera answers now: a host found there is the camera itself
  QString Address;
  QString NetMask;
  QString Gateway;
};

// What answers at the address, in a few words ("TCP port 22 refused the connection"); empty
// when nothing did.
using THostProbe = std::function<QString(const QString& address)>;

// What the checks found, one clause for the user; empty when the address may be taken. The
// probe runs only when the table and the subnet leave nothing to object to, and never at the
// camera's own address.
QString AddressRefusal(const TAddressChange& change, const TDeviceTableModel& table, const THostProbe& probe);

// An IPv4 address in dotted decimal, four parts of 0 to 255, as a host-order number.
std::optional<std::uint32_t> ParseIPv4(const QString& text);

// Knocks at the address without privileges: TCP connection attempts to ports 80, 22 and 42000,
// where a connection and a refusal both mean a host is there, and an ICMP echo where the
// system allows unprivileged ping sockets; each waits at most timeoutMs.
QString ProbeHost(const QString& address, int timeoutMs);
