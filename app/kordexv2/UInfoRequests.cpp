/*
 * Runs the information requests of a discovery on up to eight threads, each with its own SDK
 * handle: each thread claims the next list index under the lock, asks that camera unlocked, stores
 * the record at its index and wakes Take, which blocks until the record for its index is there.
 */
#include "kordexv2/UInfoRequests.h"

#include "kordexv2/UNolmakHandle.h"

#include <algorithm>
#include <utility>

TInfoRequests::TInfoRequests(const TNolmakLibrary& library, const QString& interfaceAddress,
                             std::vector<QByteArray> addresses)
    : FLibrary(library),
      FInterfaceAddress(interfaceAddress),
      FAddresses(std::move(addresses)),
      FDetails(FAddresses.size()) {
  try {
    // Three addresses start three threads and twenty start eight; each thread keeps claiming
    // indexes until the list is used up.
    for (std::size_t i = 0; i < std::min(MaxAtOnce, FAddresses.size()); ++i) FThreads.emplace_back([this] { Ask(); });
  } catch (...) {
    // A joinable std::thread destroyed unjoined ends the process, and the destructor does not run
    // for a half-built object, so the threads already started are stopped and joined here.
    StopAndWait();
    throw;
  }
}

TInfoRequests::~TInfoRequests() { StopAndWait(); }

void TInfoRequests::StopAndWait() {
  {
    const std::lock_guard lock(FLock);
    FStopped = true;
  }
  for (std::thread& thread : FThreads) thread.join();
  FThreads.clear();
}

void TInfoRequests::Ask() {
  TNolmakHandle handle(FLibrary, FInterfaceAddress);
  for (;;) {
    std::size_t index = 0;
    {
      const std::lock_guard lock(FLock);
      // Once stopped, a thread finishes the request under way and then returns, which is what
      // StopAndWait joins on.
      if (FStopped || FNext >= FAddresses.size()) return;
      index = FNext++;
    }
    // make_unique value-initialises the record, so it stays zeroed when the handle is null or the
    // camera does not answer.
    auto details = std::make_unique<DeviceInfo_T>();
    // Its result is not used: a camera that did not deliver leaves the record cleared.
    if (handle) FLibrary.GetInfo(handle.Get(), FAddresses[index].constData(), details.get(), 0);
    {
      const std::lock_guard lock(FLock);
      FDetails[index] = std::move(details);
    }
    // notify_all because Take waits for one particular index, and every waiter rechecks its own.
    FArrived.notify_all();
  }
}

DeviceInfo_T TInfoRequests::Take(std::size_t index) {
  std::unique_lock lock(FLock);
  FArrived.wait(lock, [&] { return FDetails[index] != nullptr; });
  // A copy is returned; the stored record stays in place.
  return *FDetails[index];
}
