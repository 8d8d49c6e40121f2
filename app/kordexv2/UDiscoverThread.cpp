#include "kordexv2/UDiscoverThread.h"

#include "kordexv2/UInfoRequests.h"
#include "kordexv2/UKordexV2Record.h"
#include "kordexv2/UNolmakHandle.h"

#include <utility>
#include <vector>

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
  if (devices == nullptr || count <= 0) return;
  std::vector<QByteArray> addresses;
  addresses.reserve(std::size_t(count));
  for (int32_t i = 0; i < count; ++i) addresses.push_back(KordexV2DeviceAddress(devices[i]).toLatin1());
  // The cameras' information is asked of several at a time; each row goes in the order the
  // cameras were found, as soon as its own information is in.
  TInfoRequests requests(FLibrary, FInterfaceAddress, std::move(addresses));
  for (int32_t i = 0; i < count; ++i) {
    FillKordexV2Device(FInfo, devices[i]);
    FillKordexV2Network(FInfo, requests.Take(std::size_t(i)));
    // An error of the callback, or a search cancelled by its owner, ends the work here.
    FError = FHandOver->HandOver(FInfo);
    if (FError) return;
  }
}
