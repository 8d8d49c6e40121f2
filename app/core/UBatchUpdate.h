// One camera of a batch update, as its own thread sees the user: nothing is shown in a box of
// its own (the window stays usable and one summary speaks for the batch); what the update
// shows becomes the camera's state in the status column, and an error its reason.
#pragma once

#include "base/UUserInterface.h"

#include <QString>
#include <functional>
#include <mutex>

// The state a camera's row shows for a reading of its update: "uploading 42 %",
// "installing 60 % 'flash'", or the step of a sequence.
QString BatchStatusText(const TProgressReading& reading);
// An error as a one-line reason: the log's name and line breaks left out.
QString BatchReason(const QString& error);

class TBatchJobInterface final : public TUserInterface {
 public:
  // `status` takes each new state of the camera; `ask` answers a question (plain or of a risk)
  // on the thread of the user's own seam, where the user can see it.
  using TStatusSink = std::function<void(const QString& status)>;
  using TAsk = std::function<bool(TRisk* risk, const QString& text)>;
  TBatchJobInterface(TStatusSink status, TAsk ask);

  // The camera installs and reboots on its own from here: the follow waits for it.
  void Rebooting();
  // The last error shown, as a reason, with what the camera or the library said of the
  // failure where a reading told it; empty when no error was shown.
  QString Reason() const;

  void ShowError(const QString& text) override;
  void ShowInformation(const QString& text) override;
  void ShowMessage(const QString& text) override;
  bool Confirm(const QString& text) override;
  bool ConfirmRisk(TRisk risk, const QString& text) override;
  void ShowBusy(const QString& prompt) override;
  void HideBusy() override;
  void AppendProgress(const QString& text) override;
  void ShowProgress(const TProgressReading& reading) override;
  QString ChooseFile(const QString& title, const QString& filter, const QString& initialFolder) override;
  void OpenWebPage(const QString& url) override;
  bool AskNewDevice(TNetWorkInfo& info) override;

 private:
  void Status(const QString& status);

  const TStatusSink FStatus;
  const TAsk FAsk;
  mutable std::mutex FLock;
  QString FReason;
  QString FCause;  // the last failed reading's text
  QString FLastStatus;
};
