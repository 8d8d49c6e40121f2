// A KORDEX V2 firmware update on a thread of its own: one SDK handle, bound to the chosen
// interface address, sends the update file to the camera with the given MAC address and
// follows its installation.
#pragma once

#include "kordexv2/UNolmakLibrary.h"
#include "kordexv2/UThreadState.h"

#include <QString>
#include <memory>

class TUpdateThread final {
 public:
  // Starts the thread at once; it frees itself when its work ends. The returned state's
  // GetUpdateResult tells when it is done and whether the update succeeded.
  static std::shared_ptr<const TThreadState> Execute(const TNolmakLibrary& library, const QString& interfaceAddress,
                                                     const QString& macAddress, const QString& updateFile);

 private:
  TUpdateThread(const TNolmakLibrary& library, const QString& interfaceAddress, const QString& macAddress,
                const QString& updateFile);
  void Run(TThreadState& state);

  const TNolmakLibrary FLibrary;
  const QString FInterfaceAddress;
  const QString FMACAddress;
  const QString FUpdateFile;
};
