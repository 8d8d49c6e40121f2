// Batch updates against camsim: eight KORDEX V2 cameras updated from one file, at most a few at
// once, each followed through its reboot; camera 3 refuses the update command.
#include "RecordingUserInterface.h"
#include "core/UDiscoveryCore.h"
#include "kordexv2/UNolmakLibrary.h"
#include "lab_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <fstream>
#include <map>
#include <set>

namespace {

constexpr char kRefusing[] = "00:50:C2:52:01:0C";
// The family's words and, after them, what the camera said: its refusal and its code.
constexpr char kRefusal[] =
    "Error: failed to update OS (upload refused: Update thread: Camera replied with error (error 12))";

class BatchLab : public lab::LabTest {
 protected:
  // Camera 3 refuses command 0xADA7 with code 12, the code quoted in kRefusal. A reboot of 1500 ms
  // takes longer than the upload of the 200 kB file, which
  // NoMoreCamerasThanTheLimitAreUpdatedAtOnce relies on. Successful rows must end on version
  // 2.7.0-r1.
  std::vector<std::string> camsimArgs() const override {
    return {"--cameras", "8", "--set", "update_interval_ms=20", "--set", "reboot_ms=1500",
            "--set", "next_image_version=2.7.0-r1", "--set", "3.refuse=12", "--set", "3.refuse_commands=0xADA7"};
  }

  // The test application has to exist before the lab starts. If the lab skipped or failed, the
  // rest returns early so that no core is built.
  void SetUp() override {
    TestCoreApplication();
    lab::LabTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    QString error;
    ASSERT_TRUE(Library.Load(error)) << error.toStdString();
    // Set before the core is built, so the update logs land under Folder/state, where the first
    // test looks for them in state/vistello.
    qputenv("XDG_STATE_HOME", Folder.filePath("state").toLocal8Bit());  // the update logs
    Core = std::make_unique<TDiscoveryCore>(UI, Folder.filePath("vistello.ini"), Folder.path());
    Core->UseNolmakLibrary(Library);
    Core->FormCreate();
    Core->SelectNIC(QString::fromStdString(lab_->pcIp()));
    Core->SelectFamily(ANPR_KORDEX_V2);
    // Gives each camera up to 30 s to come back after its reboot, well beyond the 1.5 s camsim
    // reboot.
    Core->SetFollowTimeout(30000);
    UpdateFile = Folder.filePath("os.gpg");
    // Only the file's size matters: 200000 bytes of filler make an upload that ends before a 1.5 s
    // reboot does.
    std::ofstream(UpdateFile.toStdString()) << std::string(200000, 'G');
    // Keeps every status each camera passed through, in order, so the tests can check the first
    // state, the last state and the steps in between.
    QObject::connect(Core.get(), &TDiscoveryCore::UpdateStatusChanged,
                     [this](const QString& mac, const QString& status) { States[mac] << status; });
    // A failure text that already starts with "failed: " comes out here as "failed: failed: ...",
    // which is the form the tests expect.
    QObject::connect(Core.get(), &TDiscoveryCore::BatchCameraEnded,
                     [this](const QString& mac, const QString&, bool done, const QString& text) {
                       Ended << mac + (done ? " done: " : " failed: ") + text;
                     });
  }
  void TearDown() override {
    // The core is destroyed before the lab's own teardown runs.
    Core.reset();
    lab::LabTest::TearDown();
  }

  // Expects the search to succeed, then reads back every row of the device table, in table order.
  QList<TNetWorkInfo> AllRows() {
    EXPECT_TRUE(Core->Search().IsDone());
    QList<TNetWorkInfo> rows;
    for (int row = 0; row < Core->DeviceTable().rowCount(); ++row) rows << Core->DeviceTable().ReadDevice(row);
    return rows;
  }
  // Update commands camsim received, by camera address.
  std::size_t UpdatesSentTo(const std::string& ip) const {
    return lab_->recordLinesWith({"cmd=0xADA7", "cam=" + ip + " "}).size();
  }

