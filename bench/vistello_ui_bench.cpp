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
// With the argument "kordexv2" it measures only a KORDEX V2 search from the lab's PC address,
// against the discovery's 1000 ms window and the information's 5 s time-out: bench/
// silent-bench runs it with 0, 1 and 5 cameras among ten that never tell their information.
//
// With the argument "batch" it updates 8 KORDEX V2 cameras from one 64 MiB file in one
// batch, as many at once as the batch allows (the default 4, then all 8), and prints the
// aggregate upload rate (8 x 64 MiB over the time from the batch's start to the last upload's
// end, as the rows' states tell it) beside one raw TCP transfer of the file on the same link
// (bench/raw_tcp.h), with the phase's figures below. bench/batch-bench runs it on the lab's
// link as it is and shaped to 1 Gbit/s; one command line:
//
//   scripts/lab --camsim build/default/tools/camsim/camsim --cameras 8
//       --set 'update_feedback=256:100:done' --set update_interval_ms=1 --
//       build/default/bench/vistello_ui_bench batch
//
// Figures per phase: the wall time, the longest gap between two events of a 10 ms timer on
// the user-interface thread (what a user would see as a frozen window), and the share of one
// core that the user-interface thread used meanwhile. The search's wall time compares with
// the protocols' own windows: about 1 s of KORDEX silence, the 1000 ms KORDEX V2 discovery
// and the 1500 ms KIVO window, 3.5 s in all.
#include "kordexv2/UNolmakLibrary.h"
#include "RecordingUserInterface.h"
#include "core/UDiscoveryCore.h"
#include "raw_tcp.h"

#include <QTemporaryDir>

#include <QTemporaryFile>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

constexpr qint64 kImageBytes = 64ll * 1024 * 1024;

// A file of 64 MiB.
bool WriteImage(QTemporaryFile& file) {
  if (!file.open()) return false;
  const QByteArray block(1024 * 1024, '\x5A');
  for (qint64 written = 0; written < kImageBytes; written += block.size())
    if (file.write(block) != block.size()) return false;
  return file.flush();
}

