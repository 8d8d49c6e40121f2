// Hands the rows of a worker thread to the device callback on the thread that owns the search,
// one at a time: the worker waits until the callback has returned. The worker wakes the
// owner's wait, and the owner runs the callback when it next looks (Deliver); nothing is posted
// to an event queue, so either side may let go of the hand-over last, on any thread.
#pragma once

#include "base/UTypes.h"

#include <condition_variable>
#include <exception>
#include <mutex>

class QAbstractEventDispatcher;

class TDeviceHandOver final {
 public:
  // Made on the owner's thread, whose wait each row wakes.
  TDeviceHandOver();

  // Worker side: waits until the owner has run the callback with row. Gives what the callback
  // raised, null when it returned normally; once the owner has cancelled, an error at once.
  // Either error ends the worker's work.
  std::exception_ptr HandOver(const TNetWorkInfo& row);
  // Owner side: runs the callback with the row waiting, if one is, and raises what it raised.
  void Deliver(const TDeviceCallback& callback);
  // Owner side: no row reaches the callback from now on, and the owner's thread is not woken
  // again; a worker waiting for one, or handing one over later, is given an error at once.
  void Cancel();

 private:
  QAbstractEventDispatcher* const FOwnerWait;
  std::mutex FLock;
  std::condition_variable FHandled;
  const TNetWorkInfo* FRow = nullptr;  // set while a row waits for the callback
  std::exception_ptr FError;
  bool FCancelled = false;
};
