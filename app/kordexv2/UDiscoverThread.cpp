#include "kordexv2/UDiscoverThread.h"

#include "kordexv2/UKordexV2Record.h"
#include "kordexv2/UNolmakHandle.h"

#include <utility>

namespace {

constexpr int32_t kSearchMs = 1000;

}  // namespace

std::shared_ptr<const TThreadState> TDiscoverThread::Execute(const TNolmakLibrary& library,
                                                             const QString& interfaceAddress,
                                                             std::shared_ptr<TDeviceHandOver> handOver) {
  std::unique_ptr<TDiscoverThread> thread(new TDiscoverThread(library, interfaceAddress, std::move(handOver)));
  return StartWorkerThread([self = std::move(thread)](TThreadState& state) { self->Run(state); });
}

TDiscoverThread::TDiscoverThread(const TNolmakLibrary& library, const QString& interfaceAddress,
                                 std::shared_ptr<TDeviceHandOver> handOver)
    : FLibrary(library), FInterfaceAddress(interfaceAddress), FHandOver(std::move(handOver)) {}

void TDiscoverThread::Run(TThreadState& state) {
  TNolmakHandle handle(FLibrary, FInterfaceAddress);
  try {
    if (handle) Search(handle.Get());
  } catch (...) {
    FError = std::current_exception();
  }
  // Done before the handle goes: the waiter need not wait for the library's clean-up.
  state.Finish(true, FError);
}

void TDiscoverThread::Search(void* handle) {
  FLibrary.DiscoverAllDevices(handle, kSearchMs, MaxCameras, 0);
  int32_t count = 0;
  const DiscoveryDev_T* devices = FLibrary.LastFoundDevices(handle, &count);
  if (devices == nullptr) return;
  for (int32_t i = 0; i < count; ++i) {
    FillKordexV2Device(FInfo, devices[i]);
    DeviceInfo_T details{};
    FLibrary.GetInfo(handle, FInfo.IPAddress.toLatin1().constData(), &details, 0);
    FillKordexV2Network(FInfo, details);
    // An error of the callback, or a search cancelled by its owner, ends the work here.
    FError = FHandOver->HandOver(FInfo);
    if (FError) return;
  }
}
