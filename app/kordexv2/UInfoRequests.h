// The information of the cameras that a discovery found, asked of several cameras at once: a
// camera that keeps its answer back costs its own time-out, not every camera's after it. Each
// request thread has an SDK handle of its own (a handle serves one thread at a time) and takes
// the cameras in the order given; at most MaxAtOnce ask at the same time.
#pragma once

#include "kordexv2/UNolmakLibrary.h"

#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TInfoRequests final {
 public:
  static constexpr std::size_t MaxAtOnce = 8;

  // Starts asking at once, from the interface address, the cameras at the addresses given.
  TInfoRequests(const TNolmakLibrary& library, const QString& interfaceAddress, std::vector<QByteArray> addresses);
  // Asks no further camera and waits for the requests under way.
  ~TInfoRequests();
  TInfoRequests(const TInfoRequests&) = delete;
  TInfoRequests& operator=(const TInfoRequests&) = delete;

  // Waits until the information of the camera at that place of the list is in; the record
  // stays cleared where the camera did not deliver it.
  DeviceInfo_T Take(std::size_t index);

 private:
  void Ask();
  void StopAndWait();

  const TNolmakLibrary& FLibrary;
  const QString FInterfaceAddress;
  const std::vector<QByteArray> FAddresses;
  std::mutex FLock;
  std::condition_variable FArrived;
  std::vector<std::unique_ptr<DeviceInfo_T>> FDetails;  // null until the camera's request ended
  std::size_t FNext = 0;                                // the next camera to ask
  bool FStopped = false;
  std::vector<std::thread> FThreads;
};
