// The built vistello-cli against camsim's cameras in a lab: the search lists the rows of the
// window's search, set-ip changes the camera, and update succeeds, or fails with status 1 and
// the window's words against a refusing camera.
#include "CliProgram.h"
#include "HostileTexts.h"
#include "KordexV2LabTest.h"
#include "core/UDiscoveryCore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>
#include <algorithm>
#include <map>

#include <signal.h>

namespace {

const char* const kCamera1 = "00:50:C2:52:01:0A";

// The tool in a lab: its runs go out from the lab's PC address.
class TCliInLab : public TCliProgram {
 protected:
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

class CliLab : public KordexV2LabTest, public TCliInLab {
 protected:
  void SetUp() override {
    KordexV2LabTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    PC = QString::fromStdString(lab_->pcIp());
  }
};

TEST_F(CliLab, SetIPChangesTheCameraAndTheNextSearchShowsIt) {
  ASSERT_TRUE(SearchJSON("KORDEX-V2")[kCamera1]["DHCP"].toBool());
  const TCliResult r = Cli(With({"set-ip", kCamera1, "--ip", "198.18.1.10", "--netmask", "255.255.0.0", "--gateway",
                                 "198.18.0.254", "--family", "KORDEX-V2"}));
  EXPECT_EQ(r.Status, 0) << r.Err.toStdString();
  EXPECT_TRUE(r.Err.contains("Network settings changed.\n")) << r.Err.toStdString();
  EXPECT_TRUE(r.Err.endsWith("The camera 00:50:C2:52:01:0A is back at 198.18.1.10.\n"
                             "Image version before: 2.6.0-r17\nImage version after: 2.6.0-r17\n"))
      << r.Err.toStdString();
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
  // The library's progress lines come between the busy prompt and the outcome, on standard error.
  EXPECT_TRUE(ok.Err.contains("Update will take a few minutes. Update now? Yes (--yes)\n"
                              "Update busy. This will take few minutes\n"))
      << ok.Err.toStdString();
  // The readings the update hands over come in the library's thread's time, so they may stand
  // between its last line and the outcome; the outcome is still last.
  EXPECT_TRUE(ok.Err.contains("  update successfully completed!\n")) << ok.Err.toStdString();
  EXPECT_TRUE(ok.Err.contains("\nUpdate finished. Device is rebooting ...\n\nLog: ")) << ok.Err.toStdString();
  EXPECT_LT(ok.Err.indexOf("  update successfully completed!\n"), ok.Err.indexOf("\nUpdate finished.")) << ok.Err.toStdString();
  // The true progress, once per change: the upload's last reading and the camera's stages.
  EXPECT_EQ(ok.Err.count("  Uploading 100 % ("), 1) << ok.Err.toStdString();
  EXPECT_EQ(ok.Err.count("  Camera: done 100 %\n"), 1) << ok.Err.toStdString();
  EXPECT_LT(ok.Err.indexOf("  Uploading 100 % ("), ok.Err.indexOf("  Camera: done 100 %\n")) << ok.Err.toStdString();
  EXPECT_EQ(ok.Out, "");

  // The camera by its IP address this time; it refuses.
  const TCliResult refused = Cli(With({"update", "198.18.1.11", Path("firmware.gpg"), "--family", "KORDEX-V2", "--yes"}));
  EXPECT_EQ(refused.Status, 1);
  EXPECT_TRUE(refused.Err.contains("Error: failed to update OS\n\nLog: ")) << refused.Err.toStdString();

  // Without --yes nothing is sent.
  const std::size_t starts = lab_->recordLinesWith({"cmd=0xADA7"}).size();
  const TCliResult asked = Cli(With({"update", kCamera1, Path("firmware.gpg"), "--family", "KORDEX-V2"}));
  EXPECT_EQ(asked.Status, 1);
  EXPECT_TRUE(asked.Err.endsWith("Update will take a few minutes. Update now? No (--yes answers Yes)\n"
                                 "vistello-cli: update: nothing was updated\n"))
      << asked.Err.toStdString();
  EXPECT_EQ(lab_->recordLinesWith({"cmd=0xADA7"}).size(), starts);
}

// A lab of camsim options of its own, the tool's runs going out from its PC address.
class CliOwnLab : public lab::LabTest, public TCliInLab {
 protected:
  void SetUp() override {
    lab::LabTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    PC = QString::fromStdString(lab_->pcIp());
  }
};

// Two adapters of the PC, each facing a KORDEX, a KIVO and a KORDEX V2 camera.
class CliNetworksLab : public CliOwnLab {
 protected:
  std::vector<std::string> camsimArgs() const override {
    return {"--cameras", "3", "--set", "1.family=kordex", "--set", "2.family=kivo", "--second-net", "3"};
  }
};

TEST_F(CliNetworksLab, InterfaceAllListsEveryCameraOnceWithTheAdapterItAnsweredOn) {
  for (const char* format : {"json", "csv"}) {
    const TCliResult r = Cli({"search", "--family", "ALL", "--interface", "all", "--format", format});
    ASSERT_EQ(r.Status, 0) << r.Err.toStdString();
    QStringList found;
    if (QLatin1String(format) == QLatin1String("json")) {
      for (const QJsonValue& row : QJsonDocument::fromJson(r.Out.toUtf8()).array())
        found << row.toObject()["IP address"].toString() + " " + row.toObject()["Network"].toString();
    } else {
      QStringList lines = r.Out.split('\n', Qt::SkipEmptyParts);
      ASSERT_FALSE(lines.isEmpty());
      EXPECT_TRUE(lines.takeFirst().endsWith(",Description,Network,Firmware"));
      for (const QString& line : lines) found << line.section(',', 4, 4) + " " + line.section(',', -2, -2);
    }
    found.sort();
    EXPECT_EQ(found, (QStringList{"198.18.1.10 198.18.0.1", "198.18.1.11 198.18.0.1", "198.18.1.12 198.18.0.1",
                                  "198.19.200.10 198.19.200.1", "198.19.200.11 198.19.200.1",
                                  "198.19.200.12 198.19.200.1"}))
        << format;
  }
}

// The second KORDEX V2 camera refuses to tell its information: the library reports that on
// its standard output, which must not reach the tool's.
class CliRefusingLab : public CliOwnLab {
 protected:
  std::vector<std::string> camsimArgs() const override {
    return {"--cameras", "2", "--set", "2.refuse=7", "--set", "2.refuse_commands=0xAA03"};
  }
};

TEST_F(CliRefusingLab, StandardOutputHoldsOnlyTheTableInEveryFormat) {
  const QStringList search{"search", "--family", "KORDEX-V2", "--format"};
  const TCliResult json = Cli(With(search + QStringList{"json"}));
  EXPECT_EQ(json.Status, 0) << json.Err.toStdString();
  EXPECT_TRUE(json.Err.contains("- error: camera replied with error code 7\n")) << json.Err.toStdString();
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(json.Out.toUtf8(), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << json.Out.toStdString();
  EXPECT_EQ(doc.array().size(), 2);

  const TCliResult csv = Cli(With(search + QStringList{"csv"}));
  EXPECT_EQ(csv.Status, 0) << csv.Err.toStdString();
  const QStringList lines = csv.Out.split('\n');
  ASSERT_EQ(lines.size(), 4) << csv.Out.toStdString();
  EXPECT_EQ(lines[0], "SN,ANPR type,Hostname,DHCP,IP address,Netmask,Gateway,MAC address,Description,Network,Firmware");
  for (const QString& line : lines.mid(1, 2)) EXPECT_EQ(line.count(','), 10) << line.toStdString();
  EXPECT_EQ(lines[3], "");

  const TCliResult table = Cli(With(search + QStringList{"table"}));
  EXPECT_EQ(table.Status, 0) << table.Err.toStdString();
  const QStringList rows = table.Out.split('\n');
  ASSERT_EQ(rows.size(), 4) << table.Out.toStdString();
  EXPECT_TRUE(rows[0].startsWith("SN ")) << table.Out.toStdString();
  EXPECT_TRUE(rows[1].contains("198.18.1.1")) << table.Out.toStdString();
  EXPECT_TRUE(rows[2].contains("198.18.1.1")) << table.Out.toStdString();
}

// Hostile neighbours: 2 (198.18.1.11), a KIVO camera, answers as the MAC address of the KORDEX V2
// camera 1 (198.18.1.10); 3 and 4, KIVO cameras, have MAC addresses that differ only in letter case.
class CliImpostorLab : public CliOwnLab {
 protected:
  std::vector<std::string> camsimArgs() const override {
    return {"--cameras", "4", "--set", "2.family=kivo", "--set", std::string("2.mac=") + kCamera1,
            "--set", "3.family=kivo", "--set", "3.mac=00:50:c2:52:01:0c",
            "--set", "4.family=kivo", "--set", "4.mac=00:50:C2:52:01:0C"};
  }
  void SetUp() override {
    CliOwnLab::SetUp();
    WriteFile("firmware.gpg", QByteArray(4096, '\x5A'));
  }
};

TEST_F(CliImpostorLab, ACameraWhoseMACTwoDevicesClaimKeepsItsRowAndGetsNoCommand) {
  const std::map<QString, QJsonObject> rows = SearchJSON("ALL");
  ASSERT_EQ(rows.size(), 3u);
  const QJsonObject row = rows.at(kCamera1);
  // The families search side by side: whichever claimant answered first holds the row.
  const bool v2First = row["ANPR type"].toString() == "KORDEX V2";
  EXPECT_EQ(row["ANPR type"].toString(), v2First ? "KORDEX V2" : "KIVO");
  EXPECT_EQ(row["IP address"].toString(), v2First ? "198.18.1.10" : "198.18.1.11");
  const QString conflict = QStringLiteral("two devices answer as MAC %1: %2").arg(kCamera1,
      v2First ? "198.18.1.10 and 198.18.1.11" : "198.18.1.11 and 198.18.1.10");
  EXPECT_EQ(row["Description"].toString(), conflict);

  // Without --family both commands search every family.
  const TCliResult update = Cli(With({"update", kCamera1, Path("firmware.gpg"), "--yes"}));
  EXPECT_EQ(update.Status, 1);
  EXPECT_TRUE(update.Err.contains("Error: " + conflict + "\n")) << update.Err.toStdString();
  const TCliResult setIP = Cli(With({"set-ip", kCamera1, "--dhcp"}));
  EXPECT_EQ(setIP.Status, 1);
  EXPECT_TRUE(setIP.Err.contains("Error: " + conflict + "\n")) << setIP.Err.toStdString();
  EXPECT_TRUE(lab_->recordLinesWith({"cmd=0xADA7"}).empty());
  EXPECT_TRUE(lab_->recordLinesWith({"cmd=0xAA01"}).empty());
}

TEST_F(CliImpostorLab, AMACAddressThatMatchesTwoRowsIsNamedAsGiven) {
  const TCliResult r = Cli(With({"update", "00:50:c2:52:01:0c", Path("firmware.gpg"), "--family", "KIVO", "--user", "kivo"}),
                           "password\n");
  EXPECT_EQ(r.Status, 1);
  EXPECT_TRUE(r.Err.contains("2 cameras have the MAC address 00:50:c2:52:01:0c; name the camera by its IP address"))
      << r.Err.toStdString();
}

TEST_F(CliImpostorLab, TwoSpellingsOfOneMACFromTwoAddressesAreAConflictThatEveryCommandRefuses) {
  const std::map<QString, QJsonObject> rows = SearchJSON("KIVO");
  ASSERT_EQ(rows.size(), 3u) << "the table keeps a row per spelling";
  const QString conflict = "two devices answer as MAC 00:50:C2:52:01:0C: 198.18.1.12 and 198.18.1.13";
  const QString conflictOther = "two devices answer as MAC 00:50:C2:52:01:0C: 198.18.1.13 and 198.18.1.12";
  for (const char* mac : {"00:50:c2:52:01:0c", "00:50:C2:52:01:0C"}) {
    const QString description = rows.at(mac)["Description"].toString();
    EXPECT_TRUE(description.compare(conflict, Qt::CaseInsensitive) == 0 ||
                description.compare(conflictOther, Qt::CaseInsensitive) == 0)
        << mac << ": " << description.toStdString();
  }

  // Neither gets the password: the batch names both as refused, none is skipped.
  const TCliResult all = Cli(With({"update", "--all", Path("firmware.gpg"), "--family", "KIVO", "--user", "kivo", "--yes"}),
                             "password\n");
  EXPECT_EQ(all.Status, 1);
  const QStringList lines = all.Out.split('\n', Qt::SkipEmptyParts);
  for (const char* address : {"198.18.1.12", "198.18.1.13"})
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^00:50:C2:52:01:0C %1: failed: Error: two devices answer as MAC ")
                                                  .arg(QRegularExpression::escape(address))))
                  .size(),
              1)
        << address << "\n" << all.Out.toStdString();
  // Camera 2 has no SSH server here: it fails on its own account.
  EXPECT_EQ(lines.last(), "0 of 3 cameras updated, 3 failed") << all.Out.toStdString();
  // Named by its address, either one is refused with the conflict as well.
  const TCliResult one = Cli(With({"update", "198.18.1.13", Path("firmware.gpg"), "--family", "KIVO", "--user", "kivo"}),
                             "password\n");
  EXPECT_EQ(one.Status, 1);
  EXPECT_TRUE(one.Err.contains("Error: two devices answer as MAC ")) << one.Err.toStdString();
}

