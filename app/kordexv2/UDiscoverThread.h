// The KORDEX V2 discovery on a thread of its own: one SDK handle, a 1000 ms search from the
// chosen interface address for as many cameras as answer, then the cameras' information, asked
// of several at once (TInfoRequests), each camera handed as a row to the hand-over in the order
// found, for the thread that owns it.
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
  // As many cameras as the library can list from one discovery.
  static constexpr int32_t MaxCameras = 4096;

  // Starts the thread at once; it frees itself when its work ends. The rows go to the
  // hand-over, which the thread shares with its owner; a cancelled hand-over ends the work.
  static std::shared_ptr<const TThreadState> Execute(const TNolmakLibrary& library, const QString& interfaceAddress,
                                                     std::shared_ptr<TDeviceHandOver> handOver);

 private:
  TDiscoverThread(const TNolmakLibrary& library, const QString& interfaceAddress,
                  std::shared_ptr<TDeviceHandOver> handOver);
  void Run(TThreadState& state);
  void Search(void* handle);

  const TNolmakLibrary FLibrary;
  const QString FInterfaceAddress;
  const std::shared_ptr<TDeviceHandOver> FHandOver;
  TNetWorkInfo FInfo;  // refilled for every camera
  std::exception_ptr FError;
};
