// CPU time of the program's user-interface thread while a command waits 1500 ms with nothing
// arriving (the length of the KIVO answer window), through the seam's wait, beside a bare
// processEvents() loop of the same length for comparison.
//
//   build/default/bench/vistello_wait_bench [rounds]
#include "shell/UUserInterface.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

using Clock = std::chrono::steady_clock;

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Headless, like the command-line tool: the seam's own waits.
class TQuietUserInterface final : public TUserInterface {
 public:
  void ShowError(const QString&) override {}
  void ShowInformation(const QString&) override {}
  void ShowMessage(const QString&) override {}
  bool Confirm(const QString&) override { return false; }
  void ShowBusy(const QString&) override {}
  void HideBusy() override {}
  void AppendProgress(const QString&) override {}
  QString ChooseFile(const QString&, const QString&, const QString&) override { return {}; }
  void OpenWebPage(const QString&) override {}
  bool AskNewDevice(TNetWorkInfo&) override { return false; }
};

template <typename Step>
double CpuShareOf1500ms(Step step) {
  const double cpu0 = ThreadCpuMs();
  const auto start = Clock::now();
  while (Clock::now() - start < std::chrono::milliseconds(1500)) step();
  const double wall = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  return 100.0 * (ThreadCpuMs() - cpu0) / wall;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
  TQuietUserInterface ui;
  std::printf("1500 ms wait with nothing arriving, CPU of the user-interface thread (share of one core)\n");
  for (int i = 0; i < rounds; ++i) {
    const double seam = CpuShareOf1500ms([&] { ui.WaitForEvents(100); });
    std::printf("round %d: seam WaitForEvents(100) loop %.2f %%\n", i + 1, seam);
  }
  const double spin = CpuShareOf1500ms([] { QCoreApplication::processEvents(); });
  std::printf("for comparison, a bare processEvents() loop: %.1f %%\n", spin);
  return 0;
}
