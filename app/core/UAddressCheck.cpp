/*
 * Checks a proposed camera address in three steps that AddressRefusal runs in order, stopping at
 * the first refusal: the address against its netmask and gateway, against the other cameras in the
 * device table, then against the network through a probe. An empty string means no refusal.
 * ProbeHost tries TCP connections to three ports side by side, then an ICMP echo; ProbeAside runs
 * a probe through RunAside with the user interface.
 */
#include "core/UAddressCheck.h"

#include "core/UDeviceTable.h"
#include "core/UPing.h"
#include "base/UText.h"
#include "base/UUserInterface.h"


#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QTcpSocket>

#include <array>
#include <memory>

std::optional<std::uint32_t> ParseIPv4(const QString& text) {
  quint32 value = 0;
  if (!ParseIPv4(text, value)) return std::nullopt;
  return value;
}

namespace {

// The number of leading one bits, or nothing when the mask has a one after a zero.
std::optional<int> PrefixOf(std::uint32_t mask) {
  int prefix = 0;
  while (prefix < 32 && (mask & (0x80000000u >> prefix)) != 0) ++prefix;
  if (prefix < 32 && (mask << prefix) != 0) return std::nullopt;
  return prefix;
}

QString SubnetRefusal(const TAddressChange& change) {
  const auto address = ParseIPv4(change.Address);
  if (!address) return QCoreApplication::translate("AddressCheck", "%1 is no IPv4 address").arg(change.Address);
  const auto mask = ParseIPv4(change.NetMask);
  const auto prefix = mask ? PrefixOf(*mask) : std::nullopt;
  if (!prefix) return QCoreApplication::translate("AddressCheck", "%1 is no netmask").arg(change.NetMask);
  const auto gateway = ParseIPv4(change.Gateway);
  if (!gateway) return QCoreApplication::translate("AddressCheck", "the gateway %1 is no IPv4 address").arg(change.Gateway);
  // A camera without a gateway reaches only its own subnet; there is nothing to compare.
  if (*gateway == 0) return {};
  if ((*address & *mask) != (*gateway & *mask))
    return QCoreApplication::translate("AddressCheck", "the address %1 lies outside the subnet %2/%3 of the gateway %4")
        .arg(change.Address, QHostAddress(*gateway & *mask).toString())
        .arg(*prefix)
        .arg(change.Gateway);
  if (*address == *gateway) return QCoreApplication::translate("AddressCheck", "the address %1 is the gateway's own").arg(change.Address);
  // Point-to-point subnets have no network or broadcast address to avoid.
  if (*prefix <= 30) {
    if ((*address & ~*mask) == 0)
      return QCoreApplication::translate("AddressCheck", "the address %1 is the network address of its subnet").arg(change.Address);
    if ((*address & ~*mask) == ~*mask)
      return QCoreApplication::translate("AddressCheck", "the address %1 is the broadcast address of its subnet").arg(change.Address);
  }
  return {};
}

// Refuses an address another row already shows; a row with the changed camera's own MAC is
// skipped, and the first other match is named.
QString TableRefusal(const TAddressChange& change, const TDeviceTableModel& table) {
  for (int row = 0; row < table.rowCount(); ++row) {
    if (table.Cell(row, colIPADDR) != change.Address) continue;
    const QString other = table.Cell(row, colMACADDR);
    if (SameMAC(other, change.MACAddress)) continue;
    return QCoreApplication::translate("AddressCheck", "the address %1 is held by the %2 camera %3 in the table")
        .arg(change.Address, table.Cell(row, colTYP),
             other.isEmpty() ? QCoreApplication::translate("AddressCheck", "without a MAC address") : other);
  }
  return {};
}

}  // namespace

QString AddressRefusal(const TAddressChange& change, const TDeviceTableModel& table, const THostProbe& probe) {
  if (QString found = SubnetRefusal(change); !found.isEmpty()) return found;
  if (QString found = TableRefusal(change, table); !found.isEmpty()) return found;
  // No probe when the address stays the same, as the camera itself would answer, or when none is
  // given.
  if (change.Address == change.OldAddress || !probe) return {};
  const THostFound found = probe(change.Address);
  if (!found.Answer.isEmpty()) return QCoreApplication::translate("AddressCheck", "a host answers at %1 (%2)").arg(change.Address, found.Answer);
  // Silence proves nothing when no echo could be sent, so the change is refused.
  if (!found.EchoSent)
    return QCoreApplication::translate("AddressCheck",
               "nothing answered at %1 over TCP, and no ICMP echo could be sent to look further (neither a "
               "ping socket nor the ping tool could send one)")
        .arg(change.Address);
  return {};
}

THostFound ProbeHost(const QString& address, int timeoutMs, const QString& pingTool) {
  const QHostAddress host(address);
  if (host.protocol() != QAbstractSocket::IPv4Protocol) return {};
  static constexpr std::array<quint16, 3> kPorts{80, 22, 42000};
  // All three attempts run side by side, so the probe takes one time-out, not three.
  std::array<std::unique_ptr<QTcpSocket>, kPorts.size()> sockets;
  for (std::size_t i = 0; i < kPorts.size(); ++i) {
    sockets[i] = std::make_unique<QTcpSocket>();
    // The address itself is asked, never a proxy, which would answer for any address.
    sockets[i]->setProxy(QNetworkProxy::NoProxy);
    sockets[i]->connectToHost(host, kPorts[i]);
  }
  QElapsedTimer clock;
  clock.start();
  for (std::size_t i = 0; i < kPorts.size(); ++i) {
    QTcpSocket& socket = *sockets[i];
    // What is left of one time-out, at least 1 ms, as the sockets started together: with 1000 ms
    // and 700 ms spent waiting on port 80, port 22 gets 300 ms.
    socket.waitForConnected(int(std::max<qint64>(1, timeoutMs - clock.elapsed())));
    if (socket.state() == QAbstractSocket::ConnectedState)
      return {QCoreApplication::translate("AddressCheck", "TCP port %1 accepted a connection").arg(kPorts[i])};
    // A refusal also shows a host is there, so it counts as an answer.
    if (socket.error() == QAbstractSocket::ConnectionRefusedError)
      return {QCoreApplication::translate("AddressCheck", "TCP port %1 refused the connection").arg(kPorts[i])};
  }
  switch (SendEcho(address, timeoutMs, pingTool)) {
    case TEcho::Answered: return {QCoreApplication::translate("AddressCheck", "it answered an ICMP echo")};
    case TEcho::Silent: return {};
    case TEcho::NotSent: break;
  }
  // Neither TCP nor an echo could tell, so EchoSent is false and AddressRefusal refuses.
  return {QString(), false};
}

THostFound ProbeAside(const THostProbe& probe, const QString& address, TUserInterface& ui) {
  // The probe runs through RunAside with the given user interface, and its result is passed back.
  return RunAside<THostFound>(ui, [&] { return probe(address); });
}
