#include "kordexv2/UUpdateThread.h"

#include "kordexv2/UNolmakHandle.h"

#include <QFile>

namespace {

constexpr int32_t kUpdatePort = 42000;
constexpr int32_t kUpdateTimeoutMs = 120000;

}  // namespace

std::shared_ptr<const TThreadState> TUpdateThread::Execute(const TNolmakLibrary& library,
                                                           const QString& interfaceAddress, const QString& macAddress,
                                                           const QString& updateFile) {
  std::unique_ptr<TUpdateThread> thread(new TUpdateThread(library, interfaceAddress, macAddress, updateFile));
  return StartWorkerThread([self = std::move(thread)](TThreadState& state) { self->Run(state); });
}

TUpdateThread::TUpdateThread(const TNolmakLibrary& library, const QString& interfaceAddress,
                             const QString& macAddress, const QString& updateFile)
    : FLibrary(library), FInterfaceAddress(interfaceAddress), FMACAddress(macAddress), FUpdateFile(updateFile) {}

void TUpdateThread::Run(TThreadState& state) {
  TNolmakHandle handle(FLibrary, FInterfaceAddress);
  bool result = false;
  try {
    result = handle && FLibrary.UpdateGPG(handle.Get(), FMACAddress.toLatin1().constData(), kUpdatePort,
                                          kUpdateTimeoutMs, QFile::encodeName(FUpdateFile).constData()) != 0;
  } catch (...) {
    result = false;
  }
  // Done before the handle goes: the waiter need not wait for the library's clean-up.
  state.Finish(result);
}