class CliHostileTextsLab : public CliOwnLab {
 protected:
  std::vector<std::string> camsimArgs() const override { return hostile::kCamsimArgs; }

  static bool Raw(const QString& text) { return std::any_of(text.begin(), text.end(), hostile::IsRawHazard); }
};

// Every format keeps the camera's texts from steering the terminal or a spreadsheet: CSV and the
// table show them as escapes, a formula in CSV is text, and JSON gives them back exactly.
TEST_F(CliHostileTextsLab, NoFormatCarriesAFormulaOrAHiddenControl) {
  const QStringList search{"search", "--family", "KORDEX-V2", "--format"};
  const TCliResult csv = Cli(With(search + QStringList{"csv"}));
  ASSERT_EQ(csv.Status, 0) << csv.Err.toStdString();
  const QStringList lines = csv.Out.split('\n');
  ASSERT_EQ(lines.size(), 3) << csv.Out.toStdString();  // titles, the camera, the final line end
  EXPECT_TRUE(lines[1].contains("," + hostile::kCSVHostName + ",")) << lines[1].toStdString();
  EXPECT_TRUE(lines[1].contains("," + hostile::kCSVDescription + ",")) << lines[1].toStdString();
  EXPECT_TRUE(lines[1].endsWith("," + hostile::kShownFirmware)) << lines[1].toStdString();
  EXPECT_FALSE(Raw(csv.Out)) << csv.Out.toStdString();

  const TCliResult json = Cli(With(search + QStringList{"json"}));
  ASSERT_EQ(json.Status, 0) << json.Err.toStdString();
  EXPECT_FALSE(Raw(json.Out)) << json.Out.toStdString();
  EXPECT_TRUE(json.Out.contains("\\u202e")) << json.Out.toStdString();
  const QJsonObject row = QJsonDocument::fromJson(json.Out.toUtf8()).array().at(0).toObject();
  EXPECT_EQ(row["Hostname"].toString(), hostile::kHostName);
  EXPECT_EQ(row["Description"].toString(), hostile::kDescription);
  EXPECT_EQ(row["Firmware"].toString(), hostile::kFirmware);

  const TCliResult table = Cli(With(search + QStringList{"table"}));
  ASSERT_EQ(table.Status, 0) << table.Err.toStdString();
  const QStringList rows = table.Out.split('\n');
  ASSERT_EQ(rows.size(), 3) << table.Out.toStdString();
  EXPECT_TRUE(rows[1].contains(hostile::kShownHostName)) << rows[1].toStdString();
  EXPECT_TRUE(rows[1].contains(hostile::kShownDescription)) << rows[1].toStdString();
  EXPECT_FALSE(Raw(table.Out)) << table.Out.toStdString();
}

