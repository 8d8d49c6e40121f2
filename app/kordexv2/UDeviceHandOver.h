// Hands the rows of a worker thread to the device callback on the thread that owns this object,
// one at a time: the worker waits until the callback has returned.
#pragma once

#include "base/UTypes.h"

#include <QObject>
#include <condition_variable>
#include <exception>
#include <mutex>

class TDeviceHandOver final : public QObject {
  Q_OBJECT
 public:
  explicit TDeviceHandOver(TDeviceCallback callback);

  // Worker side: runs the callback with row on this object's thread and waits until it has
  // returned. Gives what the callback raised, null when it returned normally.
  std::exception_ptr HandOver(const TNetWorkInfo& row);
  // Owner side: no row reaches the callback from now on; a worker waiting for one, or
  // handing one over later, is given an error at once, which ends its work.
  void Cancel();
  // Frees a hand-over on its own thread: at once there, else once its pending calls are gone.
  static void Release(TDeviceHandOver* handOver);

 private:
  Q_INVOKABLE void Deliver();

  const TDeviceCallback FCallback;
  // The row and the outcome cross between the threads under this lock, never through the
  // queued call, which carries nothing.
  std::mutex FLock;
  std::condition_variable FHandled;
  const TNetWorkInfo* FRow = nullptr;  // set while a row waits for the callback
  std::exception_ptr FError;
  bool FCancelled = false;
};
