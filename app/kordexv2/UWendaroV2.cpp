#include "kordexv2/UWendaroV2.h"

#include "kordexv2/UDeviceHandOver.h"
#include "kordexv2/UDiscoverThread.h"
#include "kordexv2/UKordexV2Record.h"
#include "kordexv2/UNolmakHandle.h"
#include "kordexv2/UUpdateThread.h"
#include "base/UProbeWindow.h"


#include <QCoreApplication>
#include <stdexcept>

namespace {

// The threads wake the wait when they are done; the slice only bounds a missed wake.
constexpr int kWaitSliceMs = 250;

}  // namespace

TKordexV2Search::TKordexV2Search(const TNolmakLibrary& library, const QString& interfaceAddress,
                                 TDeviceCallback callback)
    : FCallback(std::move(callback)),
      FHandOver(std::make_shared<TDeviceHandOver>()),
      FState(TDiscoverThread::Execute(library, interfaceAddress, FHandOver)) {}

TKordexV2Search::~TKordexV2Search() {
  if (!FOver) Cancel();
}

bool TKordexV2Search::Running() {
  // A cancelled search is over for its caller; the thread finishes the library's window on
  // its own and hands over nothing more.
  if (FOver || FCancelled) return false;
  // Read first: a row handed over before the end has had its callback by then.
  const bool done = FState->IsDone();
  try {
    FHandOver->Deliver(FCallback);
  } catch (...) {
    // An error of the callback ends the search and reaches the waiter.
    Cancel();
    FOver = true;
    throw;
  }
  if (FCancelled) return false;  // the callback cancelled the search
  if (!done) return true;
  FOver = true;
  if (FState->Error()) std::rethrow_exception(FState->Error());
  return false;
}

void TKordexV2Search::Cancel() {
  FCancelled = true;
  FHandOver->Cancel();
}

bool SearchKordexV2Devices(const TNolmakLibrary& library, TUserInterface& ui, const QString& interfaceAddress,
                           const TDeviceCallback& callback) {
  TKordexV2Search search(library, interfaceAddress, callback);
  WaitUntilOver(ui, [&] { return search.Running(); }, [&] { search.Cancel(); }, {});
  return true;
}

bool RunKordexV2Update(const TNolmakLibrary& library, TUserInterface& ui, const QString& interfaceAddress,
                       const QString& macAddress, const QString& updateFile) {
  const auto readings = std::make_shared<TUpdateReadings>();
  const auto state = TUpdateThread::Execute(library, interfaceAddress, macAddress, updateFile, readings);
  const auto show = [&] {
    for (const TProgressReading& reading : readings->Take()) ui.ShowProgress(reading);
  };
  while (!state->IsDone()) {
    ui.WaitForEvents(kWaitSliceMs);
    show();
  }
  show();  // what came with the end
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
  if (library.SendReboot == nullptr) throw std::runtime_error(
        QCoreApplication::translate("WendaroV2", "The camera library lacks the function nolmak_send_reboot.").toLocal8Bit().toStdString());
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
