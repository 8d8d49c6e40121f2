// How a terminal keeps up with a command's progress without scrolling its output away: one
// line per change, the upload's lines at most one per interval, and the last of them never lost.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class TProgressThrottle final {
 public:
  explicit TProgressThrottle(qint64 intervalMs = 100) : FIntervalMs(intervalMs) {}

  // The lines to write now for a new line at nowMs (a monotonic clock). A frequent line (the
  // upload's) waits for the interval since the last written line and is replaced by a later
  // one meanwhile; any other line is written at once, after the frequent line it follows.
  // A line equal to the last written one is not written again.
  QStringList Offer(const QString& line, bool frequent, qint64 nowMs);
  // The frequent line still waiting, if any: written when the command ends.
  QStringList Flush();

 private:
  QStringList Written(const QString& line, qint64 nowMs);
  QStringList FlushAt(qint64 nowMs);

  const qint64 FIntervalMs;
  QString FLast;
  qint64 FLastMs = 0;
  bool FAnyWritten = false;
  QString FWaiting;
};
