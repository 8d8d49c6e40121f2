#include "kordexv2/UThreadState.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <utility>

bool TThreadState::IsDone() const { return FDone.load(std::memory_order_acquire); }

bool TThreadState::GetUpdateResult(bool& result) const {
  if (!IsDone()) return false;
  result = FResult.load(std::memory_order_relaxed);
  return true;
}

std::exception_ptr TThreadState::Error() const { return IsDone() ? FError : nullptr; }

void TThreadState::Finish(bool result, std::exception_ptr error) {
  FResult.store(result, std::memory_order_relaxed);
  FError = std::move(error);
  FDone.store(true, std::memory_order_release);
  WakeUserInterfaceThread();
}

void WakeUserInterfaceThread() {
  // The wait sees what changed at once. The user-interface thread's event dispatcher
  // outlives every command, unlike the waiter's own objects, which may be gone by now.
  if (QCoreApplication* application = QCoreApplication::instance()) {
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(application->thread()))
      dispatcher->wakeUp();
  }
}
