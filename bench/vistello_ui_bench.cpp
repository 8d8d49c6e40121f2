// How responsive the user-interface thread stays while the program's commands wait: a search
// "ALL" over cameras of the three families, then a 64 MiB KORDEX V2 firmware update, both run
// through the program core as the window runs them. Runs on the PC host of a lab; with 50
// cameras of each family (one command line):
//
//   scripts/lab --camsim build/default/tools/camsim/camsim --cameras 150
//       $(for n in $(seq 1 50); do printf -- '--set %s.family=kordex ' $n; done)
//       $(for n in $(seq 101 150); do printf -- '--set %s.family=kivo ' $n; done)
//       --set 'update_feedback=256:100:done' --set update_interval_ms=1 --
//       build/default/bench/vistello_ui_bench
//
// First, as a yardstick, a 1500 ms wait with nothing arriving (the length of the KIVO answer
// window) through the seam's wait, beside a bare processEvents() loop that spins.
//
// With the argument "search" it measures only a search ALL on every network (the list's
// "All networks"), against the cameras the lab holds: bench/search-bench runs it for 50
// cameras per family, 1000 cameras, and 300 cameras that lose one datagram in 30.
//
// Figures per phase: the wall time, the longest gap between two events of a 10 ms timer on
// the user-interface thread (what a user would see as a frozen window), and the share of one
// core that the user-interface thread used meanwhile. The search's wall time compares with
// the protocols' own windows: about 1 s of KORDEX silence, the 1000 ms KORDEX V2 discovery
// and the 1500 ms KIVO window, 3.5 s in all.
#include "kordexv2/UNolmakLibrary.h"
#include "RecordingUserInterface.h"
#include "core/UDiscoveryCore.h"

#include <QTemporaryDir>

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

// The cameras of the lab: the addresses of its camera hosts.
int CamerasPresent() {
  int present = 0;
  for (const char* name : {"LAB_CAMERA_IPS", "LAB_SECOND_CAMERA_IPS"})
    if (const char* ips = std::getenv(name))
      present += int(QString::fromLatin1(ips).split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
  return present;
}

QString FamilyCounts(const TDeviceTableModel& table) {
  int families[4] = {};
  for (int row = 0; row < table.rowCount(); ++row)
    ++families[std::max(0, ANPRTypeFromText(table.Cell(row, colTYP)))];
  return QStringLiteral("%1 KORDEX, %2 V2, %3 KIVO").arg(families[1]).arg(families[2]).arg(families[3]);
}

}  // namespace

int main(int argc, char** argv) {
  const bool searchOnly = argc > 1 && QLatin1String(argv[1]) == QLatin1String("search");
  const char* pcIp = std::getenv("LAB_PC_IP");
  if (pcIp == nullptr) {
    std::fprintf(stderr, "run it on the PC host of a lab: scripts/lab --cameras 150 ... -- vistello_ui_bench\n");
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
  QTemporaryDir folder;
  TDiscoveryCore core(ui, folder.filePath(QStringLiteral("vistello.ini")), folder.path());
  core.UseNolmakLibrary(library);
  core.FormCreate();
  core.SelectNIC(QString::fromLatin1(pcIp));

  if (searchOnly) {
    // The longest of the protocols' windows: KIVO's 1500 ms.
    constexpr int kLongestWindowMs = 1500;
    core.SelectNIC(QLatin1String(AllNetworks));
    Measure("search", [&] {
      core.Search();
      return QStringLiteral("%1 of %2 cameras (%3), longest window %4 ms")
          .arg(core.DeviceTable().rowCount())
          .arg(CamerasPresent())
          .arg(FamilyCounts(core.DeviceTable()))
          .arg(kLongestWindowMs);
    });
    return 0;
  }

  const auto idle = [](const std::function<void()>& step) {
    return [step] {
      const Clock::time_point start = Clock::now();
      while (Clock::now() - start < std::chrono::milliseconds(1500)) step();
      return QStringLiteral("nothing arriving");
    };
  };
  Measure("wait", idle([&] { ui.WaitForEvents(100); }));
  Measure("spin", idle([] { QCoreApplication::processEvents(); }));

  Measure("search", [&] {
    core.Search();
    return FamilyCounts(core.DeviceTable());
  });
  int v2 = -1;
  for (int row = 0; row < core.DeviceTable().rowCount() && v2 < 0; ++row)
    if (core.DeviceTable().Cell(row, colTYP) == QLatin1String("KORDEX V2")) v2 = row;
  if (v2 < 0) {
    std::fprintf(stderr, "no KORDEX V2 camera found: no update to measure\n");
    return 1;
  }
  core.SelectDevice(v2);

  QTemporaryFile file;
  if (!file.open()) return 1;
  const QByteArray block(1024 * 1024, '\x5A');
  for (int i = 0; i < 64; ++i) file.write(block);
  file.flush();
  core.SetUpdateFile(ANPR_KORDEX_V2, file.fileName());
  Measure("update", [&] {
    const bool ok = core.UpdateFirmware(core.Device(), file.fileName()).IsDone();
    return QStringLiteral("64 MiB %1").arg(ok ? QStringLiteral("ok") : QStringLiteral("FAILED"));
  });
  return 0;
}