  TNolmakLibrary Library;
  QTemporaryDir Folder;
  TRecordingUserInterface UI;
  std::unique_ptr<TDiscoveryCore> Core;
  QString UpdateFile;
  std::map<QString, QStringList> States;
  QStringList Ended;
};

TEST_F(BatchLab, EightCamerasWithOneRefusingGiveSevenSuccessesOneFailureAndARetryOfThatOne) {
  const QList<TNetWorkInfo> rows = AllRows();
  ASSERT_EQ(rows.size(), 8);
  // With no limit in the settings file, the batch limit is 4.
  EXPECT_EQ(Core->BatchLimit(), 4) << "the default";
  UI.BusyPrompts.clear();

  // One refusal makes the whole batch's outcome Failed, even though seven cameras succeed.
  const TOutcome outcome = Core->UpdateBatch(rows, UpdateFile);
  EXPECT_EQ(outcome.Kind, TOutcome::Failed);
  EXPECT_EQ(UI.Questions, QStringList{"Update will take a few minutes. Update now?"}) << "asked once for the batch";
  // No busy window per camera: the batch shows only its summary.
  EXPECT_TRUE(UI.BusyPrompts.isEmpty()) << UI.BusyPrompts.join('\n').toStdString();
  ASSERT_EQ(UI.Errors.size(), 1);
  // The summary counts the successes out of the rows given and then names each failed MAC address
  // with its reason.
  EXPECT_EQ(UI.Errors[0], QStringLiteral("Batch update: 7 of 8 cameras updated.\nFailed: %1: %2").arg(kRefusing, kRefusal));
  EXPECT_EQ(Core->FailedUpdates(), QStringList{kRefusing});

  ASSERT_EQ(Ended.size(), 8) << Ended.join('\n').toStdString();
  EXPECT_EQ(Ended.filter(" done: back online at 198.18.1.").size(), 7) << Ended.join('\n').toStdString();
  EXPECT_TRUE(Ended.contains(QStringLiteral("%1 failed: failed: %2").arg(kRefusing, kRefusal)))
      << Ended.join('\n').toStdString();
  for (int row = 0; row < Core->DeviceTable().rowCount(); ++row) {
    const QString mac = Core->DeviceTable().Cell(row, colMACADDR);
    const QStringList& states = States[mac];
    ASSERT_FALSE(states.isEmpty()) << mac.toStdString();
    EXPECT_EQ(states.first(), "queued");
    if (mac == kRefusing) {
      EXPECT_EQ(Core->UpdateStatus(mac), QStringLiteral("failed: ") + kRefusal);
      // A refused camera keeps its old firmware in the row.
      EXPECT_EQ(Core->DeviceTable().Cell(row, colFIRMWARE), "2.6.0-r17");
      continue;
    }
    // Each row went through the upload, the camera's installation and its reboot.
    EXPECT_FALSE(states.filter(QRegularExpression("^uploading \\d+ %$")).isEmpty()) << states.join('|').toStdString();
    EXPECT_FALSE(states.filter(QRegularExpression("^installing \\d+ % '")).isEmpty()) << states.join('|').toStdString();
    EXPECT_TRUE(states.contains("rebooting")) << states.join('|').toStdString();
    // The last status names the address the camera came back at, which must equal the row's IP
    // column, along with the version it reported.
    EXPECT_EQ(states.last(), "back online at " + Core->DeviceTable().Cell(row, colIPADDR) + ", version 2.7.0-r1");
    EXPECT_EQ(Core->DeviceTable().Cell(row, colFIRMWARE), "2.7.0-r1") << "the row took the camera's answer";
  }
  // Each camera, the refusing one included, got the update command exactly once, so the batch does
  // not resend to a camera after it refuses.
  for (const std::string& ip : lab_->cameraIps()) EXPECT_EQ(UpdatesSentTo(ip), 1u) << ip;
  // The log that goes to support names the cause too.
  const QStringList logs = QDir(Folder.filePath("state/vistello")).entryList({"update-00-50-C2-52-01-0C-*.log"});
  ASSERT_EQ(logs.size(), 1);
  QFile log(Folder.filePath("state/vistello/" + logs.first()));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(kRefusal));

  // The retry sends to the failed camera alone.
  UI.Errors.clear();
  Ended.clear();
  // RetryFailedUpdates runs a batch over FailedUpdates() alone: one camera, which refuses again.
  EXPECT_EQ(Core->RetryFailedUpdates().Kind, TOutcome::Failed);
  EXPECT_EQ(Ended, QStringList{QStringLiteral("%1 failed: failed: %2").arg(kRefusing, kRefusal)});
  EXPECT_EQ(UI.Errors, QStringList{QStringLiteral("Batch update: 0 of 1 cameras updated.\nFailed: %1: %2").arg(kRefusing, kRefusal)});
  for (const std::string& ip : lab_->cameraIps()) EXPECT_EQ(UpdatesSentTo(ip), ip == "198.18.1.12" ? 2u : 1u) << ip;
}

TEST_F(BatchLab, NoMoreCamerasThanTheLimitAreUpdatedAtOnce) {
  QList<TNetWorkInfo> rows = AllRows();
  ASSERT_EQ(rows.size(), 8);
  // Without the refusing camera, all seven should succeed and the outcome should be Done.
  rows.removeIf([](const TNetWorkInfo& row) { return row.MACAddress == kRefusing; });
  Core->SetBatchLimit(2);
  // A camera updates from its upload until its reboot, and is in the batch until its end.
  std::set<QString> updating, inBatch;
  std::size_t mostUpdating = 0, mostInBatch = 0;
  QObject::connect(Core.get(), &TDiscoveryCore::UpdateStatusChanged, [&](const QString& mac, const QString& status) {
    // The comma operator makes one statement do both inserts. "uploading" marks a camera's entry
    // into both sets.
    if (status.startsWith("uploading")) updating.insert(mac), inBatch.insert(mac);
    if (status == "rebooting") updating.erase(mac);
    // The batch's end for a camera, success or failure, takes it out of both sets.
    if (status.startsWith("back online") || status.startsWith("failed")) updating.erase(mac), inBatch.erase(mac);
    mostUpdating = std::max(mostUpdating, updating.size());
    mostInBatch = std::max(mostInBatch, inBatch.size());
  });
  EXPECT_TRUE(Core->UpdateBatch(rows, UpdateFile).IsDone()) << UI.Errors.join('\n').toStdString();
  // Uploading and installing never overlap for more than two cameras.
  EXPECT_EQ(mostUpdating, 2u);
  // The reboot of 1.5 s outlasts an upload of 200 kB: the next cameras are updated meanwhile.
  EXPECT_GT(mostInBatch, 2u) << "a rebooting camera leaves its place to the next one";
  EXPECT_EQ(UI.Informations, QStringList{"Batch update: 7 of 7 cameras updated."});
}

