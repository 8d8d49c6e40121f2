// A KORDEX V2 firmware update on a thread of its own: one SDK handle, bound to the chosen
// interface address, sends the update file to the camera with the given MAC address and
// follows its installation.
#pragma once

#include "base/UProgress.h"
#include "kordexv2/UNolmakLibrary.h"
#include "kordexv2/UThreadState.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The readings of an update, from its thread to the thread that waits for it, in the order the
// library handed them over.
class TUpdateReadings final {
 public:
  // On the update thread: one reading of the library, turned into the program's reading.
  void Add(int32_t kind, int64_t bytesSent, int64_t bytesTotal, const char* stage, int32_t percent, int32_t error = 0);
  // On the waiting thread: the readings that came since the last call.
  std::vector<TProgressReading> Take();

 private:
  std::mutex FLock;
  std::vector<TProgressReading> FReadings;
  // When the upload's first reading came: its rate counts from there.
  std::optional<std::chrono::steady_clock::time_point> FUploadStart;
};

class TUpdateThread final {
 public:
  // Starts the thread at once; it frees itself when its work ends. The returned state's
  // GetUpdateResult tells when it is done and whether the update succeeded; the readings
  // arrive in `readings` meanwhile.
  static std::shared_ptr<const TThreadState> Execute(const TNolmakLibrary& library, const QString& interfaceAddress,
                                                     const QString& macAddress, const QString& updateFile,
                                                     std::shared_ptr<TUpdateReadings> readings);

 private:
  TUpdateThread(const TNolmakLibrary& library, const QString& interfaceAddress, const QString& macAddress,
                const QString& updateFile, std::shared_ptr<TUpdateReadings> readings);
  void Run(TThreadState& state);

  const TNolmakLibrary FLibrary;
  const QString FInterfaceAddress;
  const QString FMACAddress;
  const QString FUpdateFile;
  const std::shared_ptr<TUpdateReadings> FReadings;
};
