// What a KORDEX V2 worker thread leaves for the thread that waits for it. The waiter and the
// thread own it jointly, so it stays readable after the thread has freed itself.
#pragma once

#include <atomic>
#include <exception>
#include <memory>
#include <thread>
#include <utility>

class TThreadState final {
 public:
  bool IsDone() const;
  // The done flag; once done, also copies the result flag to result.
  bool GetUpdateResult(bool& result) const;
  // What escaped from the device callback and ended the thread's work early; read it once done.
  std::exception_ptr Error() const;

  // Called once by the thread: the result and the error are written before the done flag, and
  // then the user-interface thread's event loop is woken.
  void Finish(bool result, std::exception_ptr error = nullptr);

 private:
  std::atomic<bool> FDone{false};
  std::atomic<bool> FResult{false};
  std::exception_ptr FError;
};

// Wakes the user-interface thread's wait (TUserInterface::WaitForEvents), from any thread.
void WakeUserInterfaceThread();

// Starts the work on a thread of its own, which owns the work and frees it when the work ends;
// the work ends by calling Finish on the state it is given. The waiter reads the returned
// state, which outlives the thread.
template <class TWork>
std::shared_ptr<const TThreadState> StartWorkerThread(TWork work) {
  auto state = std::make_shared<TThreadState>();
  std::thread([state, work = std::move(work)]() mutable { work(*state); }).detach();
  return state;
}
