// The KORDEX V2 back-end through the built libnolmak against camsim's two cameras in a lab.
#include "kordexv2/UWendaroV2.h"
#include "KordexV2LabTest.h"
#include "KordexV2Row.h"

#include <QElapsedTimer>
#include <QTemporaryFile>
#include <QThread>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

class KordexV2Lab : public KordexV2LabTest {
 protected:
  QString PC() const { return QString::fromStdString(lab_->pcIp()); }
  // Rows of a search from the lab's PC address, sorted by address.
  std::vector<TNetWorkInfo> Search() {
    std::vector<TNetWorkInfo> rows;
    bool onThisThread = true;
    EXPECT_TRUE(SearchKordexV2Devices(Library, UI, PC(),
                                      [&](const TNetWorkInfo& row) {
                                        rows.push_back(row);
                                        onThisThread = onThisThread && QThread::currentThread() ==
                                                                           QCoreApplication::instance()->thread();
                                      }));
    EXPECT_TRUE(onThisThread);
    std::sort(rows.begin(), rows.end(),
              [](const TNetWorkInfo& a, const TNetWorkInfo& b) { return a.IPAddress < b.IPAddress; });
    return rows;
  }

  TRecordingUserInterface UI;
};

TEST_F(KordexV2Lab, SearchAddsEveryCameraWithItsNetworkSettings) {
  const std::vector<TNetWorkInfo> rows = Search();
  ASSERT_EQ(rows.size(), 2u);

  EXPECT_EQ(rows[0], (TKordexV2Row{"198.18.1.10", "00:50:C2:52:01:0A", 24050001, "KORDEX-001", "anpr-engine", true,
                                    "255.254.0.0", "198.18.0.1", "2.6.0-r17"}.Info()));
  // Nothing of the other camera's row may remain in this one.
  EXPECT_EQ(rows[1], (TKordexV2Row{"198.18.1.11", "00:50:C2:52:01:0B", 24050002, "KORDEX-002", "", false, "0.0.0.0",
                                    "0.0.0.0", "2.6.0-r17"}.Info()));

  EXPECT_EQ(lab_->recordLinesWith({"cmd=0xAA03"}).size(), 2u);  // each camera's information asked once
  EXPECT_TRUE(UI.Errors.isEmpty());
}

TEST_F(KordexV2Lab, UpdateSucceedsAndARefusingCameraFails) {
  QTemporaryFile file;
  ASSERT_TRUE(file.open());
  file.write(QByteArray(4096, '\x5A'));
  file.flush();
  EXPECT_TRUE(RunKordexV2Update(Library, UI, PC(), QStringLiteral("00:50:C2:52:01:0A"), file.fileName()));
  EXPECT_FALSE(RunKordexV2Update(Library, UI, PC(), QStringLiteral("00:50:C2:52:01:0B"), file.fileName()));
  EXPECT_FALSE(RunKordexV2Update(Library, UI, PC(), QStringLiteral("00:50:C2:52:01:0A"), file.fileName() + ".gone"));
}

TEST_F(KordexV2Lab, NetworkSettingsReachTheCameraByItsMacAddressAndARefusalFails) {
  EXPECT_TRUE(SetKordexV2NetworkSettings(Library, PC(), QStringLiteral("00:50:C2:52:01:0A"), false,
                                         QStringLiteral("198.18.1.10"), QStringLiteral("255.255.0.0"),
                                         QStringLiteral("198.18.0.254")));
  EXPECT_EQ(lab_->recordLinesWith({"cmd=0xAA01", "cam=198.18.1.10 "}).size(), 1u);
  // The second camera has no interface eth0 and refuses: that is no success.
  EXPECT_FALSE(SetKordexV2NetworkSettings(Library, PC(), QStringLiteral("00:50:C2:52:01:0B"), false,
                                          QStringLiteral("198.18.1.11"), QStringLiteral("255.255.0.0"),
                                          QStringLiteral("198.18.0.254")));
  EXPECT_EQ(lab_->recordLinesWith({"cmd=0xAA01", "cam=198.18.1.11 "}).size(), 1u);
  EXPECT_EQ(lab_->recordLinesWith({"cmd=0xAA01"}).size(), 2u);
}

// The PC has a second adapter whose name comes first: the library left to itself would
// search, set and update from there and reach no camera.
class TwoAdapterKordexV2Lab : public KordexV2Lab {
 protected:
  std::vector<std::string> camsimArgs() const override {
    std::vector<std::string> args = KordexV2Lab::camsimArgs();
    args.insert(args.end(), {"--second-pc-ip", "198.19.250.1"});
    return args;
  }
};

