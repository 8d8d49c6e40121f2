#include "kordex/UKordexDevices.h"

#include "kordex/UDeviceIni.h"
#include "kordex/UKordexReply.h"
#include "kordex/UWendaro.h"
#include "base/UUserInterface.h"

#include <QScopedValueRollback>
#include <utility>

namespace {

const QString DeviceIniName = QStringLiteral("device.ini");

// The camera's error code of an answer, or nothing when too little of it arrived.
bool AnswerErrorCode(const TWendaroAnswer& answer, std::uint32_t& code) {
  if (answer.Data == nullptr || answer.Length < 20) return false;
  code = ReadWendaroWord(answer.Data + 16);
  return true;
}

}  // namespace

TKordexDevices::TKordexDevices(TFormWendaro& wendaro, TUserInterface& ui, TDeviceCallback addOrUpdateDevice)
    : FWendaro(wendaro), FUI(ui), FAddOrUpdateDevice(std::move(addOrUpdateDevice)) {}

quint32 TKordexDevices::CameraAddress(const QString& mac) const {
  const auto it = FAddresses.find(TargetBytes(mac));
  return it != FAddresses.end() ? it->second : 0;
}

bool TKordexDevices::Exchange(const QString& mac, int countDown, TWendaroMsg& message, TWendaroAnswer* answer) {
  // Any device on the LAN can answer a broadcast: a command believes only the camera it
  // addressed.
  const quint32 from = mac.isEmpty() ? 0 : CameraAddress(mac);
  if (!mac.isEmpty() && from == 0) return false;
  return FWendaro.ExchangeMessage(
      mac, [this](const unsigned char* a, int n) { return HandleKordexReply(a, n); }, countDown, answer, message,
      from);
}

void TKordexDevices::SearchKordexDevices() {
  TWendaroMsg message;
  InitMessage(message, CMD_DISCOVER, 0);
  FAddresses.clear();
  const QScopedValueRollback<bool> searching(FSearching, true);
  Exchange(QString(), DiscoverCountDown, message, nullptr);
}

bool TKordexDevices::HandleKordexReply(const unsigned char* answer, int length) {
  FFileDelivered = false;
  const TKordexAnswerHeader h = ReadKordexAnswerHeader(answer, length);
  if (!h.Valid) return false;
  if (std::uint64_t(length) < std::uint64_t(h.HeaderSize) + h.PayloadSize) return false;
  if (h.HeaderSize != 24 || h.PayloadSize >= 0xFFF00 || h.ErrorCode != 0) return true;
  const unsigned char* payload = answer + 24;
  if (h.Command == CMD_READ_FILE) {
    std::optional<QStringList> lines = DecodeKordexFile(payload, h.PayloadSize);
    if (!lines) return false;
    StringListReadFile = std::move(*lines);
    FFileDelivered = true;
    return true;
  }
  // Only a discovery answer describes a camera; each gets a record of its own, so that one
  // camera never shows what another reported.
  if (h.Command == CMD_DISCOVER) {
    TNetWorkInfo device;
    DecodeKordexItems(payload, h.PayloadSize, device);
    device.ANPRType = ANPR_KORDEX;
    if (FSearching) {
      const auto [it, added] = FAddresses.try_emplace(TargetBytes(device.MACAddress), FWendaro.AnswerAddress());
      if (!added && it->second != FWendaro.AnswerAddress()) it->second = 0;
    }
    if (FAddOrUpdateDevice) FAddOrUpdateDevice(device);
  }
  return true;
}

bool TKordexDevices::RebootKordexDevice(const QString& mac) {
  TWendaroMsg message;
  InitMessage(message, CMD_REBOOT, 0);
  TWendaroAnswer answer;
  const bool answered = Exchange(mac, CommandCountDown, message, &answer);
  std::uint32_t code = 0;
  const bool hasCode = AnswerErrorCode(answer, code);
  if (answered && code == 0) {
    FUI.ShowInformation(QStringLiteral(
        "Reboot requested: This may take up to 110 seconds. During this time the ANPR will shutdown running "
        "services. The reboot is performed afterwards."));
    return true;
  }
  FUI.ShowMessage(hasCode ? QStringLiteral("Error: failed to reboot device (errcode=%1)").arg(std::int32_t(code))
                          : QStringLiteral("Error: failed to reboot device (no answer)"));
  return false;
}

bool TKordexDevices::ReadKordexFile(const QString& mac, const QString& fileName) {
  TWendaroMsg message;
  InitMessage(message, CMD_READ_FILE, 0);
  AddMessageString(message, fileName.toLatin1());
  FFileDelivered = false;
  TWendaroAnswer answer;
  return Exchange(mac, CommandCountDown, message, &answer) && FFileDelivered;
}

bool TKordexDevices::WriteKordexFile(const QString& mac, const QString& fileName) {
  TWendaroMsg message;
  InitMessage(message, CMD_WRITE_FILE, 0);
  AddMessageString(message, fileName.toLatin1());
  QByteArray content;
  for (const QString& line : StringListWriteFile) content += line.toLatin1() + "\r\n";
  AddMessageWord(message, std::uint32_t(content.size()));
  AddMessageString(message, content);
  TWendaroAnswer answer;
  std::uint32_t code = 0;
  return Exchange(mac, CommandCountDown, message, &answer) && AnswerErrorCode(answer, code) && code == 0;
}

bool TKordexDevices::WriteKordexNetworkSettings(const QString& mac, const TNetWorkInfo& settings) {
  StringListReadFile.clear();
  StringListWriteFile.clear();
  if (!ReadKordexFile(mac, DeviceIniName)) return false;
  StringListWriteFile = RewriteDeviceIni(StringListReadFile, settings);
  return WriteKordexFile(mac, DeviceIniName);
}
