#include "kordexv2/UDeviceHandOver.h"

#include <QMetaObject>
#include <stdexcept>
#include <utility>

TDeviceHandOver::TDeviceHandOver(TDeviceCallback callback) : FCallback(std::move(callback)) {}

namespace {

std::exception_ptr Cancelled() { return std::make_exception_ptr(std::runtime_error("the search was cancelled")); }

}  // namespace

std::exception_ptr TDeviceHandOver::HandOver(const TNetWorkInfo& row) {
  std::unique_lock lock(FLock);
  if (FCancelled) return Cancelled();
  FRow = &row;
  FError = nullptr;
  if (!QMetaObject::invokeMethod(this, "Deliver", Qt::QueuedConnection)) {
    FRow = nullptr;
    return std::make_exception_ptr(std::runtime_error("the device callback cannot be reached"));
  }
  FHandled.wait(lock, [this] { return FRow == nullptr; });
  return FError;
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
