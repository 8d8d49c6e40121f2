// The checks a new camera address passes before it is sent: an address that another camera of
// the table holds, at which a host answers, or that lies outside the gateway's subnet would
// strand the camera, or another device, where nobody looks for it.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class TDeviceTableModel;
class TUserInterface;

// The camera and the static settings it is to take.
struct TAddressChange final {
  QString MACAddress;
  QString OldAddress;  // where the camera answers now: a host found there is the camera itself
  QString Address;
  QString NetMask;
  QString Gateway;
};

// What a probe found at an address.
struct THostFound final {
  // What answered, in a few words ("TCP port 22 refused the connection"); empty when nothing did.
  QString Answer;
  // False when no ICMP echo could be sent: a host that answers only echoes would go unseen.
  bool EchoSent = true;
};
using THostProbe = std::function<THostFound(const QString& address)>;

// What the checks found, one clause for the user; empty when the address may be taken. The
// probe runs only when the table and the subnet leave nothing to object to, and never at the
// camera's own address. A probe that could not look by ICMP echo and found nothing otherwise
// is reported too: the address is not known to be free.
QString AddressRefusal(const TAddressChange& change, const TDeviceTableModel& table, const THostProbe& probe);

// An IPv4 address in dotted decimal, four parts of 0 to 255, as a host-order number.
std::optional<std::uint32_t> ParseIPv4(const QString& text);

// Knocks at the address: TCP connection attempts to ports 80, 22 and 42000, where a connection
// and a refusal both mean a host is there, then an ICMP echo as SendEcho sends it (pingTool as
// there); each waits at most timeoutMs.
THostFound ProbeHost(const QString& address, int timeoutMs, const QString& pingTool = {});

// Runs the probe on a thread of its own while the calling thread waits on its events through
// ui, so that a window stays responsive for the probe's time-outs; gives what it found and
// raises what it raised.
THostFound ProbeAside(const THostProbe& probe, const QString& address, TUserInterface& ui);
