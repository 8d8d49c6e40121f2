// The KORDEX V2 discovery on a thread of its own: one SDK handle, a 1000 ms search from the
// chosen interface address, then each camera's information, each camera handed as a row to
// the device callback on the thread that owns the hand-over.
#pragma once

#include "kordexv2/UDeviceHandOver.h"
#include "kordexv2/UNolmakLibrary.h"
#include "kordexv2/UThreadState.h"
#include "base/UTypes.h"

#include <QString>
#include <exception>
#include <memory>

class TDiscoverThread final {
 public:
  // Starts the thread at once; it frees itself when its work ends. The rows reach the
  // hand-over's callback on the hand-over's thread, which must handle its events until the
  // returned state is done; the hand-over must live until then.
  static std::shared_ptr<const TThreadState> Execute(const TNolmakLibrary& library, const QString& interfaceAddress,
                                                     TDeviceHandOver* handOver);

 private:
  TDiscoverThread(const TNolmakLibrary& library, const QString& interfaceAddress, TDeviceHandOver* handOver);
  void Run(TThreadState& state);
  void Search(void* handle);

  const TNolmakLibrary FLibrary;
  const QString FInterfaceAddress;
  TDeviceHandOver* const FHandOver;
  TNetWorkInfo FInfo;  // refilled for every camera
  std::exception_ptr FError;
};
