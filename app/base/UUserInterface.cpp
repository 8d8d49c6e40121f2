#include "base/UUserInterface.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <exception>
#include <thread>

bool TUserInterface::ConfirmRisk(TRisk, const QString&) { return false; }

void TUserInterface::ShowProgress(const TProgressReading&) {}

void TUserInterface::ProcessPendingEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TUserInterface::WaitForEvents(int maxMs) {
  if (maxMs <= 0) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return;
  }
  // The timer guarantees an event at the deadline; the wait itself sleeps in the
  // dispatcher until then or until anything else arrives.
  QTimer deadline;
  deadline.setSingleShot(true);
  deadline.start(maxMs);
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void RunAside(TUserInterface& ui, const std::function<void()>& work) {
  // The waiting thread's dispatcher, woken when the work is done; the slice only bounds a
  // missed wake.
  constexpr int kSliceMs = 50;
  QAbstractEventDispatcher* const waiting = QAbstractEventDispatcher::instance();
  std::exception_ptr error;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      error = std::current_exception();
    }
    done.store(true, std::memory_order_release);
    if (waiting != nullptr) waiting->wakeUp();
  });
  while (!done.load(std::memory_order_acquire)) ui.WaitForEvents(kSliceMs);
  worker.join();
  if (error) std::rethrow_exception(error);
}
