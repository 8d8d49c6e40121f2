// The KORDEX operations of the program: discovery, the answer handler, reading and writing
// camera files, the network settings and the reboot. Everything the user sees goes through the
// seam, so the operations also run headless.
#pragma once

#include "kordex/UKordexReply.h"
#include "base/UTypes.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class TFormWendaro;
class TKordexSearch;
class TUserInterface;
struct TWendaroMsg;

class TKordexDevices final {
 public:
  static constexpr int DiscoverCountDown = 10;  // about one second of silence ends a search
  static constexpr int CommandCountDown = 1;    // a command's answer must begin within 100 ms

  TKordexDevices(TFormWendaro& wendaro, TUserInterface& ui, TDeviceCallback addOrUpdateDevice);

  // One discovery to every camera from the transport's interface, waiting until it ends;
  // each camera that answers reaches the device callback. The address each camera answered
  // from is kept: a command to a camera takes answers only from there.
  void SearchKordexDevices();
  // Starts a discovery from the interface address and returns at once; each camera that
  // answers reaches sink while the caller runs the search (TKordexSearch), once for each
  // address it answers from, however many requests it answers. Searches that run
  // at the same time keep the addresses of them all; the first to start forgets those of the
  // last search. The search must end before this object goes. Throws std::runtime_error when
  // the socket cannot be bound or the first request not sent; a repeated request that cannot
  // be sent is a progress line of the user interface, and the search goes on.
  std::unique_ptr<TKordexSearch> StartSearch(const QString& localAddress, TDeviceCallback sink);
  // A round of a follow: a discovery whose answers of the camera with that MAC alone reach the
  // sink. It keeps what the last search learnt of every other camera; the followed camera's
  // address becomes the one it answers from now.
  std::unique_ptr<TKordexSearch> StartFollowRound(const QString& localAddress, const QString& mac,
                                                  TDeviceCallback sink);

  // The reply callback of every KORDEX command: the answer decoded (see TKordexAnswer); a
  // camera record in it also reaches the device callback.
  TKordexAnswer HandleKordexReply(const unsigned char* answer, int length);
  // One discovery answer from the IPv4 address: decoded and its camera's address kept; the
  // camera, when the answer holds one.
  std::optional<TNetWorkInfo> TakeDiscoveryAnswer(const unsigned char* answer, int length, quint32 from);

  // Each command goes to a camera that the last search found, and counts only what comes from
  // the address it answered that search from, naming its MAC; for a camera it did not find
  // (or found at two addresses) nothing is sent and the command fails.

  // Shows its own outcome: the reboot notice, or the error with the camera's error code.
  bool RebootKordexDevice(const QString& mac);
  // The lines of the file, when the camera delivered it whole.
  std::optional<QStringList> ReadKordexFile(const QString& mac, const QString& fileName);
  // Writes the lines, each ended by CR LF; true when the camera answered without an error code.
  bool WriteKordexFile(const QString& mac, const QString& fileName, const QStringList& lines);
  // Reads device.ini, writes the record's host name, address, netmask, gateway and DHCP flag
  // into it and writes it back; nothing is written when the read fails.
  bool WriteKordexNetworkSettings(const QString& mac, const TNetWorkInfo& settings);
  // Where the camera answers after its next reboot, by the settings of its device.ini (empty
  // for DHCP); nothing when the file cannot be read or names no valid address.
  std::optional<QString> AddressAfterReboot(const QString& mac);

 private:
  // The last complete answer of the exchange, decoded; nothing when none came.
  std::optional<TKordexAnswer> Exchange(const QString& mac, int countDown, TWendaroMsg& message);
  // Keeps the address a camera answered from: one MAC from two addresses is reachable by neither.
  void LearnAddress(const QByteArray& target, quint32 from);
  // A search's warnings go to the user interface as progress lines.
  std::function<void(const QString& line)> ProgressLines() const;
  // The address the camera of the MAC text answered the last search from; 0 when none or more.
  quint32 CameraAddress(const QString& mac) const;

  TFormWendaro& FWendaro;
  TUserInterface& FUI;
  TDeviceCallback FAddOrUpdateDevice;
  // Alive while a search runs: held by each search under way.
  std::weak_ptr<void> FSearchesUnderWay;
  // Target bytes of each MAC found by the last search -> the address it answered from (0 when
  // two addresses answered for it).
  std::map<QByteArray, quint32> FAddresses;
};
