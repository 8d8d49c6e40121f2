/*
 * Turns what one camera's update reports through the user-interface calls into a status line for
 * its row and a one-line reason for the batch summary. ShowProgress formats each reading through
 * BatchStatusText and keeps a failed camera stage as the cause, ShowError keeps the reason, and
 * Reason joins the two. Questions go to the ask callback, while boxes, busy notices, file choices
 * and web pages are dropped. The reason, the cause and the last status are read and written only
 * under one mutex.
 */
#include "core/UBatchUpdate.h"

#include "base/UText.h"

#include <QCoreApplication>

QString BatchStatusText(const TProgressReading& reading) {
  switch (reading.Kind) {
    case TProgressReading::prUpload: {
      // A negative percent means none is known yet, which gives the plain "uploading".
      const int percent = ProgressPercent(reading);
      return percent < 0 ? QCoreApplication::translate("BatchUpdate", "uploading") : QCoreApplication::translate("BatchUpdate", "uploading %1 %").arg(percent);
    }
    case TProgressReading::prCameraStage: {
      // The camera's text may hold anything: escaped as every text from a camera is.
      const QString stage = SafeText(reading.Stage);
      return reading.Percent < 0 ? QCoreApplication::translate("BatchUpdate", "installing '%1'").arg(stage)
                                 : QCoreApplication::translate("BatchUpdate", "installing %1 % '%2'").arg(reading.Percent).arg(stage);
    }
    case TProgressReading::prStep: break;
  }
  // prStep ends here: Step 2, Steps 5 and Stage "copy" give "step 2 of 5: copy".
  return QCoreApplication::translate("BatchUpdate", "step %1 of %2: %3").arg(reading.Step).arg(reading.Steps).arg(reading.Stage);
}

QString BatchReason(const QString& error) {
  // Keeps only the text before the first "\n\nLog: ", then folds line breaks and runs of spaces
  // into single spaces: "Upload failed\nretry\n\nLog: u.log" becomes "Upload failed retry".
  return SafeText(error.section(QStringLiteral("\n\nLog: "), 0, 0).simplified());
}

TBatchJobInterface::TBatchJobInterface(TStatusSink status, TAsk ask) : FStatus(std::move(status)), FAsk(std::move(ask)) {}

QString TBatchJobInterface::Reason() const {
  std::lock_guard lock(FLock);
  // The family's own words say that the update failed; the reading says why.
  if (FReason.isEmpty() || FCause.isEmpty() || FReason.contains(FCause)) return FReason;
  return FReason + QStringLiteral(" (") + FCause + QLatin1Char(')');
}

void TBatchJobInterface::Status(const QString& status) {
  {
    std::lock_guard lock(FLock);
    // The upload reports every write; the row changes only when its text does.
    if (status == FLastStatus) return;
    FLastStatus = status;
  }
  // The sink is called after the lock is released, so a slow sink does not hold up the other
  // members.
  FStatus(status);
}

void TBatchJobInterface::ShowError(const QString& text) {
  std::lock_guard lock(FLock);
  FReason = BatchReason(text);
}

void TBatchJobInterface::ShowInformation(const QString&) {}
void TBatchJobInterface::ShowMessage(const QString&) {}

// A null risk tells the ask callback that this is a plain question.
bool TBatchJobInterface::Confirm(const QString& text) { return FAsk(nullptr, text); }

// The pointer is to this call's copy of risk and is valid only during the call.
bool TBatchJobInterface::ConfirmRisk(TRisk risk, const QString& text) { return FAsk(&risk, text); }

void TBatchJobInterface::Rebooting() { Status(QCoreApplication::translate("BatchUpdate", "rebooting")); }

void TBatchJobInterface::ShowBusy(const QString&) {}

void TBatchJobInterface::HideBusy() {}
void TBatchJobInterface::AppendProgress(const QString&) {}

void TBatchJobInterface::ShowProgress(const TProgressReading& reading) {
  // Only a camera stage without a percent is taken as the failure's cause, and each one overwrites
  // the last.
  if (reading.Kind == TProgressReading::prCameraStage && reading.Percent < 0) {
    std::lock_guard lock(FLock);
    FCause = BatchReason(reading.Stage);
  }
  Status(BatchStatusText(reading));
}

// In a batch no file is chosen, no page is opened and no device is asked for.
QString TBatchJobInterface::ChooseFile(const QString&, const QString&, const QString&) { return {}; }
void TBatchJobInterface::OpenWebPage(const QString&) {}
bool TBatchJobInterface::AskNewDevice(TNetWorkInfo&) { return false; }