TEST_F(BatchLab, TheLimitComesFromTheSettingsFile) {
  // The settings file is rewritten, and FormCreate reads it again.
  std::ofstream(Folder.filePath("vistello.ini").toStdString()) << "[options]\nbatch_updates=6\n";
  Core->FormCreate();
  EXPECT_EQ(Core->BatchLimit(), 6);
  std::ofstream(Folder.filePath("vistello.ini").toStdString()) << "[options]\nbatch_updates=0\n";
  Core->FormCreate();
  // With batch_updates=0, FormCreate keeps the default of 4.
  EXPECT_EQ(Core->BatchLimit(), 4) << "a limit that would update nothing falls back to the default";
}

// Two KIVO cameras; the lab's SSH server answers at the first one's address only, so the
// second cannot be logged in to.
class KivoBatchLab : public BatchLab {
 protected:
  // Two cameras of the kivo family, with camsim's SSH server turned on.
  std::vector<std::string> camsimArgs() const override { return {"--cameras", "2", "--set", "family=kivo", "--ssh"}; }
  void SetUp() override {
    BatchLab::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const QString plink = QStandardPaths::findExecutable(QStringLiteral("plink"));
    // Without plink on the PATH, the test is skipped rather than failed.
    if (plink.isEmpty()) GTEST_SKIP() << "needs the PuTTY tools (putty-tools)";
    // The tools keep their host-key cache in the home folder: each run starts without one.
    if (const char* home = std::getenv("HOME")) OldHome = home;
    setenv("HOME", Folder.path().toLocal8Bit().constData(), 1);
    Core->SelectFamily(ANPR_KIVO);
    // The path of the folder holding plink, with a trailing slash.
    Core->SetToolFolder(QFileInfo(plink).absolutePath() + u'/');
    Core->SetUser(QString::fromStdString(lab_->value("LAB_SSH_USER")));
    Core->SetPassword(QString::fromStdString(lab_->value("LAB_SSH_PASSWORD")));
    UpdateFile = Folder.filePath("update.sh");
    // A small shell script serves as the update file for this family.
    std::ofstream(UpdateFile.toStdString()) << "#!/bin/sh\necho installed\n";
  }
  void TearDown() override {
    if (OldHome) setenv("HOME", OldHome->c_str(), 1);
    BatchLab::TearDown();
  }
  std::optional<std::string> OldHome;
};

TEST_F(KivoBatchLab, TheCameraWithTheSSHServerIsUpdatedAndTheOtherFailsWithItsReason) {
  const QList<TNetWorkInfo> rows = AllRows();
  ASSERT_EQ(rows.size(), 2);
  const TOutcome outcome = Core->UpdateBatch(rows, UpdateFile);
  EXPECT_EQ(outcome.Kind, TOutcome::Failed);
  // This family uses a different confirmation text from KORDEX V2: "several minutes" rather than
  // "a few minutes".
  EXPECT_EQ(UI.Questions, QStringList{"Update will take several minutes. Update now?"});
  ASSERT_EQ(Ended.size(), 2) << Ended.join('\n').toStdString();
  EXPECT_TRUE(Ended.contains("00:50:C2:52:01:0A done: back online at 198.18.1.10")) << Ended.join('\n').toStdString();
  // Only the prefix is fixed. The reason after "ANPR KIVO: " comes from the failed SSH login, so
  // exactly one end text is matched by prefix alone.
  ASSERT_EQ(Ended.filter("00:50:C2:52:01:0B failed: failed: ANPR KIVO: ").size(), 1) << Ended.join('\n').toStdString();
  // Each step of the sequence showed in the row on the way.
  EXPECT_FALSE(States["00:50:C2:52:01:0A"].filter(QRegularExpression("^step \\d of 7: ")).isEmpty())
      << States["00:50:C2:52:01:0A"].join('|').toStdString();
  ASSERT_EQ(UI.Errors.size(), 1);
  EXPECT_TRUE(UI.Errors[0].startsWith("Batch update: 1 of 2 cameras updated.\nFailed: 00:50:C2:52:01:0B: ANPR KIVO: "))
      << UI.Errors[0].toStdString();
  // Only the camera that could not be logged in to is kept for a retry.
  EXPECT_EQ(Core->FailedUpdates(), QStringList{"00:50:C2:52:01:0B"});
}

}  // namespace
