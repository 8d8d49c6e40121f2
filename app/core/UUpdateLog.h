// The record of one firmware update: what the busy window showed, with times, in a file of the
// user's state folder that an installer can hand to support. It stands between the update and
// the window, forwards everything, and names the file in the final message.
#pragma once

#include "base/UUserInterface.h"

#include <QFile>
#include <QString>

class TUpdateLog final : public TUserInterface {
 public:
  // Opens a new file for the camera's update in the state folder; where it cannot be made the
  // update runs without one. `secret` (the password) is masked wherever a line holds it.
  TUpdateLog(TUserInterface& ui, const QString& macAddress, const QString& secret = {});
  // The file, or empty when there is none.
  const QString& Path() const { return FPath; }

  void ShowError(const QString& text) override;
  void ShowInformation(const QString& text) override;
  void ShowMessage(const QString& text) override;
  bool Confirm(const QString& text) override;
  bool ConfirmRisk(TRisk risk, const QString& text) override;
  void ShowBusy(const QString& prompt) override;
  void HideBusy() override;
  void AppendProgress(const QString& text) override;
  // Milestones only: the upload's readings on the way would fill the file.
  void ShowProgress(const TProgressReading& reading) override;
  QString ChooseFile(const QString& title, const QString& filter, const QString& initialFolder) override;
  void OpenWebPage(const QString& url) override;
  bool AskNewDevice(TNetWorkInfo& info) override;
  void ProcessPendingEvents() override;
  void WaitForEvents(int maxMs) override;

 private:
  void Write(const QString& text);
  // The final message with the file named after it.
  QString Named(const QString& text) const;

  TUserInterface& FUI;
  QString FSecret;
  QString FPath;
  QFile FFile;
};

// The folder of the update logs: $XDG_STATE_HOME/vistello, by default ~/.local/state/vistello.
QString UpdateLogFolder();