// The follow's message names the image version: its line break stays within its line, so the
// forged line never stands on standard error as a line of its own.
TEST_F(CliHostileTextsLab, MessagesOnStandardErrorKeepACameraTextOnItsLine) {
  const TCliResult r = Cli(With({"reboot", hostile::kMAC, "--family", "KORDEX-V2", "--yes"}));
  EXPECT_EQ(r.Status, 0) << r.Err.toStdString();
  EXPECT_TRUE(r.Err.endsWith("The camera 00:50:C2:52:01:0A is back at 198.18.1.10.\n"
                             "Image version before: " + hostile::kShownFirmware + "\n"
                             "Image version after: " + hostile::kShownFirmware + "\n"))
      << r.Err.toStdString();
  EXPECT_FALSE(r.Err.contains("\nThe camera 00:50:C2:52:01:0A is back at 198.18.9.9.")) << r.Err.toStdString();
  EXPECT_FALSE(Raw(r.Err)) << r.Err.toStdString();
}

// Two KORDEX V2 cameras that stay silent for 15 s after a reboot or an update, as cameras that
// start up again.
class CliRebootingLab : public CliOwnLab {
 protected:
  std::vector<std::string> camsimArgs() const override {
    return {"--cameras", "2", "--set", "reboot_ms=15000", "--set", "update_interval_ms=20"};
  }
  // The MAC addresses of the cameras that answer a plain search.
  QStringList Answering() const {
    QStringList macs;
    for (const auto& [mac, row] : SearchJSON("KORDEX-V2")) macs << mac;
    return macs;
  }
};

