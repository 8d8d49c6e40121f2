// A camera followed after it went away: camsim's cameras go silent after an update or a reboot
// and come back with a new image version, or never within the follow time; and new addresses
// checked against the table and the lab's hosts before anything is sent.
// Cameras 1 and 2 are KORDEX V2 (1 reboots for 2.5 s after its update and comes back with
// 2.7.0-r1; 2 stays silent after its update), 3 is KORDEX (reboots for 2 s and comes back
// with 2.7.0); the spare address 198.18.1.13 belongs to the camera host but to no camera.
#include "KordexV2LabTest.h"
#include "RecordingUserInterface.h"
#include "core/UAddressCheck.h"
#include "core/UDiscoveryCore.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

class FollowLab : public KordexV2LabTest {
 protected:
  std::vector<std::string> camsimArgs() const override {
    return {"--cameras", "3", "--addresses", "4",
            "--set", "1.iface.1=eth0,0,00:50:C2:52:01:0A,198.18.1.10,255.254.0.0,198.18.0.1",
            "--set", "1.update_interval_ms=20", "--set", "1.reboot_ms=2500",
            "--set", "1.next_image_version=2.7.0-r1",
            "--set", "2.update_interval_ms=20", "--set", "2.reboot_ms=600000",
            "--set", "3.family=kordex", "--set", "3.reboot_ms=2000", "--set", "3.next_image_version=2.7.0"};
  }

  void SetUp() override {
    KordexV2LabTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Core = std::make_unique<TDiscoveryCore>(UI, Folder.filePath("vistello.ini"), Folder.path());
    Core->UseNolmakLibrary(Library);
    Core->FormCreate();
    Core->SelectNIC(QString::fromStdString(lab_->pcIp()));
    ASSERT_EQ(Core->NetworkIF(), QString::fromStdString(lab_->pcIp()));
    UpdateFile = Folder.filePath("os.gpg");
    std::ofstream(UpdateFile.toStdString()) << std::string(20000, 'G');
  }
  void TearDown() override {
    Core.reset();
    KordexV2LabTest::TearDown();
  }

  // Searches every family and selects the camera at the address.
  void Select(const QString& ip) {
    Core->SelectFamily(ANPR_ANY);
    ASSERT_TRUE(Core->Search().IsDone());
    const TDeviceTableModel& table = Core->DeviceTable();
    for (int row = 0; row < table.rowCount(); ++row)
      if (table.Cell(row, colIPADDR) == ip) return Core->SelectDevice(row);
    FAIL() << ip.toStdString() << " did not answer the search";
  }
  bool WaitedAndSaidSo() const {
    return !UI.Progress.filter(QStringLiteral("No answer yet after")).isEmpty();
  }

  QTemporaryDir Folder;
  TRecordingUserInterface UI;
  std::unique_ptr<TDiscoveryCore> Core;
  QString UpdateFile;
};

TEST_F(FollowLab, AnUpdatedCameraIsFollowedThroughItsRebootAndReportedWithBothVersions) {
  Select("198.18.1.10");
  EXPECT_EQ(Core->DeviceTable().Cell(Core->SelectedRow(), colFIRMWARE), "2.6.0-r17");
  Core->SetFollowTimeout(30000);
  EXPECT_TRUE(Core->UpdateFirmware(Core->Device(), UpdateFile).IsDone()) << UI.Errors.join('\n').toStdString();
  EXPECT_TRUE(UI.Errors.isEmpty()) << UI.Errors.join('\n').toStdString();
  EXPECT_EQ(UI.Informations, (QStringList{"Update finished. Device is rebooting ...",
                                          "The camera 00:50:C2:52:01:0A is back at 198.18.1.10.\n"
                                          "Image version before: 2.6.0-r17\nImage version after: 2.7.0-r1"}));
  EXPECT_TRUE(UI.BusyPrompts.contains("Waiting for the camera 00:50:C2:52:01:0A to answer at 198.18.1.10 (up to 30 s) . . ."))
      << UI.BusyPrompts.join('\n').toStdString();
  EXPECT_TRUE(WaitedAndSaidSo()) << UI.Progress.join('\n').toStdString();
  EXPECT_EQ(Core->DeviceTable().Cell(Core->SelectedRow(), colFIRMWARE), "2.7.0-r1");
}

