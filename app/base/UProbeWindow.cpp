/*
 * Tracks which of a search's probes have gone, reads a socket's waiting datagrams within a time
 * budget, and blocks on the user interface's events until a search ends, passing one cancel
 * request on.
 */
#include "base/UProbeWindow.h"

#include "base/UUserInterface.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QUdpSocket>

int TProbeSchedule::TakeDue(qint64 elapsedMs) {
  int due = 0;
  // A late caller gets every overdue probe at once: at 800 ms with none sent yet, all three count
  // as due.
  while (FSent < ProbeTimesMs.size() && ProbeTimesMs[FSent] <= elapsedMs) {
    ++FSent;
    ++due;
  }
  return due;
}

int TProbeSchedule::MsToNext(qint64 elapsedMs) const {
  if (FSent >= ProbeTimesMs.size()) return -1;
  // An overdue probe gives 0, never a negative wait.
  return int(std::max<qint64>(0, ProbeTimesMs[FSent] - elapsedMs));
}

bool DrainDatagrams(QUdpSocket& socket, std::vector<char>& buffer, int budgetMs, const TDatagramTaker& take) {
  const QDeadlineTimer budget(budgetMs);
  while (socket.state() == QAbstractSocket::BoundState && socket.hasPendingDatagrams()) {
    if (budget.hasExpired()) return true;
    QHostAddress from;
    quint16 port = 0;
    const qint64 n = socket.readDatagram(buffer.data(), qint64(buffer.size()), &from, &port);
    // A failed read ends the loop and reports nothing waiting.
    if (n < 0) break;
    take(buffer.data(), n, from, port);
  }
  return false;
}

void WaitUntilOver(TUserInterface& ui, const std::function<bool()>& running, const std::function<void()>& cancel,
                   const std::function<bool()>& cancelled) {
  constexpr int SliceMs = 100;
  bool stopped = false;
  while (running()) {
    // stopped keeps cancel() to one call, and continue rechecks running() at once instead of
    // sleeping a slice first.
    if (!stopped && cancelled && cancelled()) {
      cancel();
      stopped = true;
      continue;
    }
    ui.WaitForEvents(SliceMs);
  }
}