TEST_F(CliRebootingLab, RebootWithoutFollowEndsWhileTheCameraRebootsAndWaitForSeesItBack) {
  const TCliResult fired = Cli(With({"reboot", kCamera1, "--family", "KORDEX-V2", "--yes", "--no-follow"}));
  EXPECT_EQ(fired.Status, 0) << fired.Err.toStdString();
  EXPECT_TRUE(fired.Err.contains("Reboot now? Yes (--yes)\n")) << fired.Err.toStdString();
  EXPECT_FALSE(fired.Err.contains("Waiting for the camera")) << fired.Err.toStdString();
  EXPECT_EQ(lab_->recordLinesWith({"cmd=0xAA02"}).size(), 1u) << "the reboot command";
  // The command has ended and the camera is still away.
  EXPECT_EQ(Answering(), QStringList{"00:50:C2:52:01:0B"});

  // Named in another spelling; the first rounds miss it.
  const TCliResult back = Cli(With({"search", "--family", "KORDEX-V2", "--wait-for", "00-50-c2-52-01-0a", "--timeout",
                                    "60", "--format", "json"}));
  EXPECT_EQ(back.Status, 0) << back.Err.toStdString();
  EXPECT_TRUE(back.Err.contains("vistello-cli: search: not seen yet after ")) << back.Err.toStdString();
  EXPECT_TRUE(back.Err.contains(" s of up to 60 s: 00-50-c2-52-01-0a\n")) << back.Err.toStdString();
  EXPECT_EQ(QJsonDocument::fromJson(back.Out.toUtf8()).array().size(), 2) << back.Out.toStdString();
}

TEST_F(CliRebootingLab, WaitForFailsNamingTheCamerasNotSeenAndPrintsWhatWasSeen) {
  const TCliResult r = Cli(With({"search", "--family", "KORDEX-V2", "--wait-for", kCamera1, "00:50:C2:52:01:FF",
                                 "00:50:c2:52:01:ff", "--timeout", "3", "--format", "csv"}));
  EXPECT_EQ(r.Status, 1);
  EXPECT_TRUE(r.Err.endsWith("vistello-cli: search: not seen within 3 s: 00:50:C2:52:01:FF\n")) << r.Err.toStdString();
  EXPECT_EQ(r.Out.count('\n'), 3) << r.Out.toStdString();  // the titles and both cameras
}

TEST_F(CliRebootingLab, BatchUpdateWithoutFollowEndsEachCameraOnceItsUpdateRan) {
  WriteFile("firmware.gpg", QByteArray(4096, '\x5A'));
  const TCliResult r = Cli(With({"update", "198.18.1.10", "198.18.1.11", Path("firmware.gpg"), "--family", "KORDEX-V2",
                                 "--yes", "--no-follow"}));
  EXPECT_EQ(r.Status, 0) << r.Err.toStdString();
  QStringList lines = r.Out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3) << r.Out.toStdString();
  EXPECT_EQ(lines.takeLast(), "2 of 2 cameras updated, 0 failed");
  lines.sort();
  EXPECT_EQ(lines, (QStringList{"00:50:C2:52:01:0A 198.18.1.10: updated, not followed",
                                "00:50:C2:52:01:0B 198.18.1.11: updated, not followed"}));
  EXPECT_EQ(lab_->recordLinesWith({"cmd=0xADA7"}).size(), 2u);
  EXPECT_TRUE(Answering().isEmpty()) << "both still restart";
}

