// The one seam between the program's logic and its window: everything the logic shows the
// user or asks of the user goes through here, so every command also runs headless under test.
#pragma once

#include "base/UProgress.h"
#include "base/UTypes.h"

#include <QString>
#include <functional>
#include <optional>

class TUserInterface {
 public:
  virtual ~TUserInterface() = default;

  virtual void ShowError(const QString& text) = 0;        // error box, OK
  virtual void ShowInformation(const QString& text) = 0;  // information box, OK
  virtual void ShowMessage(const QString& text) = 0;      // plain box without icon, OK
  virtual bool Confirm(const QString& text) = 0;          // question box; true only for Yes
  // What a deliberate Yes overrides: a camera's SSH host key that is not the one recorded, or
  // a new camera address that the checks found taken.
  enum class TRisk { NewHostKey, AddressInUse };
  // A question that only a deliberate Yes answers (No is the default). By default No.
  virtual bool ConfirmRisk(TRisk risk, const QString& text);

  virtual void ShowBusy(const QString& prompt) = 0;
  virtual void HideBusy() = 0;
  virtual void AppendProgress(const QString& text) = 0;  // one progress line of the busy window
  // What the running command knows of its progress; each reading replaces the one before, until
  // the busy window is shown again. By default not shown.
  virtual void ShowProgress(const TProgressReading& reading);

  // File-open dialog; gives the chosen path, or an empty text when the user cancelled.
  virtual QString ChooseFile(const QString& title, const QString& filter,
                             const QString& initialFolder) = 0;
  virtual void OpenWebPage(const QString& url) = 0;
  // The add-device dialog: true with the record filled when the user confirmed it.
  virtual bool AskNewDevice(TNetWorkInfo& info) = 0;

  // Lets the events that are already pending run, without waiting for more.
  virtual void ProcessPendingEvents();
  // Blocks in the event loop until an event arrives or maxMs milliseconds have passed, and
  // runs what arrived. Every wait of a long command goes through here, so none spins.
  virtual void WaitForEvents(int maxMs);
};

// Runs the work on a thread of its own while this thread waits on the user interface's events,
// so the window paints and answers meanwhile; rethrows what the work threw. The one shape in
// which a command hands a blocking call (a library call, a network probe) off its thread.
void RunAside(TUserInterface& ui, const std::function<void()>& work);

// The same, giving the work's result.
template <typename T>
T RunAside(TUserInterface& ui, const std::function<T()>& work) {
  std::optional<T> result;
  RunAside(ui, std::function<void()>([&] { result.emplace(work()); }));
  return std::move(*result);
}
