#include "kordexv2/UDeviceHandOver.h"

#include <QMetaObject>
#include <QThread>
#include <stdexcept>
#include <utility>

TDeviceHandOver::TDeviceHandOver(TDeviceCallback callback) : FCallback(std::move(callback)) {}

namespace {

std::exception_ptr Cancelled() { return std::make_exception_ptr(std::runtime_error("the search was cancelled")); }

// Workers post to the owner's event queue under this lock too: Qt's own lock around the queue
// is invisible to the thread checker, so posts of two workers would otherwise look unordered.
std::mutex& PostLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

std::exception_ptr TDeviceHandOver::HandOver(const TNetWorkInfo& row) {
  std::unique_lock lock(FLock);
  if (FCancelled) return Cancelled();
  FRow = &row;
  FError = nullptr;
  bool posted = false;
  {
    std::lock_guard post(PostLock());
    posted = QMetaObject::invokeMethod(this, "Deliver", Qt::QueuedConnection);
  }
  if (!posted) {
    FRow = nullptr;
    return std::make_exception_ptr(std::runtime_error("the device callback cannot be reached"));
  }
  FHandled.wait(lock, [this] { return FRow == nullptr; });
  return FError;
}

void TDeviceHandOver::Release(TDeviceHandOver* handOver) {
  if (QThread::currentThread() == handOver->thread()) {
    delete handOver;
    return;
  }
  std::lock_guard post(PostLock());
  handOver->deleteLater();
}

void TDeviceHandOver::Cancel() {
  {
    std::lock_guard guard(FLock);
    FCancelled = true;
    if (FRow != nullptr) {
      FRow = nullptr;
      FError = Cancelled();
    }
  }
  FHandled.notify_one();
}

void TDeviceHandOver::Deliver() {
  TNetWorkInfo row;
  {
    std::lock_guard guard(FLock);
    if (FRow == nullptr || FCancelled) return;
    row = *FRow;
  }
  // Unlocked: the callback may wait for events itself.
  std::exception_ptr error;
  try {
    FCallback(row);
  } catch (...) {
    error = std::current_exception();
  }
  {
    std::lock_guard guard(FLock);
    if (FRow == nullptr) return;  // cancelled meanwhile: the worker has its error already
    FError = error;
    FRow = nullptr;
  }
  FHandled.notify_one();
}