TEST_F(FollowLab, ACameraThatStaysSilentAfterItsUpdateIsNotBackAndThatIsAFailure) {
  Select("198.18.1.11");
  Core->SetFollowTimeout(4000);
  const TOutcome outcome = Core->UpdateFirmware(Core->Device(), UpdateFile);
  EXPECT_EQ(outcome.Kind, TOutcome::Failed);
  EXPECT_EQ(outcome.Text, "Error: the camera 00:50:C2:52:01:0B did not answer at 198.18.1.11 within 4 s");
  EXPECT_EQ(UI.Informations, QStringList{"Update finished. Device is rebooting ..."});
  EXPECT_EQ(UI.Errors, QStringList{"Error: the camera 00:50:C2:52:01:0B did not answer at 198.18.1.11 within 4 s"});
  EXPECT_TRUE(WaitedAndSaidSo());
}

TEST_F(FollowLab, AKordexCameraRebootedOnRequestIsFollowedAndItsFirmwareItemsShown) {
  Select("198.18.1.12");
  const QString mac = Core->Device().MACAddress;
  Core->SetFollowTimeout(30000);
  EXPECT_TRUE(Core->Reboot(Core->Device()).IsDone()) << UI.Errors.join('\n').toStdString();
  EXPECT_EQ(UI.Questions, QStringList{"Reboot now?"});
  ASSERT_EQ(UI.Informations.size(), 2);
  EXPECT_TRUE(UI.Informations[0].startsWith("Reboot requested: This may take up to 110 seconds."));
  EXPECT_EQ(UI.Informations[1], "The camera " + mac +
                                    " is back at 198.18.1.12.\nFirmware version before: 2.6\nFirmware version after: 2.7");
  EXPECT_EQ(lab_->recordLinesWith({"cmd=0x1002"}).size(), 1u);
  EXPECT_TRUE(WaitedAndSaidSo());
}

TEST_F(FollowLab, AKordexV2CameraRebootedOnRequestIsFollowedToo) {
  Select("198.18.1.10");
  Core->SetFollowTimeout(30000);
  EXPECT_TRUE(Core->Reboot(Core->Device()).IsDone()) << UI.Errors.join('\n').toStdString();
  EXPECT_EQ(lab_->recordLinesWith({"cmd=0xAA02"}).size(), 1u) << "the reboot command";
  // The library tells no more than that the camera was reached: the follow says the rest.
  EXPECT_EQ(UI.Informations, QStringList{"The camera 00:50:C2:52:01:0A is back at 198.18.1.10.\n"
                                         "Image version before: 2.6.0-r17\nImage version after: 2.7.0-r1"});
}

// An address that another camera holds, or at which a host of the lab answers, is refused and
// nothing is sent; insisting sends it.
TEST_F(FollowLab, ATakenAddressIsRefusedAndNothingIsSentUnlessTheUserInsists) {
  Select("198.18.1.10");
  TSettingsPanel panel = Core->Panel();
  panel.DHCP = false;
  const auto setIP = [&](const char* last) {
    panel.IP[3] = QString::fromLatin1(last);
    Core->EditPanel(panel);
    return Core->ApplyNetworkSettings(Core->Device(), Core->Panel().Settings());
  };
  EXPECT_EQ(setIP("11").Kind, TOutcome::Failed);
  EXPECT_EQ(setIP("13").Kind, TOutcome::Failed);
  ASSERT_EQ(UI.AddressQuestions.size(), 2);
  EXPECT_TRUE(UI.AddressQuestions[0].contains("the address 198.18.1.11 is held by the KORDEX V2 camera "
                                              "00:50:C2:52:01:0B in the table"))
      << UI.AddressQuestions[0].toStdString();
  EXPECT_TRUE(UI.AddressQuestions[1].contains("a host answers at 198.18.1.13 (TCP port 80 refused the connection)"))
      << UI.AddressQuestions[1].toStdString();
  EXPECT_TRUE(lab_->recordLinesWith({"cmd=0xAA01"}).empty());

  UI.AcceptTakenAddress = true;
  Core->SetFollowTimeout(3000);
  setIP("13");
  EXPECT_EQ(lab_->recordLinesWith({"cmd=0xAA01", "cam=198.18.1.10 "}).size(), 1u);
}