// One camera of each family: 1 (198.18.1.10) a KIVO camera with the lab's SSH server on its
// address, 2 (198.18.1.11) a KORDEX V2 camera, 3 (198.18.1.12) a KORDEX camera.
class CliMixedLab : public lab::LabTest, public TCliInLab {
 protected:
  std::vector<std::string> camsimArgs() const override {
    return {"--cameras", "3", "--set", "1.family=kivo", "--set", "3.family=kordex", "--ssh"};
  }
  void SetUp() override {
    TestCoreApplication();
    lab::LabTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    PC = QString::fromStdString(lab_->pcIp());
    QString error;
    ASSERT_TRUE(Library.Load(error)) << error.toStdString();
  }

  TNolmakLibrary Library;
};

TEST_F(CliMixedLab, SearchOfEveryFamilyListsTheRowsOfTheWindowsSearch) {
  const std::map<QString, QJsonObject> printed = SearchJSON("ALL");

  // The window's search: the same command of the core, from the same interface.
  TRecordingUserInterface ui;
  TDiscoveryCore core(ui, Path("window.ini"), Folder.path());
  core.UseNolmakLibrary(Library);
  core.FormCreate();
  core.SelectFamily(ANPR_ANY);
  core.SelectNIC(PC);
  core.Search();
  ASSERT_TRUE(ui.Errors.isEmpty()) << ui.Errors.join('\n').toStdString();

  const TDeviceTableModel& table = core.DeviceTable();
  ASSERT_EQ(printed.size(), std::size_t(table.rowCount()));
  QStringList families;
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
    families << table.Cell(row, colTYP);
  }
  families.sort();
  EXPECT_EQ(families, (QStringList{"KIVO", "KORDEX", "KORDEX V2"}));
}

// A KORDEX camera keeps settings written with the reboot declined for its next reboot: a
// later reboot follows it to the address they give, not to the one it had.
TEST_F(CliMixedLab, SettingsWrittenWithTheRebootDeclinedAreFollowedToTheirAddressAtTheNextReboot) {
  const TCliResult set = Cli(With({"set-ip", "00:50:C2:52:01:0C", "--ip", "198.18.1.20", "--netmask", "255.254.0.0",
                                   "--gateway", "198.18.0.1"}));
  ASSERT_EQ(set.Status, 0) << set.Err.toStdString();
  EXPECT_TRUE(set.Err.contains("Network settings changed. Reboot now? No (--reboot answers Yes)")) << set.Err.toStdString();
  const TCliResult reboot = Cli(With({"reboot", "198.18.1.12", "--yes"}));
  EXPECT_EQ(reboot.Status, 0) << reboot.Err.toStdString();
  EXPECT_TRUE(reboot.Err.contains("Waiting for the camera 00:50:C2:52:01:0C to answer at 198.18.1.20 (up to 110 s)"))
      << reboot.Err.toStdString();
  EXPECT_TRUE(reboot.Err.contains("The camera 00:50:C2:52:01:0C is back at 198.18.1.20.")) << reboot.Err.toStdString();
}

TEST_F(CliMixedLab, UpdateOfAKIVOCameraOverSSHAndAFailedLoginInTheWindowsWords) {
  if (QStandardPaths::findExecutable("plink").isEmpty()) GTEST_SKIP() << "needs the PuTTY tools (putty-tools)";
  WriteFile("kivo.sh", "#!/bin/sh\necho installed\n");
  WriteFile("password", QByteArray::fromStdString(lab_->value("LAB_SSH_PASSWORD")) + "\n");
  const QString user = QString::fromStdString(lab_->value("LAB_SSH_USER"));
  const QString camera = QString::fromStdString(lab_->value("LAB_SSH_HOST"));

  const TCliResult ok = Cli(With({"update", camera, Path("kivo.sh"), "--family", "KIVO", "--user", user,
                                  "--password-file", Path("password"), "--yes"}));
  EXPECT_EQ(ok.Status, 0) << ok.Err.toStdString();
  EXPECT_TRUE(ok.Err.contains("Update will take several minutes. Update now? Yes (--yes)\n"
                              "Update busy. This will take several minutes\n"))
      << ok.Err.toStdString();
  EXPECT_TRUE(ok.Err.contains("\n  installed\n")) << ok.Err.toStdString();  // the script's output, as it came
  EXPECT_TRUE(ok.Err.contains("Update finished. Device is restarting ...\n\nLog: ")) << ok.Err.toStdString();

  // The password on standard input, a wrong one this time.
  const TCliResult denied =
      Cli(With({"update", camera, Path("kivo.sh"), "--family", "KIVO", "--user", user, "--yes"}), "wrong\n");
  EXPECT_EQ(denied.Status, 1);
  EXPECT_TRUE(denied.Err.contains("\nANPR KIVO: failed to login:\n")) << denied.Err.toStdString();
}

