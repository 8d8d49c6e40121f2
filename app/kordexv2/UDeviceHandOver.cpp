#include "kordexv2/UDeviceHandOver.h"

#include <QCoreApplication>
#include <QAbstractEventDispatcher>
#include <stdexcept>

namespace {

std::exception_ptr Cancelled() { return std::make_exception_ptr(std::runtime_error(QCoreApplication::translate("DeviceHandOver", "the search was cancelled").toLocal8Bit().toStdString())); }

}  // namespace

TDeviceHandOver::TDeviceHandOver() : FOwnerWait(QAbstractEventDispatcher::instance()) {}

std::exception_ptr TDeviceHandOver::HandOver(const TNetWorkInfo& row) {
  std::unique_lock lock(FLock);
  if (FCancelled) return Cancelled();
  FRow = &row;
  FError = nullptr;
  // Under the lock: the owner cancels before its thread may end, so its dispatcher still lives.
  if (FOwnerWait != nullptr) FOwnerWait->wakeUp();
  FHandled.wait(lock, [this] { return FRow == nullptr; });
  return FError;
}

void TDeviceHandOver::Deliver(const TDeviceCallback& callback) {
  TNetWorkInfo row;
  {
    const std::lock_guard lock(FLock);
    if (FRow == nullptr || FCancelled) return;
    row = *FRow;
  }
  // Unlocked: the callback may wait for events itself.
  std::exception_ptr error;
  try {
    callback(row);
  } catch (...) {
    error = std::current_exception();
  }
  {
    const std::lock_guard lock(FLock);
    if (FRow != nullptr) {  // else cancelled meanwhile: the worker has its error already
      FError = error;
      FRow = nullptr;
    }
  }
  FHandled.notify_one();
  if (error) std::rethrow_exception(error);
}

void TDeviceHandOver::Cancel() {
  {
    const std::lock_guard lock(FLock);
    FCancelled = true;
    if (FRow != nullptr) {
      FRow = nullptr;
      FError = Cancelled();
    }
  }
  FHandled.notify_one();
}
