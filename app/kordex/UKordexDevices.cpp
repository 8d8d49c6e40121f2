/*
 * Runs KORDEX discovery and commands over the Wendaro transport. Discovery answers pass through
 * TakeDiscoveryAnswer, which records in FAddresses the address each MAC answered from. Exchange
 * looks that address up and accepts replies only from it, so a command to a camera works only
 * after a search has found it at exactly one address. FSearchesUnderWay is a weak pointer; each
 * running search holds a shared copy of it, which lets StartSearch tell a new round of searches
 * from one joining searches already under way. Writing the network settings reads device.ini
 * first, rewrites it in memory and sends it back whole.
 */
#include "kordex/UKordexDevices.h"

#include "kordex/UDeviceIni.h"
#include "kordex/UKordexReply.h"
#include "kordex/UKordexSearch.h"
#include "kordex/UWendaro.h"
#include "base/UProbeWindow.h"
#include "base/UUserInterface.h"

#include <QCoreApplication>
#include <QSet>
#include <functional>
#include <utility>

namespace {

// One name serves the read and the write of the network settings, so both always act on the same
// file.
const QString DeviceIniName = QStringLiteral("device.ini");

// Whether the camera answered whole and without an error code.
bool Done(const std::optional<TKordexAnswer>& answer) {
  // A reply that arrived whole but carries an error code counts as failed, just like no reply at
  // all.
  return answer && answer->Whole && answer->Header.ErrorCode == 0;
}

}  // namespace

TKordexDevices::TKordexDevices(TFormWendaro& wendaro, TUserInterface& ui, TDeviceCallback addOrUpdateDevice)
    : FWendaro(wendaro), FUI(ui), FAddOrUpdateDevice(std::move(addOrUpdateDevice)) {}

// A return of 0 covers both a MAC that was never found and one seen at two addresses; Exchange
// refuses both alike.
quint32 TKordexDevices::CameraAddress(const QString& mac) const {
  const auto it = FAddresses.find(TargetBytes(mac));
  return it != FAddresses.end() ? it->second : 0;
}

// An empty MAC skips the lookup and passes 0 as the sender; a non-empty MAC without a known
// address sends nothing.
std::optional<TKordexAnswer> TKordexDevices::Exchange(const QString& mac, int countDown, TWendaroMsg& message) {
  // Any device on the LAN can answer a broadcast: a command believes only the camera it
  // addressed.
  const quint32 from = mac.isEmpty() ? 0 : CameraAddress(mac);
  if (!mac.isEmpty() && from == 0) return std::nullopt;
  std::optional<TKordexAnswer> last;
  FWendaro.ExchangeMessage(
      mac,
      [&](const unsigned char* a, int n) {
        // Each reply replaces the one before, so the result is the latest reply; the callback
        // reports whether that reply was complete.
        last = HandleKordexReply(a, n);
        return last->Whole;
      },
      countDown, message, from);
  // No value means no reply arrived at all; a reply that was cut short still comes back, with
  // Whole false.
  return last;
}

void TKordexDevices::SearchKordexDevices() {
  // The search is owned here, and the lambdas below refer to it, so it lives exactly as long as
  // WaitUntilOver runs.
  const std::unique_ptr<TKordexSearch> search = StartSearch(FWendaro.LocalAddress(), FAddOrUpdateDevice);
  WaitUntilOver(FUI, [&] { return search->Running(); }, [&] { search->Cancel(); }, {});
}

std::unique_ptr<TKordexSearch> TKordexDevices::StartSearch(const QString& localAddress, TDeviceCallback sink) {
  // The lock succeeds only while some search still holds its copy; if none does, this search opens
  // a new round and the previous round's addresses are dropped.
  std::shared_ptr<void> underWay = FSearchesUnderWay.lock();
  if (!underWay) {
    FAddresses.clear();
    // The char is never read; it exists only so that the pointer's owner count shows whether a
    // search is alive.
    underWay = std::make_shared<char>();
    FSearchesUnderWay = underWay;
  }
  // The set of answers already taken lives inside this one search's callback, so repeats are
  // filtered per search, not across searches.
  return std::make_unique<TKordexSearch>(
      localAddress,
      [this, sink = std::move(sink), taken = QSet<QByteArray>()](const unsigned char* answer, int length,
                                                                   quint32 from) mutable -> bool {
        const std::optional<TNetWorkInfo> camera = TakeDiscoveryAnswer(answer, length, from);
        if (!camera) return false;
        // The same camera answering the request again from the same address is one camera.
        QByteArray key = TargetBytes(camera->MACAddress);
        // The key is the MAC's target bytes followed by the four address bytes as they lie in
        // memory. One MAC answering from two addresses therefore makes two keys and reaches the
        // sink twice.
        key.append(reinterpret_cast<const char*>(&from), sizeof from);
        if (taken.contains(key)) return false;
        taken.insert(key);
        if (sink) sink(*camera);
        return true;
      },
      std::move(underWay), ProgressLines());
}

std::function<void(const QString& line)> TKordexDevices::ProgressLines() const {
  // The function captures a reference to FUI, so it must not outlive this object.
  return [&ui = FUI](const QString& line) { ui.AppendProgress(line); };
}