// The KIVO camera's update with a script that runs for a minute, started in the background;
// back once the camera runs the script, with the service stopped for it.
class CliKivoUpdateUnderWay : public CliMixedLab {
 protected:
  void SetUp() override {
    CliMixedLab::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (QStandardPaths::findExecutable("plink").isEmpty()) GTEST_SKIP() << "needs the PuTTY tools (putty-tools)";
    WriteFile("kivo.sh", "#!/bin/sh\necho installing\nsleep 60\n");
    WriteFile("password", QByteArray::fromStdString(lab_->value("LAB_SSH_PASSWORD")) + "\n");
    Start(Update, With({"update", QString::fromStdString(lab_->value("LAB_SSH_HOST")), Path("kivo.sh"), "--family",
                        "KIVO", "--user", QString::fromStdString(lab_->value("LAB_SSH_USER")), "--password-file",
                        Path("password"), "--yes"}));
    QElapsedTimer waited;
    waited.start();
    while (!Commands().contains(kScript) && Update.state() == QProcess::Running && waited.elapsed() < 60000)
      QThread::msleep(50);
    ASSERT_TRUE(Commands().contains(kScript)) << Update.readAllStandardError().toStdString();
    ASSERT_EQ(State("anprServer"), "inactive");
  }

  // What the camera's SSH server ran, one line a command, and the state it keeps.
  QStringList Commands() const {
    return QString::fromUtf8(ReadCameraFile("commands")).split(u'\n', Qt::SkipEmptyParts);
  }
  std::string State(const QString& name) const { return ReadCameraFile(name).trimmed().toStdString(); }
  QByteArray ReadCameraFile(const QString& name) const {
    QFile file(QString::fromStdString(lab_->value("LAB_SSH_DIR")) + "/state/" + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // The update's tool folders in the program's folder for temporary files.
  QStringList ToolFolders() const { return QDir(Temporary.path()).entryList({"vistello-tools-*"}, QDir::Dirs); }
  // The processes whose command line names the program's folder for temporary files: the
  // SSH tools with their password file. One ended but not yet reaped counts as gone.
  QList<qint64> ToolsRunning() const {
    QList<qint64> found;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
      QFile cmdline("/proc/" + pid + "/cmdline"), stat("/proc/" + pid + "/stat");
      if (!cmdline.open(QIODevice::ReadOnly) || !cmdline.readAll().contains(Temporary.path().toUtf8())) continue;
      if (stat.open(QIODevice::ReadOnly) && stat.readAll().split(')').value(1).trimmed().startsWith('Z')) continue;
      found << pid.toLongLong();
    }
    return found;
  }

  static inline const QString kScript = QStringLiteral("/tmp/kivo.sh");
  QProcess Update;
};

// Killed outright, the program cannot clean up: its SSH tool ends with it all the same, and
// the next start removes the tool folder with the password file that it left.
TEST_F(CliKivoUpdateUnderWay, AKilledProgramsToolEndsWithItAndItsPasswordFolderGoesAtTheNextStart) {
  ASSERT_EQ(ToolsRunning().size(), 1);
  // Named by the program's process number.
  const QStringList folders = ToolFolders();
  ASSERT_EQ(folders.size(), 1);
  ASSERT_TRUE(folders[0].startsWith(QStringLiteral("vistello-tools-%1-").arg(Update.processId())))
      << folders[0].toStdString();
  ::kill(pid_t(Update.processId()), SIGKILL);
  ASSERT_TRUE(Update.waitForFinished(10000));
  QElapsedTimer waited;
  waited.start();
  while (!ToolsRunning().isEmpty() && waited.elapsed() < 5000) QThread::msleep(50);
  EXPECT_TRUE(ToolsRunning().isEmpty()) << "plink outlived the program";
  EXPECT_EQ(ToolFolders(), folders) << "left behind, with the password file";

  EXPECT_EQ(Cli({"--help"}).Status, 0);
  EXPECT_TRUE(ToolFolders().isEmpty()) << ToolFolders().join(' ').toStdString();
}

// Stopped by a signal while the script runs, the update starts the service it stopped before
// the program ends by that signal, and removes its tool folder.
TEST_F(CliKivoUpdateUnderWay, AnUpdateStoppedBySIGTERMStartsTheServiceAgain) {
  Update.terminate();
  ASSERT_TRUE(Update.waitForFinished(20000));
  EXPECT_EQ(Update.exitStatus(), QProcess::CrashExit) << "ends by the signal";
  EXPECT_EQ(Commands().value(Commands().size() - 1).toStdString(), "systemctl start anprServer")
      << Commands().join('\n').toStdString();
  EXPECT_EQ(Commands().count("systemctl start anprServer"), 1);
  EXPECT_EQ(State("anprServer"), "active");
  EXPECT_TRUE(ToolFolders().isEmpty());
  EXPECT_TRUE(ToolsRunning().isEmpty());
}

// Eight KORDEX V2 cameras; camera 3 (198.18.1.12) refuses the update command.
class CliBatchLab : public CliOwnLab {
 protected:
  std::vector<std::string> camsimArgs() const override {
    return {"--cameras", "8", "--set", "update_interval_ms=20", "--set", "next_image_version=2.7.0-r1",
            "--set", "3.refuse=12", "--set", "3.refuse_commands=0xADA7"};
  }
};

TEST_F(CliBatchLab, AllOfAFamilyPrintsALinePerCameraAndASummaryAndARetryOfTheFailedOne) {
  WriteFile("firmware.gpg", QByteArray(65536, '\x5A'));
  const TCliResult all = Cli(With({"update", "--all", Path("firmware.gpg"), "--family", "KORDEX-V2", "--yes"}));
  EXPECT_EQ(all.Status, 1) << all.Err.toStdString();
  const QStringList lines = all.Out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 9) << all.Out.toStdString();
  EXPECT_EQ(lines.filter(QRegularExpression("^00:50:C2:52:01:[0-9A-F]{2} 198\\.18\\.1\\.1\\d: back online at 198\\.18\\.1\\.1\\d, "
                                            "version 2\\.7\\.0-r1$"))
                .size(),
            7)
      << all.Out.toStdString();
  EXPECT_TRUE(lines.contains("00:50:C2:52:01:0C 198.18.1.12: failed: Error: failed to update OS (upload refused: "
                             "Update thread: Camera replied with error (error 12))"))
      << all.Out.toStdString();
  EXPECT_EQ(lines.last(), "7 of 8 cameras updated, 1 failed");
  EXPECT_TRUE(all.Err.contains("Batch update: 7 of 8 cameras updated.\n")) << all.Err.toStdString();
  EXPECT_TRUE(all.Err.contains("Update will take a few minutes. Update now? Yes (--yes)\n")) << all.Err.toStdString();
  EXPECT_EQ(all.Err.count("Update now?"), 1) << "asked once for the batch";
  EXPECT_EQ(lab_->recordLinesWith({"cmd=0xADA7"}).size(), 8u);

