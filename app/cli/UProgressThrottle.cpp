/*
 * Offer and Flush both end in Written, which drops a repeat of the last written line and stamps
 * its time; a held frequent line waits in FWaiting for a later line or for Flush.
 */
#include "cli/UProgressThrottle.h"

#include <utility>

QStringList TProgressThrottle::Written(const QString& line, qint64 nowMs) {
  if (FAnyWritten && line == FLast) return {};
  FLast = line;
  FLastMs = nowMs;
  FAnyWritten = true;
  return {line};
}

QStringList TProgressThrottle::Offer(const QString& line, bool frequent, qint64 nowMs) {
  if (frequent) {
    if (!FAnyWritten || nowMs - FLastMs >= FIntervalMs) {
      FWaiting.clear();
      return Written(line, nowMs);
    }
    FWaiting = (line == FLast) ? QString() : line;
    return {};
  }
  QStringList lines = FlushAt(nowMs);
  lines += Written(line, nowMs);
  return lines;
}

QStringList TProgressThrottle::FlushAt(qint64 nowMs) {
  if (FWaiting.isEmpty()) return {};
  return Written(std::exchange(FWaiting, QString()), nowMs);
}

// Flush has no clock of its own, so the held line keeps the last write's time.
QStringList TProgressThrottle::Flush() { return FlushAt(FLastMs); }
