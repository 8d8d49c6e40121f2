// A search on every network: the PC has two lab adapters, each facing a camera host with a
// KORDEX, a KIVO and a KORDEX V2 camera, plus an adapter that is down. Every camera is listed
// once, naming the adapter it answered on; nothing goes out on the down adapter or loopback;
// a command to a camera goes out from the adapter it was found on.
#include "KordexV2LabTest.h"
#include "core/UDiscoveryCore.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

namespace {

const QString kFirstPC = QStringLiteral("198.18.0.1");
const QString kSecondPC = QStringLiteral("198.19.200.1");

long TxPackets(const char* device) {
  std::ifstream in(std::string("/sys/class/net/") + device + "/statistics/tx_packets");
  long packets = -1;
  in >> packets;
  return packets;
}

class NetworksLab : public KordexV2LabTest {
 protected:
  std::vector<std::string> camsimArgs() const override {
    return {"--cameras", "3", "--set", "1.family=kordex", "--set", "2.family=kivo", "--second-net", "3"};
  }
  void SetUp() override {
    KordexV2LabTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // An adapter with an address, left down: a search of every network must pass it by.
    ASSERT_EQ(std::system("ip link add dn0 type veth peer name dn0p && ip addr add 198.19.250.1/32 dev dn0"), 0);
    Core = std::make_unique<TDiscoveryCore>(UI, Folder.filePath("vistello.ini"), Folder.path());
    Core->UseNolmakLibrary(Library);
    Core->FormCreate();
  }

  // The rows by IP address: family and network.
  std::map<QString, std::pair<QString, QString>> Rows() const {
    std::map<QString, std::pair<QString, QString>> rows;
    const TDeviceTableModel& table = Core->DeviceTable();
    for (int row = 0; row < table.rowCount(); ++row)
      rows[table.Cell(row, colIPADDR)] = {table.Cell(row, colTYP), table.Cell(row, colNETWORK)};
    return rows;
  }

  QStringList SecondRecord() const {
    QFile file(QString::fromStdString(lab_->value("LAB_SECOND_RECORD")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

  QTemporaryDir Folder;
  TRecordingUserInterface UI;
  std::unique_ptr<TDiscoveryCore> Core;
};

TEST_F(NetworksLab, EveryCameraOnceWithTheAdapterItAnsweredOnAndNothingOnTheDownAdapterOrLoopback) {
  const long loopback = TxPackets("lo"), down = TxPackets("dn0");
  Core->SelectNIC(AllNetworks);
  ASSERT_TRUE(Core->Search().IsDone()) << (UI.Errors.isEmpty() ? "" : UI.Errors[0].toStdString());
  EXPECT_TRUE(UI.Errors.isEmpty());
  const std::map<QString, std::pair<QString, QString>> expected{
      {"198.18.1.10", {"KORDEX", kFirstPC}},       {"198.18.1.11", {"KIVO", kFirstPC}},
      {"198.18.1.12", {"KORDEX V2", kFirstPC}},    {"198.19.200.10", {"KORDEX", kSecondPC}},
      {"198.19.200.11", {"KIVO", kSecondPC}},      {"198.19.200.12", {"KORDEX V2", kSecondPC}}};
  EXPECT_EQ(Rows(), expected);
  EXPECT_EQ(Core->DeviceTable().rowCount(), 6);
  // One family after the other, as the documents list a search of every family.
  QStringList families;
  for (int row = 0; row < Core->DeviceTable().rowCount(); ++row) families << Core->DeviceTable().Cell(row, colTYP);
  EXPECT_EQ(families, (QStringList{"KORDEX", "KORDEX", "KORDEX V2", "KORDEX V2", "KIVO", "KIVO"}));
  EXPECT_EQ(TxPackets("lo"), loopback);
  EXPECT_EQ(TxPackets("dn0"), down);
  // Each camera host heard the probes of its own adapter only.
  EXPECT_FALSE(lab_->recordLinesWith({"peer=198.18.0.1"}).empty());
  EXPECT_TRUE(lab_->recordLinesWith({"peer=198.19."}).empty());
  EXPECT_FALSE(SecondRecord().filter("peer=198.19.200.1").isEmpty());
  EXPECT_TRUE(SecondRecord().filter("peer=198.18.").isEmpty());
}

TEST_F(NetworksLab, OneChosenAdapterSearchesOnlyItsOwnCameras) {
  Core->SelectNIC(kSecondPC);
  ASSERT_TRUE(Core->Search().IsDone());
  const std::map<QString, std::pair<QString, QString>> expected{{"198.19.200.10", {"KORDEX", kSecondPC}},
                                                                {"198.19.200.11", {"KIVO", kSecondPC}},
                                                                {"198.19.200.12", {"KORDEX V2", kSecondPC}}};
  EXPECT_EQ(Rows(), expected);
}

// The KORDEX settings go out as a broadcast by MAC address: only from the adapter that faces
// the camera do they reach it.
TEST_F(NetworksLab, SettingsGoOutFromTheAdapterTheCameraWasFoundOnNotTheListsChoice) {
  Core->SelectNIC(AllNetworks);
  ASSERT_TRUE(Core->Search().IsDone());
  Core->SelectNIC(kFirstPC);
  int row = -1;
  for (int r = 0; r < Core->DeviceTable().rowCount(); ++r)
    if (Core->DeviceTable().Cell(r, colIPADDR) == "198.19.200.10") row = r;
  ASSERT_GE(row, 0);
  Core->SelectDevice(row);
  ASSERT_EQ(Core->Device().Network, kSecondPC);
  UI.ConfirmAnswer = false;  // no reboot
  TNetworkSettings settings = Core->Panel().Settings();
  settings.HostName = "gate-2";
  EXPECT_TRUE(Core->ApplyNetworkSettings(Core->Device(), settings).IsDone())
      << (UI.Errors.isEmpty() ? "" : UI.Errors[0].toStdString());
  EXPECT_FALSE(SecondRecord().filter("cmd=0x1018").isEmpty());
}

}  // namespace