  // Cameras named: one that is not there fails at once, the others are updated.
  const TCliResult named = Cli(With({"update", "198.18.1.10", "00:50:C2:52:01:0C", "198.18.1.99",
                                     Path("firmware.gpg"), "--family", "KORDEX-V2", "--yes"}));
  EXPECT_EQ(named.Status, 1);
  EXPECT_TRUE(named.Out.startsWith("198.18.1.99: failed: did not answer the search\n")) << named.Out.toStdString();
  EXPECT_TRUE(named.Out.endsWith("1 of 3 cameras updated, 2 failed\n")) << named.Out.toStdString();
  // One count in both summaries: the camera that did not answer is among the batch's cameras.
  EXPECT_TRUE(named.Err.contains("Batch update: 1 of 3 cameras updated.\nFailed: 198.18.1.99: did not answer the search\n"))
      << named.Err.toStdString();

  // The failed one again, alone: the output of a single update.
  const TCliResult retry = Cli(With({"update", "198.18.1.12", Path("firmware.gpg"), "--family", "KORDEX-V2", "--yes"}));
  EXPECT_EQ(retry.Status, 1);
  EXPECT_TRUE(retry.Out.isEmpty()) << retry.Out.toStdString();
  EXPECT_TRUE(retry.Err.contains("Error: failed to update OS\n\nLog: ")) << retry.Err.toStdString();
  EXPECT_EQ(lab_->recordLinesWith({"cmd=0xADA7", "cam=198.18.1.12 "}).size(), 3u);
}

// Three KORDEX cameras and a spare address: camera 1 takes new settings, camera 2 refuses the
// reboot (error 9), camera 3 refuses to read its files (error 5).
class CliKordexLab : public CliOwnLab {
 protected:
  std::vector<std::string> camsimArgs() const override {
    return {"--cameras", "3", "--addresses", "4", "--set", "family=kordex",
            "--set", "2.refuse=9", "--set", "2.refuse_commands=4098",
            "--set", "3.refuse=5", "--set", "3.refuse_commands=4100"};
  }
  // The spare address belongs to the camera host, so that a camera can answer from it; the
  // host answers there too, so moving a camera there takes --force.
  QStringList SetIP(const char* mac) const {
    return With({"set-ip", mac, "--ip", "198.18.1.13", "--netmask", "255.254.0.0", "--gateway", "198.18.0.1",
                 "--hostname", "GATE-7", "--family", "KORDEX", "--force"});
  }
};

TEST_F(CliKordexLab, SetIPWritesTheSettingsAndTheRebootMovesTheCamera) {
  const TCliResult r = Cli(SetIP("00:50:C2:52:01:0A") << "--reboot");
  EXPECT_EQ(r.Status, 0) << r.Err.toStdString();
  EXPECT_TRUE(r.Err.contains("Network settings changed. Reboot now? Yes (--reboot)\n"
                              "Reboot requested: This may take up to 110 seconds. During this time the ANPR will "
                              "shutdown running services. The reboot is performed afterwards.\n"))
      << r.Err.toStdString();
  EXPECT_TRUE(r.Err.endsWith("The camera 00:50:C2:52:01:0A is back at 198.18.1.13.\n"
                             "Firmware version before: 2.6\nFirmware version after: 2.6\n"))
      << r.Err.toStdString();

  const QJsonObject row = SearchJSON("KORDEX")["00:50:C2:52:01:0A"];
  EXPECT_EQ(row["IP address"].toString(), "198.18.1.13");
  EXPECT_EQ(row["Hostname"].toString(), "GATE-7");
  EXPECT_FALSE(row["DHCP"].toBool());
}