std::unique_ptr<TKordexSearch> TKordexDevices::StartFollowRound(const QString& localAddress, const QString& mac,
                                                                TDeviceCallback sink) {
  const QByteArray followed = TargetBytes(mac);
  // The followed camera is learnt again, by the rule of every search: a device that answers
  // in its name from another address makes it reachable by neither.
  FAddresses.erase(followed);
  return std::make_unique<TKordexSearch>(
      localAddress,
      [this, followed, sink = std::move(sink)](const unsigned char* answer, int length, quint32 from) -> bool {
        // The answer is decoded directly, not through TakeDiscoveryAnswer, so answers from other
        // cameras neither change FAddresses nor reach the device callback.
        std::optional<TNetWorkInfo> camera = DecodeKordexAnswer(answer, length).Device;
        if (!camera || TargetBytes(camera->MACAddress) != followed) return false;
        LearnAddress(followed, from);
        if (sink) sink(*camera);
        return true;
      },
      std::shared_ptr<void>(), ProgressLines());
}

TKordexAnswer TKordexDevices::HandleKordexReply(const unsigned char* answer, int length) {
  TKordexAnswer decoded = DecodeKordexAnswer(answer, length);
  // Only a discovery reply decodes to a device, so other commands never reach the callback.
  if (decoded.Device && FAddOrUpdateDevice) FAddOrUpdateDevice(*decoded.Device);
  return decoded;
}

std::optional<TNetWorkInfo> TKordexDevices::TakeDiscoveryAnswer(const unsigned char* answer, int length,
                                                                quint32 from) {
  TKordexAnswer decoded = DecodeKordexAnswer(answer, length);
  // Each discovery answer is a record of its own, so that one camera never shows what another
  // reported.
  if (!decoded.Device) return std::nullopt;
  // A camera that answers every request from its address stays one camera; one MAC from two
  // addresses is reachable by neither.
  LearnAddress(TargetBytes(decoded.Device->MACAddress), from);
  return std::move(decoded.Device);
}

void TKordexDevices::LearnAddress(const QByteArray& target, quint32 from) {
  const auto [it, added] = FAddresses.try_emplace(target, from);
  if (!added && it->second != from) it->second = 0;
}

bool TKordexDevices::RebootKordexDevice(const QString& mac) {
  TWendaroMsg message;
  InitMessage(message, CMD_REBOOT, 0);
  const std::optional<TKordexAnswer> answer = Exchange(mac, CommandCountDown, message);
  if (Done(answer)) {
    FUI.ShowInformation(QCoreApplication::translate("KordexDevices",
        "Reboot requested: This may take up to 110 seconds. During this time the ANPR will shutdown running "
        "services. The reboot is performed afterwards."));
    return true;
  }
  // Valid is false when fewer than six header words arrived; in that case, as with no reply at
  // all, no error code can be shown.
  FUI.ShowMessage(
      answer && answer->Header.Valid
          ? QCoreApplication::translate("KordexDevices", "Error: failed to reboot device (errcode=%1)").arg(std::int32_t(answer->Header.ErrorCode))
          : QCoreApplication::translate("KordexDevices", "Error: failed to reboot device (no answer)"));
  return false;
}

std::optional<QStringList> TKordexDevices::ReadKordexFile(const QString& mac, const QString& fileName) {
  TWendaroMsg message;
  InitMessage(message, CMD_READ_FILE, 0);
  // The name goes out as Latin-1 bytes, the same one-byte-per-character mapping that
  // DecodeKordexFile uses for file contents.
  AddMessageString(message, fileName.toLatin1());
  const std::optional<TKordexAnswer> answer = Exchange(mac, CommandCountDown, message);
  // File is set only for a read-file reply that decoded whole, so a refusal or a damaged file
  // yields no value.
  return answer ? answer->File : std::nullopt;
}

bool TKordexDevices::WriteKordexFile(const QString& mac, const QString& fileName, const QStringList& lines) {
  TWendaroMsg message;
  InitMessage(message, CMD_WRITE_FILE, 0);
  AddMessageString(message, fileName.toLatin1());
  QByteArray content;
  // Latin-1 turns each character back into the byte it was read as, which keeps device.ini's other
  // bytes unchanged when the file is written back.
  for (const QString& line : lines) content += line.toLatin1() + "\r\n";
  // The byte count goes ahead of the content, the same shape DecodeKordexFile expects when
  // reading: a length word, then the text.
  AddMessageWord(message, std::uint32_t(content.size()));
  AddMessageString(message, content);
  return Done(Exchange(mac, CommandCountDown, message));
}

std::optional<QString> TKordexDevices::AddressAfterReboot(const QString& mac) {
  const std::optional<QStringList> lines = ReadKordexFile(mac, DeviceIniName);
  // A failed read and an invalid address both give no value; an empty string means the camera uses
  // DHCP.
  return lines ? DeviceIniAddress(*lines) : std::nullopt;
}

bool TKordexDevices::WriteKordexNetworkSettings(const QString& mac, const TNetWorkInfo& settings) {
  const std::optional<QStringList> lines = ReadKordexFile(mac, DeviceIniName);
  // The write runs only when the read succeeded, so a file that could not be read is never
  // replaced.
  return lines && WriteKordexFile(mac, DeviceIniName, RewriteDeviceIni(*lines, settings));
}