// A host that answers only echoes: the camera host drops every TCP segment to the spare
// address, so only an ICMP echo finds it. The PC host refuses unprivileged ping sockets (the
// system's default in a fresh network namespace), so the echo goes through the ping tool;
// where no tool could send it either, the check says that it could not look.
TEST_F(FollowLab, AHostThatAnswersOnlyEchoesIsFoundOrTheCheckSaysItCouldNotLook) {
  const std::string dropTcp = "ip netns exec " + lab_->value("LAB_CAM_NS") +
                              " nft -f - <<EOF\n"
                              "table inet echo_only {\n"
                              "  chain in {\n"
                              "    type filter hook input priority 0;\n"
                              "    ip daddr 198.18.1.13 meta l4proto tcp drop\n"
                              "  }\n"
                              "}\n"
                              "EOF";
  ASSERT_EQ(std::system(dropTcp.c_str()), 0);
  Select("198.18.1.10");
  TSettingsPanel panel = Core->Panel();
  panel.DHCP = false;
  panel.IP[3] = QStringLiteral("13");
  Core->EditPanel(panel);
  const QString refused = QStringLiteral("Error: the new address is refused: ");

  EXPECT_EQ(Core->ApplyNetworkSettings(Core->Device(), Core->Panel().Settings()).Kind, TOutcome::Failed);
  EXPECT_EQ(UI.AddressQuestions, QStringList{refused + "a host answers at 198.18.1.13 (it answered an ICMP echo)."
                                                       "\n\nSend the settings all the same?"});

  UI.AddressQuestions.clear();
  Core->SetHostProbe([](const QString& address) { return ProbeHost(address, 500, QStringLiteral("/nonexistent/ping")); });
  EXPECT_EQ(Core->ApplyNetworkSettings(Core->Device(), Core->Panel().Settings()).Kind, TOutcome::Failed);
  EXPECT_EQ(UI.AddressQuestions,
            QStringList{refused + "nothing answered at 198.18.1.13 over TCP, and no ICMP echo could be sent to look "
                                  "further (neither a ping socket nor the ping tool could send one)."
                                  "\n\nSend the settings all the same?"});
  EXPECT_TRUE(lab_->recordLinesWith({"cmd=0xAA01"}).empty()) << "nothing was sent";
}

}  // namespace

namespace {

// Camera 1 answers the discovery but never its information request: the version read before a
// reboot waits out the library's bound.
class SilentInformationLab : public FollowLab {
 protected:
  std::vector<std::string> camsimArgs() const override {
    return {"--cameras", "1", "--set", "1.silent_commands=0xAA03"};
  }
};

// The read runs beside the user interface's events: an event posted meanwhile runs at once,
// not after the read's seconds.
TEST_F(SilentInformationLab, EventsRunWhileTheVersionIsReadBeforeAReboot) {
  Select("198.18.1.10");
  Core->SetFollowAfterCommand(false);
  QElapsedTimer clock;
  clock.start();
  qint64 ranAt = -1;
  QTimer::singleShot(100, [&] { ranAt = clock.elapsed(); });
  EXPECT_TRUE(Core->Reboot(Core->Device()).IsDone()) << UI.Errors.join('\n').toStdString();
  const qint64 took = clock.elapsed();
  ASSERT_GE(ranAt, 0);
  EXPECT_LT(ranAt, took / 2) << "the event ran after " << ranAt << " ms of the reboot's " << took << " ms";
}

}  // namespace

namespace {

// Two KORDEX cameras on each of two networks; the first of each reboots in 1.5 s.
class KordexNeighboursLab : public FollowLab {
 protected:
  std::vector<std::string> camsimArgs() const override {
    return {"--cameras", "2", "--set", "1.family=kordex", "--set", "2.family=kordex", "--set", "1.reboot_ms=1500",
            "--second-net", "2"};
  }
};

// A follow's rounds look for its camera and leave what the user's search learnt of the others:
// under "All networks" a camera of the other network is still commandable afterwards.
TEST_F(KordexNeighboursLab, AFollowLeavesEveryOtherCameraCommandable) {
  Core->SelectNIC(QLatin1String(AllNetworks));
  Select("198.18.1.10");
  Core->SetFollowTimeout(30000);
  ASSERT_TRUE(Core->Reboot(Core->Device()).IsDone()) << UI.Errors.join('\n').toStdString();
  const TDeviceTableModel& table = Core->DeviceTable();
  int neighbour = -1;
  for (int row = 0; row < table.rowCount(); ++row)
    if (table.Cell(row, colIPADDR) == "198.19.200.11") neighbour = row;
  ASSERT_GE(neighbour, 0);
  Core->SelectDevice(neighbour);
  UI.ConfirmAnswer = false;  // the settings are written; no reboot
  UI.Errors.clear();
  EXPECT_TRUE(Core->ApplyNetworkSettings(Core->Device(), Core->Panel().Settings()).IsDone())
      << UI.Errors.join('\n').toStdString();
}

}  // namespace