TEST_F(TwoAdapterKordexV2Lab, EveryCommandUsesTheChosenInterface) {
  EXPECT_EQ(Search().size(), 2u);
  EXPECT_TRUE(SetKordexV2NetworkSettings(Library, PC(), QStringLiteral("00:50:C2:52:01:0A"), false,
                                         QStringLiteral("198.18.1.10"), QStringLiteral("255.255.0.0"),
                                         QStringLiteral("198.18.0.254")));
  EXPECT_EQ(lab_->recordLinesWith({"cmd=0xAA01", "cam=198.18.1.10 "}).size(), 1u);
  QTemporaryFile file;
  ASSERT_TRUE(file.open());
  file.write(QByteArray(4096, '\x5A'));
  file.flush();
  EXPECT_TRUE(RunKordexV2Update(Library, UI, PC(), QStringLiteral("00:50:C2:52:01:0A"), file.fileName()));
}

class SilentKordexV2Lab : public KordexV2Lab {
 protected:
  std::vector<std::string> camsimArgs() const override { return {"--cameras", "2", "--set", "silent=1"}; }
};

TEST_F(SilentKordexV2Lab, SearchWithoutAnswersEndsAfterItsWindowWithNoRow) {
  QElapsedTimer clock;
  clock.start();
  EXPECT_TRUE(Search().empty());
  EXPECT_GE(clock.elapsed(), 900);  // the whole search window was waited for
  EXPECT_FALSE(lab_->recordLinesWith({"cmd=0xAA00"}).empty());
}

// The second camera's discovery answer cannot be read: the first is still added.
class HostileKordexV2Lab : public KordexV2Lab {
 protected:
  std::vector<std::string> camsimArgs() const override {
    return {"--cameras", "2", "--set", "2.malformed=truncated", "--set", "2.malformed_commands=0xAA00"};
  }
};

TEST_F(HostileKordexV2Lab, SearchAddsTheCameraBesideOneWhoseAnswerCannotBeRead) {
  const std::vector<TNetWorkInfo> rows = Search();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].IPAddress, QStringLiteral("198.18.1.10"));
  EXPECT_TRUE(UI.Errors.isEmpty());
}

// Eight cameras answer the discovery one after the other, the last address first (each one's
// answers wait 80 ms more than the next one's); five of them (198.18.1.10, .12, .13, .15, .16)
// never answer the request for their information. Each of those costs the information's
// time-out once, side by side, not one after the other: the search ends well within the
// window and two time-outs (one after the other they took 25 s more), with every camera
// listed in the order it answered.
class SilentInformationKordexV2Lab : public KordexV2Lab {
 protected:
  static constexpr int kCameras = 8;
  static bool Silent(int camera) { return camera == 1 || camera == 3 || camera == 4 || camera == 6 || camera == 7; }

  std::vector<std::string> camsimArgs() const override {
    std::vector<std::string> args = {"--cameras", std::to_string(kCameras)};
    for (int camera = 1; camera <= kCameras; ++camera) {
      args.insert(args.end(), {"--set", std::to_string(camera) + ".delay_ms=" + std::to_string((kCameras + 1 - camera) * 80)});
      if (Silent(camera)) args.insert(args.end(), {"--set", std::to_string(camera) + ".silent_commands=0xAA03"});
    }
    return args;
  }
};

TEST_F(SilentInformationKordexV2Lab, SilentCamerasCostTheirOwnTimeOnlyAndEveryCameraIsListedInAnswerOrder) {
  constexpr qint64 kWindowMs = 1000, kInformationMs = 5000;
  std::vector<TNetWorkInfo> rows;
  QElapsedTimer clock;
  clock.start();
  EXPECT_TRUE(SearchKordexV2Devices(Library, UI, PC(), [&](const TNetWorkInfo& row) { rows.push_back(row); }));
  const qint64 took = clock.elapsed();
  EXPECT_LT(took, kWindowMs + 2 * kInformationMs);

  ASSERT_EQ(rows.size(), std::size_t(kCameras));
  for (int i = 0; i < kCameras; ++i) {
    const int camera = kCameras - i;
    SCOPED_TRACE(camera);
    const TNetWorkInfo& row = rows[std::size_t(i)];
    EXPECT_EQ(row.IPAddress, QStringLiteral("198.18.1.%1").arg(9 + camera));
    // A camera that kept its information back is listed with what its discovery answer told.
    EXPECT_EQ(row.Firmware, Silent(camera) ? QString() : QStringLiteral("2.6.0-r17"));
    EXPECT_EQ(row.NetMask, Silent(camera) ? QStringLiteral("0.0.0.0") : QStringLiteral("255.254.0.0"));
  }
  EXPECT_EQ(lab_->recordLinesWith({"cmd=0xAA03"}).size(), std::size_t(kCameras));  // each asked once
}

}  // namespace
