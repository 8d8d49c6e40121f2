// How responsive the user-interface thread stays while the KORDEX V2 back-end waits: a search
// over every camera of a lab, then a 64 MiB firmware update of the first camera found. Runs on
// the PC host of a lab whose cameras finish an update with a single DONE:
//
//   scripts/lab --camsim build/default/tools/camsim/camsim --cameras 50
//       --set 'update_feedback=256:100:done' --set update_interval_ms=1 --
//       build/default/bench/kordexv2_wait_bench
// (one command line)
//
// Figures per phase: the wall time, the longest gap between two events of a 10 ms timer on
// the user-interface thread (what a user would see as a frozen window), and the share of one
// core that the user-interface thread used meanwhile.
#include "kordexv2/UNolmakLibrary.h"
#include "kordexv2/UWendaroV2.h"
#include "RecordingUserInterface.h"

#include <QTemporaryFile>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double MsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Runs the phase on this thread with a 10 ms timer ticking beside it, and prints its figures.
void Measure(const char* phase, const std::function<QString()>& run) {
  QTimer ticker;
  Clock::time_point last = Clock::now();
  double longestGap = 0;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const Clock::time_point now = Clock::now();
    longestGap = std::max(longestGap, MsBetween(last, now));
    last = now;
  });
  ticker.start(10);
  const Clock::time_point start = Clock::now();
  const double cpuStart = ThreadCpuMs();
  const QString outcome = run();
  const double wall = MsBetween(start, Clock::now());
  const double cpu = ThreadCpuMs() - cpuStart;
  longestGap = std::max(longestGap, MsBetween(last, Clock::now()));
  std::printf("%-8s %-28s wall %8.0f ms   longest timer gap %6.1f ms   ui thread cpu %5.1f %%\n", phase,
              outcome.toLatin1().constData(), wall, longestGap, wall > 0 ? 100.0 * cpu / wall : 0.0);
}

}  // namespace

int main() {
  const char* pcIp = std::getenv("LAB_PC_IP");
  if (pcIp == nullptr) {
    std::fprintf(stderr, "run it on the PC host of a lab: scripts/lab --cameras 50 -- kordexv2_wait_bench\n");
    return 2;
  }
  TestCoreApplication();
  TNolmakLibrary library;
  QString error;
  if (!library.Load(error)) {
    std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
    return 1;
  }
  TRecordingUserInterface ui;

  QString mac;
  Measure("search", [&] {
    int rows = 0;
    SearchKordexV2Devices(library, ui, QString::fromLatin1(pcIp), [&](const TNetWorkInfo& row) {
      if (rows++ == 0) mac = row.MACAddress;
    });
    return QStringLiteral("%1 cameras").arg(rows);
  });
  if (mac.isEmpty()) {
    std::fprintf(stderr, "no camera found: no update to measure\n");
    return 1;
  }

  QTemporaryFile file;
  if (!file.open()) return 1;
  const QByteArray block(1024 * 1024, '\x5A');
  for (int i = 0; i < 64; ++i) file.write(block);
  file.flush();
  Measure("update", [&] {
    const bool ok = RunKordexV2Update(library, ui, mac, file.fileName());
    return QStringLiteral("64 MiB to %1 %2").arg(mac, ok ? QStringLiteral("ok") : QStringLiteral("FAILED"));
  });
  return 0;
}