TEST_F(CliKordexLab, WithoutRebootNoneIsSentAndFailuresAreInTheWindowsWords) {
  TCliResult r = Cli(SetIP("00:50:C2:52:01:0A"));
  EXPECT_EQ(r.Status, 0) << r.Err.toStdString();
  EXPECT_TRUE(r.Err.endsWith("Network settings changed. Reboot now? No (--reboot answers Yes)\n")) << r.Err.toStdString();
  EXPECT_EQ(lab_->recordLinesWith({"cmd=0x1018", "cam=198.18.1.10 "}).size(), 1u);
  EXPECT_TRUE(lab_->recordLinesWith({"cmd=0x1002"}).empty());

  r = Cli(SetIP("00:50:C2:52:01:0B") << "--reboot");
  EXPECT_EQ(r.Status, 1);
  EXPECT_TRUE(r.Err.endsWith("Error: failed to reboot device (errcode=9)\n")) << r.Err.toStdString();

  r = Cli(SetIP("00:50:C2:52:01:0C") << "--reboot");
  EXPECT_EQ(r.Status, 1);
  EXPECT_TRUE(r.Err.endsWith("Error: failed to write network settings\n")) << r.Err.toStdString();
  EXPECT_TRUE(lab_->recordLinesWith({"cmd=0x1018", "cam=198.18.1.12 "}).empty());

  // A KORDEX camera is updated on its web page: nothing is sent to it.
  WriteFile("firmware.gpg", "firmware");
  r = Cli(With({"update", "198.18.1.11", Path("firmware.gpg")}));
  EXPECT_EQ(r.Status, 1);
  EXPECT_TRUE(r.Err.endsWith("vistello-cli: update: the camera with the IP address 198.18.1.11 is a KORDEX camera, "
                             "whose firmware is updated on its web page http://198.18.1.11\n"))
      << r.Err.toStdString();
}

// An address another camera holds is refused without --force and nothing is written; the
// reboot command asks first and follows the camera until it is back.
TEST_F(CliKordexLab, ATakenAddressIsRefusedWithoutForceAndRebootFollowsTheCamera) {
  TCliResult r = Cli(With({"set-ip", "00:50:C2:52:01:0A", "--ip", "198.18.1.11", "--netmask", "255.254.0.0",
                           "--gateway", "198.18.0.1", "--family", "KORDEX", "--reboot"}));
  EXPECT_EQ(r.Status, 1);
  EXPECT_TRUE(r.Err.endsWith("Error: the new address is refused: the address 198.18.1.11 is held by the KORDEX camera "
                             "00:50:C2:52:01:0B in the table.\n\nSend the settings all the same? No (--force answers "
                             "Yes)\n"))
      << r.Err.toStdString();
  EXPECT_TRUE(lab_->recordLinesWith({"cmd=0x1018"}).empty());
  EXPECT_TRUE(lab_->recordLinesWith({"cmd=0x1002"}).empty());

  r = Cli(With({"reboot", "198.18.1.10", "--family", "KORDEX"}));
  EXPECT_EQ(r.Status, 1);
  EXPECT_TRUE(r.Err.endsWith("Reboot now? No (--yes answers Yes)\nvistello-cli: reboot: nothing was rebooted\n"))
      << r.Err.toStdString();
  EXPECT_TRUE(lab_->recordLinesWith({"cmd=0x1002"}).empty());

  r = Cli(With({"reboot", "00:50:C2:52:01:0A", "--yes"}));
  EXPECT_EQ(r.Status, 0) << r.Err.toStdString();
  EXPECT_TRUE(r.Err.contains("Reboot now? Yes (--yes)\nReboot requested: This may take up to 110 seconds.")) << r.Err.toStdString();
  EXPECT_TRUE(r.Err.contains("Waiting for the camera 00:50:C2:52:01:0A to answer at 198.18.1.10 (up to 110 s) . . .\n"))
      << r.Err.toStdString();
  EXPECT_TRUE(r.Err.endsWith("The camera 00:50:C2:52:01:0A is back at 198.18.1.10.\n"
                             "Firmware version before: 2.6\nFirmware version after: 2.6\n"))
      << r.Err.toStdString();
  EXPECT_EQ(lab_->recordLinesWith({"cmd=0x1002", "cam=198.18.1.10 "}).size(), 1u);
}

// KORDEX cameras that lie: camera 1 sends one datagram of its file answer twice, camera 2
// acknowledges no reboot, and camera 3 acknowledges in camera 2's name.
class CliKordexHostileLab : public CliKordexLab {
 protected:
  std::vector<std::string> camsimArgs() const override {
    return {"--cameras", "3", "--set", "family=kordex",
            "--set", "1.split_bytes=100", "--set", "1.duplicate_datagram=2",
            "--set", "2.silent_commands=4098", "--set", "3.answer_as=00:50:C2:52:01:0B"};
  }
};

TEST_F(CliKordexHostileLab, NeitherADamagedFileNorAnImpostorsAcknowledgementPassesForSuccess) {
  const auto setIP = [this](const char* mac, const char* ip) {
    return Cli(With({"set-ip", mac, "--ip", ip, "--netmask", "255.254.0.0", "--gateway", "198.18.0.1", "--family",
                     "KORDEX", "--reboot"}));
  };
  TCliResult r = setIP("00:50:C2:52:01:0A", "198.18.1.20");
  EXPECT_EQ(r.Status, 1);
  EXPECT_TRUE(r.Err.endsWith("Error: failed to write network settings\n")) << r.Err.toStdString();
  EXPECT_TRUE(lab_->recordLinesWith({"cmd=0x1018"}).empty());

  r = setIP("00:50:C2:52:01:0B", "198.18.1.11");
  EXPECT_EQ(r.Status, 1);
  EXPECT_FALSE(r.Err.contains("Reboot requested")) << r.Err.toStdString();
  EXPECT_TRUE(r.Err.endsWith("Error: failed to reboot device (no answer)\n")) << r.Err.toStdString();
  EXPECT_EQ(lab_->recordLinesWith({"cmd=0x1002", "cam=198.18.1.12 "}).size(), 1u);
}

}  // namespace
