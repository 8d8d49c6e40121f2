#include "base/UUserInterface.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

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
