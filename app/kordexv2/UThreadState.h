// What a KORDEX V2 worker thread leaves for the thread that waits for it. The waiter and the
// thread own it jointly, so it stays readable after the thread has freed itself.
#pragma once

#include <atomic>
#include <exception>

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
