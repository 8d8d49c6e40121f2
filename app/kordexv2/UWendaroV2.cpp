#include "kordexv2/UWendaroV2.h"

#include "kordexv2/UDeviceHandOver.h"
#include "kordexv2/UDiscoverThread.h"
#include "kordexv2/UKordexV2Record.h"
#include "kordexv2/UNolmakHandle.h"
#include "kordexv2/UUpdateThread.h"

#include <stdexcept>

namespace {

// The threads wake the wait when they are done; the slice only bounds a missed wake.
constexpr int kWaitSliceMs = 250;

void WaitUntilDone(TUserInterface& ui, const TThreadState& state) {
  while (!state.IsDone()) ui.WaitForEvents(kWaitSliceMs);
}

}  // namespace

bool SearchKordexV2Devices(const TNolmakLibrary& library, TUserInterface& ui, const QString& interfaceAddress,
                           const TDeviceCallback& callback) {
  TDeviceHandOver handOver(callback);  // lives on this thread, so the rows are handed over here
  const auto state = TDiscoverThread::Execute(library, interfaceAddress, &handOver);
  WaitUntilDone(ui, *state);
  if (state->Error()) std::rethrow_exception(state->Error());
  return true;
}

bool RunKordexV2Update(const TNolmakLibrary& library, TUserInterface& ui, const QString& interfaceAddress,
                       const QString& macAddress, const QString& updateFile) {
  const auto state = TUpdateThread::Execute(library, interfaceAddress, macAddress, updateFile);
  WaitUntilDone(ui, *state);
  bool result = false;
  state->GetUpdateResult(result);
  return result;
}

bool SetKordexV2NetworkSettings(const TNolmakLibrary& library, const QString& interfaceAddress,
                                const QString& macAddress, bool dhcp, const QString& ipAddress,
                                const QString& netMask, const QString& gateway) {
  TNolmakHandle handle(library, interfaceAddress);
  if (!handle) return false;
  const QByteArray address = ipAddress.toLatin1(), mask = netMask.toLatin1(), router = gateway.toLatin1();
  const int32_t result =
      library.SetNetworkParams(handle.Get(), macAddress.toLatin1().constData(), "eth0",
                               dhcp ? "dhcp" : address.constData(), dhcp ? "" : mask.constData(),
                               dhcp ? "" : router.constData());
  // Only the result's lowest byte counts.
  return (result & 0xFF) != 0;
}

bool RebootKordexV2Device(const TNolmakLibrary& library, const QString& interfaceAddress, const QString& macAddress) {
  if (library.SendReboot == nullptr) throw std::runtime_error("The camera library lacks the function nolmak_send_reboot.");
  TNolmakHandle handle(library, interfaceAddress);
  if (!handle) return false;
  // Only the result's lowest byte counts; no safe boot.
  return (library.SendReboot(handle.Get(), macAddress.toLatin1().constData(), 0) & 0xFF) != 0;
}

QString ReadKordexV2ImageVersion(const TNolmakLibrary& library, const QString& interfaceAddress,
                                 const QString& address) {
  TNolmakHandle handle(library, interfaceAddress);
  if (!handle) return {};
  DeviceInfo_T details{};
  // The record stays cleared when the camera did not deliver it, even on a result of 1.
  library.GetInfo(handle.Get(), address.toLatin1().constData(), &details, 0);
  return KordexV2ImageVersion(details);
}
