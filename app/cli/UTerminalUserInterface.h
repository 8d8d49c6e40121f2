// The seam for a terminal: what the window would show in a box goes to standard error in the
// window's words, the busy prompt and progress lines as they come, and a question is
// answered Yes only when the command line said so.
#pragma once

#include "base/UUserInterface.h"
#include "cli/UProgressThrottle.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <QString>

class QIODevice;

class TTerminalUserInterface final : public TUserInterface {
  Q_DECLARE_TR_FUNCTIONS(TTerminalUserInterface)

 public:
  // Questions get Yes only when answerYes is set; yesOption names the option that sets it.
  TTerminalUserInterface(QIODevice& err, bool answerYes, const QString& yesOption);

  void ShowError(const QString& text) override;
  void ShowInformation(const QString& text) override;
  void ShowMessage(const QString& text) override;
  bool Confirm(const QString& text) override;
  // Yes only with --accept-new-host-key (a new host key) or --force (a taken address), which
  // --yes does not imply.
  bool ConfirmRisk(TRisk risk, const QString& text) override;
  bool AcceptNewHostKey = false;
  bool Force = false;
  void ShowBusy(const QString& prompt) override;
  void HideBusy() override;
  void AppendProgress(const QString& text) override;
  // One line per change, the upload's at most ten a second; its last one at the latest when
  // the busy window would close.
  void ShowProgress(const TProgressReading& reading) override;
  QString ChooseFile(const QString& title, const QString& filter, const QString& initialFolder) override;
  void OpenWebPage(const QString& url) override;
  bool AskNewDevice(TNetWorkInfo& info) override;

  // What the core has told so far: an error box, or a plain box that reports an error (the
  // window shows a failed reboot that way), counts as a failure.
  int Failures() const { return FFailures; }
  // Questions answered No, and dialogs that a terminal cannot show.
  int Refusals() const { return FRefusals; }
  // A one-line note of the tool itself, not of the core.
  void Note(const QString& text);

 private:
  void WriteLines(const QString& text, const QString& indent = {});

  QIODevice& FErr;
  const bool FAnswerYes;
  const QString FYesOption;
  int FFailures = 0;
  int FRefusals = 0;
  TProgressThrottle FThrottle;
  QElapsedTimer FClock;
};
