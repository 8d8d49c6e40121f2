// Every family's search through its back-end against camsim's cameras: a probe that is lost
// on the way costs no camera, and a large site of every family is listed whole by searches
// that run side by side.
#include <QElapsedTimer>
#include <QSet>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "RecordingUserInterface.h"
#include "base/UProbeWindow.h"
#include "core/UCameraBackEnd.h"
#include "kordexv2/UNolmakLibrary.h"
#include "lab_fixture.h"

namespace {

struct TFamily {
  const char* Name;      // camsim's family
  TANPRType Type;
  const char* Probe;     // what camsim records for each probe a camera receives
  const char* Filter;    // nft match of the probe datagram on the camera host
};

const TFamily Families[] = {
    {"kordex", ANPR_KORDEX, "cmd=0x1000", "udp dport 1003"},
    {"kordexv2", ANPR_KORDEX_V2, "cmd=0xAA00", "udp dport 42000"},
    {"kivo", ANPR_KIVO, "greeting=yes", "udp dport 4800"},
};

void PrintTo(const TFamily& family, std::ostream* os) { *os << family.Name; }

// The program's back-ends on the PC host, the camera library bound for KORDEX V2.
class Program {
 public:
  Program() {
    TestCoreApplication();
    QString error;
    Loaded = Library.Load(error);
    Error = error.toStdString();
  }
  std::unique_ptr<TCameraBackEnd> BackEnd(TANPRType family) {
    switch (family) {
      case ANPR_KORDEX: return MakeKordexBackEnd(UI);
      case ANPR_KORDEX_V2: return MakeKordexV2BackEnd(UI, [this]() -> const TNolmakLibrary& { return Library; });
      default: return MakeKIVOBackEnd(UI);
    }
  }
  TRecordingUserInterface UI;
  TNolmakLibrary Library;
  bool Loaded = false;
  std::string Error;
};

// Runs a shell command in the lab's camera namespace; true when it succeeded.
bool OnCameraHost(const lab::Lab& lab, const std::string& command) {
  const std::string line = "ip netns exec " + lab.value("LAB_CAM_NS") + " " + command;
  return std::system(line.c_str()) == 0;
}

// ---------------------------------------------------------------- lost probe

class LostProbeLab : public lab::LabTest, public ::testing::WithParamInterface<TFamily> {
 protected:
  std::vector<std::string> camsimArgs() const override {
    return {"--cameras", "3", "--set", std::string("family=") + GetParam().Name};
  }
};

TEST_P(LostProbeLab, EveryCameraThatMissedTheFirstProbeIsListedOnce) {
  const TFamily& family = GetParam();
  // The first probe datagram never reaches the cameras: it is one datagram for all of them
  // (broadcast or multicast), so every camera misses its first probe.
  ASSERT_TRUE(OnCameraHost(*lab_, "nft add table inet lab")) << "needs nftables (nft)";
  ASSERT_TRUE(OnCameraHost(*lab_, "nft add chain inet lab in '{ type filter hook input priority 0; }'"));
  ASSERT_TRUE(OnCameraHost(*lab_, std::string("nft add rule inet lab in ") + family.Filter +
                                      " numgen inc mod 1000000 0 counter drop"));
  Program program;
  ASSERT_TRUE(program.Loaded) << program.Error;
  const auto backEnd = program.BackEnd(family.Type);
  std::vector<TNetWorkInfo> found;
  backEnd->Search(QString::fromStdString(lab_->pcIp()), [&](const TNetWorkInfo& c) { found.push_back(c); }, {});

  QSet<QString> macs;
  for (const TNetWorkInfo& camera : found) macs.insert(camera.MACAddress);
  EXPECT_EQ(macs.size(), 3);
  EXPECT_EQ(found.size(), 3u) << "a camera that answers every probe is handed over once";
  for (const std::string& ip : lab_->cameraIps())
    EXPECT_EQ(lab_->recordLinesWith({"cam=" + ip + " ", family.Probe}).size(), ProbeTimesMs.size() - 1) << ip;
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, LostProbeLab, ::testing::ValuesIn(Families),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------- two interfaces

// The second PC adapter faces no camera: a run there must find nothing, while a run of the
// same back-end on the lab link at the same time finds every camera.
class TwoInterfaceLab : public lab::LabTest, public ::testing::WithParamInterface<TFamily> {
 protected:
  static constexpr const char* SecondPC = "198.19.250.1";
  std::vector<std::string> camsimArgs() const override {
    return {"--cameras", "3", "--set", std::string("family=") + GetParam().Name, "--second-pc-ip", SecondPC};
  }
};

TEST_P(TwoInterfaceLab, RunsOfOneBackEndOnTwoInterfacesKeepTheirAnswersApart) {
  Program program;
  ASSERT_TRUE(program.Loaded) << program.Error;
  const auto backEnd = program.BackEnd(GetParam().Type);
  std::vector<TNetWorkInfo> onLab, onSecond;
  const auto first = backEnd->StartSearch(QString::fromStdString(lab_->pcIp()),
                                          [&](const TNetWorkInfo& c) { onLab.push_back(c); });
  const auto second =
      backEnd->StartSearch(QString::fromLatin1(SecondPC), [&](const TNetWorkInfo& c) { onSecond.push_back(c); });
  for (bool any = true; any;) {
    any = first->Running();
    any = second->Running() || any;
    if (any) program.UI.WaitForEvents(100);
  }
  EXPECT_EQ(onLab.size(), 3u);
  EXPECT_TRUE(onSecond.empty()) << onSecond.size() << " cameras reached the adapter that faces none";
  EXPECT_TRUE(lab_->recordLinesWith({GetParam().Probe, std::string("peer=") + SecondPC}).empty());
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, TwoInterfaceLab, ::testing::ValuesIn(Families),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------- a large site

// VISTELLO_SITE_CAMERAS measures another size (at least 3).
const int SiteCameras = [] {
  const char* given = std::getenv("VISTELLO_SITE_CAMERAS");
  return given != nullptr && std::atoi(given) >= 3 ? std::atoi(given) : 1000;
}();

class LargeSiteLab : public lab::LabTest {
 protected:
  // A third of the cameras of each family.
  std::vector<std::string> camsimArgs() const override {
    char path[] = "/tmp/camsim-site-XXXXXX";
    const int fd = mkstemp(path);
    if (fd >= 0) close(fd);
    std::ofstream config(path);
    for (int i = 1; i <= SiteCameras; ++i)
      config << "[camera " << i << "]\nfamily = " << Families[(i - 1) * 3 / SiteCameras].Name << "\n";
    ConfigPath = path;
    // The lab reads the count from the command line, to add an address for each camera.
    return {"--cameras", std::to_string(SiteCameras), "--config", path};
  }
  void TearDown() override {
    lab::LabTest::TearDown();
    if (!ConfigPath.empty()) unlink(ConfigPath.c_str());
  }
  mutable std::string ConfigPath;
};

TEST_F(LargeSiteLab, EveryCameraOfEveryFamilyIsListedBySearchesSideBySide) {
  Program program;
  ASSERT_TRUE(program.Loaded) << program.Error;
  const QString pc = QString::fromStdString(lab_->pcIp());
  QSet<QString> macs[3];
  std::vector<std::unique_ptr<TCameraBackEnd>> backEnds;
  std::vector<std::unique_ptr<TSearchRun>> runs;
  QElapsedTimer clock;
  clock.start();
  for (int f = 0; f < 3; ++f) {
    backEnds.push_back(program.BackEnd(Families[f].Type));
    runs.push_back(backEnds.back()->StartSearch(pc, [&macs, f](const TNetWorkInfo& c) { macs[f].insert(c.MACAddress); }));
  }
  for (bool any = true; any;) {
    any = false;
    for (const auto& run : runs) any = run->Running() || any;
    if (any) program.UI.WaitForEvents(100);
  }
  const qint64 took = clock.elapsed();
  int total = 0;
  for (int f = 0; f < 3; ++f) {
    SCOPED_TRACE(Families[f].Name);
    int expected = 0;
    for (int i = 1; i <= SiteCameras; ++i) expected += (i - 1) * 3 / SiteCameras == f;
    EXPECT_EQ(macs[f].size(), expected);
    total += int(macs[f].size());
  }
  EXPECT_EQ(total, SiteCameras);
  std::printf("search of %d cameras, three families side by side: %lld ms\n", SiteCameras, (long long)took);
}

}  // namespace
