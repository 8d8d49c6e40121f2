// The built vistello-cli against camsim's cameras in a lab: the search lists the rows of the
// window's search, set-ip changes the camera, and update succeeds, or fails with status 1 and
// the window's words against a refusing camera.
#include "CliProgram.h"
#include "KordexV2LabTest.h"
#include "shell/UDiscoveryCore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <map>

namespace {

const char* const kCamera1 = "00:50:C2:52:01:0A";

class CliLab : public KordexV2LabTest, public TCliProgram {
 protected:
  void SetUp() override {
    KordexV2LabTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    PC = QString::fromStdString(lab_->pcIp());
  }

  QStringList With(QStringList arguments) const { return arguments << "--interface" << PC; }

  // The rows of a JSON search by MAC address, each as its cells by column title.
  std::map<QString, QJsonObject> SearchJSON(const QString& family) const {
    const TCliResult r = Cli(With({"search", "--family", family, "--format", "json"}));
    EXPECT_EQ(r.Status, 0) << r.Err.toStdString();
    std::map<QString, QJsonObject> rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(r.Out.toUtf8()).array())
      rows[row.toObject()["MAC address"].toString()] = row.toObject();
    return rows;
  }

  QString PC;
};

TEST_F(CliLab, SearchListsTheRowsOfTheWindowsSearch) {
  const std::map<QString, QJsonObject> printed = SearchJSON("KORDEX-V2");

  // The window's search: the same command of the core, from the same interface.
  TRecordingUserInterface ui;
  TDiscoveryCore core(ui, Path("window.ini"), Folder.path());
  core.UseNolmakLibrary(Library);
  core.FormCreate();
  core.SelectANPRType(ANPR_KORDEX_V2);
  core.SelectNIC(PC);
  core.btnDiscoverClick();
  ASSERT_TRUE(ui.Errors.isEmpty()) << ui.Errors.join('\n').toStdString();

  const TDeviceTableModel& table = core.FDeviceTable;
  ASSERT_EQ(table.rowCount(), 2);
  ASSERT_EQ(printed.size(), 2u);
  for (int row = 0; row < table.rowCount(); ++row) {
    const auto found = printed.find(table.Cell(row, colMACADDR));
    ASSERT_NE(found, printed.end()) << table.Cell(row, colMACADDR).toStdString();
    const QJsonObject& cells = found->second;
    EXPECT_EQ(cells.size(), DeviceColumnCount);
    for (int column = 0; column < DeviceColumnCount; ++column) {
      const QString title = table.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
      if (column == colDHCP)
        EXPECT_EQ(cells[title].toBool(), table.DHCPCell(row)) << row;
      else
        EXPECT_EQ(cells[title].toString(), table.Cell(row, TDeviceColumn(column))) << row << " " << title.toStdString();
    }
  }
}

TEST_F(CliLab, SetIPChangesTheCameraAndTheNextSearchShowsIt) {
  ASSERT_TRUE(SearchJSON("KORDEX-V2")[kCamera1]["DHCP"].toBool());
  const TCliResult r = Cli(With({"set-ip", kCamera1, "--ip", "198.18.1.10", "--netmask", "255.255.0.0", "--gateway",
                                 "198.18.0.254", "--family", "KORDEX-V2"}));
  EXPECT_EQ(r.Status, 0) << r.Err.toStdString();
  EXPECT_TRUE(r.Err.endsWith("Network settings changed.\n")) << r.Err.toStdString();
  EXPECT_EQ(lab_->recordLinesWith({"cmd=0xAA01", "cam=198.18.1.10 "}).size(), 1u);

  const QJsonObject row = SearchJSON("KORDEX-V2")[kCamera1];
  EXPECT_FALSE(row["DHCP"].toBool());
  EXPECT_EQ(row["IP address"].toString(), "198.18.1.10");
  EXPECT_EQ(row["Netmask"].toString(), "255.255.0.0");
  EXPECT_EQ(row["Gateway"].toString(), "198.18.0.254");
}

TEST_F(CliLab, UpdateSucceedsAndARefusingCameraFailsInTheWindowsWords) {
  WriteFile("firmware.gpg", QByteArray(4096, '\x5A'));
  const TCliResult ok = Cli(With({"update", kCamera1, Path("firmware.gpg"), "--family", "KORDEX-V2", "--yes"}));
  EXPECT_EQ(ok.Status, 0) << ok.Err.toStdString();
  EXPECT_TRUE(ok.Err.endsWith("Update will take a few minutes. Update now? Yes (--yes)\n"
                              "Update busy. This will take few minutes\n"
                              "Update finished. Device is rebooting ...\n"))
      << ok.Err.toStdString();

  // The camera by its IP address this time; it refuses.
  const TCliResult refused = Cli(With({"update", "198.18.1.11", Path("firmware.gpg"), "--family", "KORDEX-V2", "--yes"}));
  EXPECT_EQ(refused.Status, 1);
  EXPECT_TRUE(refused.Err.endsWith("Error: failed to update OS\n")) << refused.Err.toStdString();

  // Without --yes nothing is sent.
  const std::size_t starts = lab_->recordLinesWith({"cmd=0xADA7"}).size();
  const TCliResult asked = Cli(With({"update", kCamera1, Path("firmware.gpg"), "--family", "KORDEX-V2"}));
  EXPECT_EQ(asked.Status, 1);
  EXPECT_TRUE(asked.Err.endsWith("Update will take a few minutes. Update now? No (--yes answers Yes)\n"
                                 "vistello-cli: update: nothing was updated\n"))
      << asked.Err.toStdString();
  EXPECT_EQ(lab_->recordLinesWith({"cmd=0xADA7"}).size(), starts);
}

}  // namespace