// The batch of every KORDEX V2 camera found, beside the raw transfer; gives the exit status.
int MeasureBatch(TDiscoveryCore& core, const char* self) {
  const char* camNs = std::getenv("LAB_CAM_NS");
  const char* cameras = std::getenv("LAB_CAMERA_IPS");
  if (camNs == nullptr || cameras == nullptr) return 2;
  const std::string first = std::string(cameras).substr(0, std::string(cameras).find(' '));
  QTemporaryFile file;
  if (!WriteImage(file)) return 1;
  core.SelectFamily(ANPR_KORDEX_V2);
  core.Search();
  QList<TNetWorkInfo> rows;
  for (int row = 0; row < core.DeviceTable().rowCount(); ++row) rows << core.DeviceTable().ReadDevice(row);
  if (rows.isEmpty()) {
    std::fprintf(stderr, "no KORDEX V2 camera found: no batch to measure\n");
    return 1;
  }

  const pid_t sink = startRawSink(self, camNs, first.c_str());
  double rawBest = -1;
  for (int round = 0; round < 3; ++round) {
    const double ms = rawTransfer(first.c_str(), file.fileName().toStdString(), size_t(kImageBytes));
    if (ms > 0 && (rawBest < 0 || ms < rawBest)) rawBest = ms;
  }
  kill(sink, SIGTERM);
  waitpid(sink, nullptr, 0);
  const auto mibPerSecond = [](qint64 bytes, double ms) { return double(bytes) / (1024.0 * 1024.0) / (ms / 1000.0); };
  const double rawRate = rawBest > 0 ? mibPerSecond(kImageBytes, rawBest) : 0;
  std::printf("raw TCP, one 64 MiB transfer to %s: %.0f MiB/s (best of 3)\n", first.c_str(), rawRate);

  for (int limit : {core.BatchLimit(), int(rows.size())}) {
    core.SetBatchLimit(limit);
    // A camera's upload starts with its first reading of bytes sent ("uploading 0 %"; before
    // it the library looks the camera up by its MAC address) and has ended when its
    // installation starts.
    std::map<QString, Clock::time_point> sending, uploaded;
    const QMetaObject::Connection watch = QObject::connect(
        &core, &TDiscoveryCore::UpdateStatusChanged, [&](const QString& mac, const QString& status) {
          const Clock::time_point now = Clock::now();
          if (status.startsWith(QLatin1String("uploading ")) && !sending.count(mac)) sending[mac] = now;
          if (!status.startsWith(QLatin1String("uploading")) && status != QLatin1String("queued") &&
              !uploaded.count(mac))
            uploaded[mac] = now;
        });
    Clock::time_point start;
    const char* phase = limit == int(rows.size()) ? "batch-all" : "batch";
    Measure(phase, [&] {
      start = Clock::now();
      const bool ok = core.UpdateBatch(rows, file.fileName()).IsDone();
      return QStringLiteral("%1 x 64 MiB, %2 at once %3").arg(rows.size()).arg(limit).arg(ok ? "ok" : "FAILED");
    });
    QObject::disconnect(watch);
    Clock::time_point last = start, firstByte = Clock::time_point::max();
    for (const auto& [mac, at] : uploaded) last = std::max(last, at);
    for (const auto& [mac, at] : sending) firstByte = std::min(firstByte, at);
    const bool whole = uploaded.size() == std::size_t(rows.size()) && sending.size() == std::size_t(rows.size());
    const auto report = [&](const char* span, Clock::time_point from) {
      const double ms = MsBetween(from, last);
      const double rate = whole && ms > 0 ? mibPerSecond(kImageBytes * rows.size(), ms) : 0;
      std::printf("%-9s aggregate upload %5.0f MiB/s over %5.0f ms (%s), %.2f of raw\n", phase, rate, ms, span,
                  rawRate > 0 ? rate / rawRate : 0.0);
    };
    report("from the batch's start", start);
    report("from the first byte sent", firstByte);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && QLatin1String(argv[1]) == QLatin1String("--sink")) return rawSink(argv[2]);
  const bool searchOnly = argc > 1 && QLatin1String(argv[1]) == QLatin1String("search");
  const bool batch = argc > 1 && QLatin1String(argv[1]) == QLatin1String("batch");
  const bool kordexV2Only = argc > 1 && QLatin1String(argv[1]) == QLatin1String("kordexv2");
  const bool silentCamera = argc > 1 && QLatin1String(argv[1]) == QLatin1String("silent-camera");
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
  if (kordexV2Only) {
    constexpr int kWindowMs = 1000, kInformationMs = 5000;
    core.SelectFamily(ANPR_KORDEX_V2);
    Measure("search", [&] {
      core.Search();
      int told = 0;  // the rows that carry the camera's information
      for (int row = 0; row < core.DeviceTable().rowCount(); ++row)
        told += core.DeviceTable().Cell(row, colFIRMWARE).isEmpty() ? 0 : 1;
      return QStringLiteral("%1 of %2 cameras, %3 with information; window %4 ms, information %5 ms")
          .arg(core.DeviceTable().rowCount())
          .arg(CamerasPresent())
          .arg(told)
          .arg(kWindowMs)
          .arg(kInformationMs);
    });
    return 0;
  }
  if (silentCamera) {
    // The first camera answers the discovery but never its information request: its version
    // read before a reboot or an update waits out the library's time-out. The follow is left
    // out: the command's own waits are measured.
    core.SelectFamily(ANPR_KORDEX_V2);
    core.Search();
    if (core.DeviceTable().rowCount() == 0) return 1;
    const TNetWorkInfo camera = core.DeviceTable().ReadDevice(0);
    core.SetFollowAfterCommand(false);
    Measure("reboot", [&] { return core.Reboot(camera).IsDone() ? QStringLiteral("ok") : QStringLiteral("FAILED"); });
    QTemporaryFile file;
    if (!file.open() || file.write(QByteArray(4096, '\x5A')) != 4096 || !file.flush()) return 1;
    Measure("update", [&] {
      return core.UpdateFirmware(camera, file.fileName()).IsDone() ? QStringLiteral("ok") : QStringLiteral("FAILED");
    });
    return 0;
  }
  if (batch) {
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return 2;
    return MeasureBatch(core, self);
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
  if (!WriteImage(file)) return 1;
  core.SetUpdateFile(ANPR_KORDEX_V2, file.fileName());
  Measure("update", [&] {
    const bool ok = core.UpdateFirmware(core.Device(), file.fileName()).IsDone();
    return QStringLiteral("64 MiB %1").arg(ok ? QStringLiteral("ok") : QStringLiteral("FAILED"));
  });
  return 0;
}
