/*
 * Runs a firmware update through the library on a detached worker thread and relays the library's
 * progress callbacks to the waiting thread. OnReading turns the library's untyped user pointer
 * back into the shared TUpdateReadings. Its Add converts each callback into a TProgressReading
 * under the lock and wakes the user-interface thread, and the waiter drains the readings with
 * Take. Run reports the outcome through the TThreadState that StartWorkerThread created.
 */
#include "kordexv2/UUpdateThread.h"

#include "kordexv2/UNolmakHandle.h"

#include <QCoreApplication>
#include <QFile>

namespace {

constexpr int32_t kUpdatePort = 42000;
// The time-out passed to the library's update call: 120000 ms, that is two minutes.
constexpr int32_t kUpdateTimeoutMs = 120000;

// What the camera's reading says when it brings no text of its own.
QString KindText(int32_t kind) {
  // Any other kind gives an empty text; this includes the upload kind and stage readings that
  // bring no text.
  switch (kind) {
    case NOLMAK_UPDATE_INIT_ERROR: return QCoreApplication::translate("UpdateThread", "cannot start the update");
    case NOLMAK_UPDATE_UPLOAD_ERROR: return QCoreApplication::translate("UpdateThread", "upload refused");
    case NOLMAK_UPDATE_GET_FEED_ERROR: return QCoreApplication::translate("UpdateThread", "no feedback");
    case NOLMAK_UPDATE_FAILED: return QCoreApplication::translate("UpdateThread", "failed");
    case NOLMAK_UPDATE_DONE: return QCoreApplication::translate("UpdateThread", "done");
    case NOLMAK_UPDATE_DONE_REBOOT: return QCoreApplication::translate("UpdateThread", "done, rebooting");
    default: return {};
  }
}

// The library's callback. user is the TUpdateReadings pointer that Run passes, and the shared_ptr
// the thread holds keeps it alive for the whole call.
void OnReading(void* user, int32_t kind, int64_t bytesSent, int64_t bytesTotal, const char* stage, int32_t percent,
               int32_t error) {
  static_cast<TUpdateReadings*>(user)->Add(kind, bytesSent, bytesTotal, stage, percent, error);
}

}  // namespace

void TUpdateReadings::Add(int32_t kind, int64_t bytesSent, int64_t bytesTotal, const char* stage, int32_t percent,
                          int32_t error) {
  const auto now = std::chrono::steady_clock::now();
  {
    const std::lock_guard lock(FLock);
    if (kind == NOLMAK_UPDATE_UPLOAD) {
      // Elapsed time counts from the first upload reading, so that reading shows 0 ms and each
      // later one the time since it; the optional is never reset, so a second upload keeps the
      // first start.
      if (!FUploadStart) FUploadStart = now;
      const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - *FUploadStart).count();
      FReadings.push_back(TProgressReading::Upload(bytesSent, bytesTotal, elapsed));
    } else {
      const QString text = stage != nullptr ? QString::fromUtf8(stage) : QString();
      const bool failed = kind == NOLMAK_UPDATE_INIT_ERROR || kind == NOLMAK_UPDATE_UPLOAD_ERROR ||
                          kind == NOLMAK_UPDATE_GET_FEED_ERROR;
      // An error says what failed, the stage text how; the camera's stages speak for themselves.
      QString shown = text.isEmpty() ? KindText(kind) : text;
      // For example, an upload error with stage text timeout and error 5 shows "upload refused:
      // timeout (error 5)", and a done reading with no text shows "done".
      if (failed && !text.isEmpty()) shown = KindText(kind) + QStringLiteral(": ") + text;
      // The library's code tells support which of its checks gave up.
      if (failed && error != 0) shown += QCoreApplication::translate("UpdateThread", " (error %1)").arg(error);
      // Failed readings carry percent -1 instead of the library's value.
      FReadings.push_back(TProgressReading::CameraStage(shown, failed ? -1 : percent));
    }
  }
  // The wake comes after the lock is released, so the woken thread can Take at once.
  WakeUserInterfaceThread();
}

std::vector<TProgressReading> TUpdateReadings::Take() {
  const std::lock_guard lock(FLock);
  // Swaps in an empty vector, so each reading is handed out once.
  return std::exchange(FReadings, {});
}

std::shared_ptr<const TThreadState> TUpdateThread::Execute(const TNolmakLibrary& library,
                                                           const QString& interfaceAddress, const QString& macAddress,
                                                           const QString& updateFile,
                                                           std::shared_ptr<TUpdateReadings> readings) {
  std::unique_ptr<TUpdateThread> thread(
      new TUpdateThread(library, interfaceAddress, macAddress, updateFile, std::move(readings)));
  return StartWorkerThread([self = std::move(thread)](TThreadState& state) { self->Run(state); });
}

TUpdateThread::TUpdateThread(const TNolmakLibrary& library, const QString& interfaceAddress,
                             const QString& macAddress, const QString& updateFile,
                             std::shared_ptr<TUpdateReadings> readings)
    : FLibrary(library),
      FInterfaceAddress(interfaceAddress),
      FMACAddress(macAddress),
      FUpdateFile(updateFile),
      FReadings(std::move(readings)) {}

void TUpdateThread::Run(TThreadState& state) {
  TNolmakHandle handle(FLibrary, FInterfaceAddress);
  bool result = false;
  try {
    // The result is false when no handle could be made, in which case the call is skipped, or when
    // the library returns zero; without a readings object no callback is passed.
    result = handle && FLibrary.UpdateGPGProgress(handle.Get(), FMACAddress.toLatin1().constData(), kUpdatePort,
                                                  kUpdateTimeoutMs, QFile::encodeName(FUpdateFile).constData(),
                                                  FReadings ? &OnReading : nullptr, FReadings.get()) != 0;
  } catch (...) {
    // An exception thrown through the library call counts as a failed update instead of escaping
    // the detached thread, where it would end the process.
    result = false;
  }
  // Done before the handle goes: the waiter need not wait for the library's clean-up.
  state.Finish(result);
}
