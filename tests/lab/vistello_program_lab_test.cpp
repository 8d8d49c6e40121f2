// The whole program in the lab: the real main window, offscreen, driven through its buttons
// against simulated cameras of the three families, with confirmations answered by the test.
// Cameras 1 and 2 are KIVO (the first also takes SSH logins), 3 and 4 KORDEX, 5 and 6
// KORDEX V2 (the sixth refuses updates).
#include "AppTestSupport.h"
#include "HostileTexts.h"
#include "lab_fixture.h"
#include "test_path.h"

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProcess>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QAction>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>

namespace {

QString Hex(const QByteArray& text) { return QString::fromLatin1(text.toHex()); }

class ProgramLab : public lab::LabTest, public TWindowFixture {
 protected:
  std::vector<std::string> camsimArgs() const override {
    return {"--cameras", "6", "--ssh",
            "--set", "1.family=kivo", "--set", "2.family=kivo",
            "--set", "3.family=kordex", "--set", "4.family=kordex",
            "--set", "5.update_interval_ms=20",
            "--set", "6.refuse=12", "--set", "6.refuse_commands=0xADA7"};
  }

  void SetUp() override {
    lab::LabTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    QString error;
    ASSERT_TRUE(Library.Load(error)) << error.toStdString();
    // The SSH tools keep their host keys under HOME: each test starts without any.
    if (const char* home = std::getenv("HOME")) OldHome = home;
    setenv("HOME", Folder.path().toLocal8Bit().constData(), 1);

    const QString plink = QStandardPaths::findExecutable(QStringLiteral("plink"));
    UpdateV2 = Folder.filePath("os.gpg");
    std::ofstream(UpdateV2.toStdString()) << std::string(100000, 'G');
    UpdateKIVO = Folder.filePath("kivo.sh");
    std::ofstream(UpdateKIVO.toStdString()) << "#!/bin/sh\necho installed >/tmp/.kivo-lab/state/update-ran\n";
    WriteSettings(("[options]\nanpr_type=0\nnetwork_if=" + lab_->pcIp() +
                   "\nputtypath=" + QFileInfo(plink).absolutePath().toStdString() + "/" +
                   "\n[update_v2]\nfilename=" + UpdateV2.toStdString() +
                   "\n[update_kivo]\nfilename=" + UpdateKIVO.toStdString() +
                   "\nusername=" + lab_->value("LAB_SSH_USER") + "\npassword=" + lab_->value("LAB_SSH_PASSWORD") + "\n")
                      .c_str());
    Core = std::make_unique<TDiscoveryCore>(UI, SettingsPath(), Folder.path());
    Core->UseNolmakLibrary(Library);
    Window = std::make_unique<TFormDiscovery>(*Core);
    Window->show();  // clicks land only on buttons that are laid out
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    ASSERT_EQ(Core->NetworkIF(), QString::fromStdString(lab_->pcIp()));
  }

  void TearDown() override {
    Window.reset();
    Core.reset();
    if (OldHome) setenv("HOME", OldHome->c_str(), 1);
    lab::LabTest::TearDown();
  }

  TFormDiscovery& W() { return *Window; }
  int Rows() { return Core->DeviceTable().rowCount(); }
  QString Cell(int row, TDeviceColumn column) { return Core->DeviceTable().Cell(row, column); }
  int RowOf(const QString& ip) {
    for (int row = 0; row < Rows(); ++row)
      if (Cell(row, colIPADDR) == ip) return row;
    return -1;
  }
  void Search() { QTest::mouseClick(W().tbnDiscover, Qt::LeftButton); }
  // Selects the camera's row as a user's click does.
  void Select(const QString& ip) {
    const int row = RowOf(ip);
    ASSERT_GE(row, 0) << ip.toStdString();
    W().GridDevices->selectRow(row);
    ASSERT_EQ(Core->SelectedRow(), row);
  }
  void Type(QLineEdit* field, const QString& text) {
    field->selectAll();
    QTest::keyClicks(field, text);
    if (text.isEmpty()) QTest::keyClick(field, Qt::Key_Delete);
  }

  TNolmakLibrary Library;
  std::optional<std::string> OldHome;
  QString UpdateV2;
  QString UpdateKIVO;
};

TEST_F(ProgramLab, SearchAllListsTheFamiliesInOrderAndSelectsTheLastAnswer) {
  // F5 again while the search waits for answers: it must neither empty the table nor rebind
  // the KORDEX socket under the running search.
  bool inertDuringSearch = false;
  QTimer::singleShot(300, Window.get(), [&] {
    inertDuringSearch = !W().mnuDiscover->isEnabled() && !W().tbnDiscover->isEnabled();
    W().mnuDiscover->trigger();
    Core->Search();
  });
  Search();
  EXPECT_TRUE(inertDuringSearch);
  EXPECT_TRUE(UI.Errors.isEmpty()) << UI.Errors.join('\n').toStdString();
  EXPECT_EQ(UI.BusyPrompts, QStringList{"Searching for cameras . . ."});
  EXPECT_EQ(UI.HideCount, 1);
  ASSERT_EQ(Rows(), 6);
  QStringList families;
  for (int row = 0; row < Rows(); ++row) families << Cell(row, colTYP);
  EXPECT_EQ(families, (QStringList{"KORDEX", "KORDEX", "KORDEX V2", "KORDEX V2", "KIVO", "KIVO"}));
  EXPECT_EQ(Core->SelectedRow(), 5);
  EXPECT_EQ(W().GridDevices->selectionModel()->selectedRows().size(), 1);
  for (const char* ip : {"198.18.1.10", "198.18.1.11", "198.18.1.12", "198.18.1.13", "198.18.1.14", "198.18.1.15"})
    EXPECT_GE(RowOf(ip), 0) << ip;

  // A second search gives the same rows again, merged, not added.
  Search();
  EXPECT_EQ(Rows(), 6);

  // Family KIVO: only the KIVO search runs.
  const auto kordexBefore = lab_->recordLinesWith({"cmd=0x1000"}).size();
  const auto v2Before = lab_->recordLinesWith({"cmd=0xAA00"}).size();
  W().EditANPRList->setCurrentIndex(3);
  emit W().EditANPRList->activated(3);
  Search();
  ASSERT_EQ(Rows(), 2);
  EXPECT_EQ(Cell(0, colTYP), "KIVO");
  EXPECT_EQ(Cell(1, colTYP), "KIVO");
  EXPECT_EQ(lab_->recordLinesWith({"cmd=0x1000"}).size(), kordexBefore);
  EXPECT_EQ(lab_->recordLinesWith({"cmd=0xAA00"}).size(), v2Before);
}

TEST_F(ProgramLab, SetIPRewritesAKordexCameraAndAsksForTheReboot) {
  W().EditANPRList->setCurrentIndex(1);
  emit W().EditANPRList->activated(1);
  Search();
  Select("198.18.1.12");
  if (W().chkDHCP->isChecked()) QTest::mouseClick(W().chkDHCP, Qt::LeftButton);
  Type(W().EditIP[3], "40");
  QTest::mouseClick(W().btnSetIP, Qt::LeftButton);
  EXPECT_TRUE(UI.Errors.isEmpty()) << UI.Errors.join('\n').toStdString();
  EXPECT_EQ(UI.Questions, QStringList{"Network settings changed. Reboot now?"});
  ASSERT_EQ(UI.Informations.size(), 2);
  EXPECT_TRUE(UI.Informations[0].startsWith("Reboot requested")) << UI.Informations[0].toStdString();
  // The camera is followed to its new address, and its row moves there.
  EXPECT_TRUE(UI.Informations[1].startsWith("The camera 00:50:C2:52:01:0C is back at 198.18.1.40.\n"))
      << UI.Informations[1].toStdString();
  EXPECT_GE(RowOf("198.18.1.40"), 0);
  const auto writes = lab_->recordLinesWith({"cmd=0x1018"});
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_NE(QString::fromStdString(writes[0]).indexOf(Hex("IP=198.18.1.40\r\n")), -1);
  EXPECT_EQ(lab_->recordLinesWith({"cmd=0x1002"}).size(), 1u);  // the reboot

  // After the reboot the next search finds the camera at its new address.
  Search();
  EXPECT_GE(RowOf("198.18.1.40"), 0);
  EXPECT_LT(RowOf("198.18.1.12"), 0);
}

TEST_F(ProgramLab, SetIPOnAKordexV2CameraSendsDhcpOrTheFieldsJoinedByDots) {
  W().EditANPRList->setCurrentIndex(2);
  emit W().EditANPRList->activated(2);
  Search();
  Select("198.18.1.14");
  if (W().chkDHCP->isChecked()) QTest::mouseClick(W().chkDHCP, Qt::LeftButton);
  QTest::mouseClick(W().chkDHCP, Qt::LeftButton);  // on
  QTest::mouseClick(W().btnSetIP, Qt::LeftButton);
  EXPECT_EQ(UI.Informations.value(0), "Network settings changed.");
  EXPECT_TRUE(UI.Informations.value(1).startsWith("The camera 00:50:C2:52:01:0E is back at 198.18.1.14."))
      << UI.Informations.join('\n').toStdString();
  auto sets = lab_->recordLinesWith({"cmd=0xAA01", "cam=198.18.1.14 "});
  ASSERT_EQ(sets.size(), 1u);
  // DHCP goes as the interface's DHCP flag, with no address.
  EXPECT_NE(QString::fromStdString(sets[0]).indexOf(Hex("eth0")), -1) << sets[0];
  EXPECT_EQ(QString::fromStdString(sets[0]).indexOf(Hex("198.18")), -1) << sets[0];

  // DHCP off, and a field emptied by the user: the address is refused as no address, and
  // when the user insists it goes as an empty part between two dots.
  QTest::mouseClick(W().chkDHCP, Qt::LeftButton);
  Type(W().EditIP[2], "");
  QTest::mouseClick(W().btnSetIP, Qt::LeftButton);
  EXPECT_EQ(lab_->recordLinesWith({"cmd=0xAA01", "cam=198.18.1.14 "}).size(), 1u);
  ASSERT_EQ(UI.AddressQuestions.size(), 1);
  EXPECT_TRUE(UI.AddressQuestions[0].contains("198.18..14 is no IPv4 address")) << UI.AddressQuestions[0].toStdString();
  UI.AcceptTakenAddress = true;
  QTest::mouseClick(W().btnSetIP, Qt::LeftButton);
  sets = lab_->recordLinesWith({"cmd=0xAA01", "cam=198.18.1.14 "});
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_NE(QString::fromStdString(sets[1]).indexOf(Hex("198.18..14")), -1) << sets[1];
  // The camera refuses such an address, and the user is told so.
  EXPECT_EQ(UI.Errors, QStringList{"Error: failed to set network settings"});

}

TEST_F(ProgramLab, UpdateOSSucceedsAndARefusingCameraFails) {
  W().EditANPRList->setCurrentIndex(2);
  emit W().EditANPRList->activated(2);
  Search();
  Select("198.18.1.14");
  W().PageControl->setCurrentWidget(W().tsUPDATE);
  QApplication::processEvents();
  ASSERT_TRUE(W().btnUpdateV2->isEnabled());
  QTest::mouseClick(W().btnUpdateV2, Qt::LeftButton);
  EXPECT_EQ(UI.Questions, QStringList{"Update will take a few minutes. Update now?"});
  EXPECT_TRUE(UI.BusyPrompts.contains("Update busy. This will take few minutes"));
  EXPECT_EQ(UI.BusyPrompts.last(), "Waiting for the camera 00:50:C2:52:01:0E to answer at 198.18.1.14 (up to 120 s) . . .");
  EXPECT_EQ(UI.Informations, (QStringList{"Update finished. Device is rebooting ...",
                                          "The camera 00:50:C2:52:01:0E is back at 198.18.1.14.\n"
                                          "Image version before: 2.6.0-r17\nImage version after: 2.6.0-r17"}));

  Select("198.18.1.15");
  QTest::mouseClick(W().btnUpdateV2, Qt::LeftButton);
  EXPECT_EQ(UI.Errors, QStringList{"Error: failed to update OS"});
}

TEST_F(ProgramLab, UpdateKivoRunsTheScriptOnTheCameraOverSSH) {
  if (QStandardPaths::findExecutable(QStringLiteral("plink")).isEmpty()) GTEST_SKIP() << "needs putty-tools";
  W().EditANPRList->setCurrentIndex(3);
  emit W().EditANPRList->activated(3);
  Search();
  Select(QString::fromStdString(lab_->value("LAB_SSH_HOST")));
  W().PageControl->setCurrentWidget(W().tsUPDATE);
  QApplication::processEvents();
  ASSERT_TRUE(W().btnUpdateKIVO->isEnabled());
  QTest::mouseClick(W().btnUpdateKIVO, Qt::LeftButton);
  EXPECT_TRUE(UI.Errors.isEmpty()) << UI.Errors.join('\n').toStdString();
  ASSERT_EQ(UI.Informations.size(), 2) << (UI.Errors + UI.Messages + UI.Progress).join('\n').toStdString();
  EXPECT_EQ(UI.Informations[0], "Update finished. Device is restarting ...");
  EXPECT_TRUE(UI.Informations[1].endsWith(" is back at " + QString::fromStdString(lab_->value("LAB_SSH_HOST")) + "."))
      << UI.Informations[1].toStdString();
  std::ifstream ran(lab_->value("LAB_SSH_DIR") + "/state/update-ran");
  std::string line;
  std::getline(ran, line);
  EXPECT_EQ(line, "installed");
  EXPECT_TRUE(UI.Progress.join('\n').contains("chmod +x /tmp/kivo.sh")) << UI.Progress.join('\n').toStdString();
}

// Cameras whose rows must be marked: camera 4 answers with camera 3's IP address.
class ProgramLabMarks : public ProgramLab {
 protected:
  std::vector<std::string> camsimArgs() const override {
    return {"--cameras", "6", "--ssh",
            "--set", "1.family=kivo", "--set", "2.family=kivo",
            "--set", "3.family=kordex", "--set", "4.family=kordex", "--set", "4.ip=198.18.1.12"};
  }
  int Flags(int row) { return Core->DeviceTable().Mark(row).Flags; }
  QStringList RowsWith(TDeviceColumn column, const QString& text) {
    QStringList macs;
    for (int row = 0; row < Rows(); ++row)
      if (Cell(row, column) == text) macs << Cell(row, colMACADDR);
    return macs;
  }
};

TEST_F(ProgramLabMarks, TwoCamerasWithOneAddressAreMarkedAndNameEachOther) {
  Search();
  ASSERT_EQ(Rows(), 6);
  const QStringList shared = RowsWith(colIPADDR, "198.18.1.12");
  ASSERT_EQ(shared.size(), 2);
  for (int row = 0; row < Rows(); ++row) {
    SCOPED_TRACE(Cell(row, colIPADDR).toStdString());
    if (Cell(row, colIPADDR) != "198.18.1.12") {
      EXPECT_EQ(Flags(row), TRowMark::None);  // the lab's cameras are all on the PC's subnet
      continue;
    }
    EXPECT_EQ(Flags(row), TRowMark::DuplicateIP);
    const QString other = shared[0] == Cell(row, colMACADDR) ? shared[1] : shared[0];
    EXPECT_EQ(Core->DeviceTable().Mark(row).Text, "IP address 198.18.1.12 is also used by " + other);
    EXPECT_NE(W().GridProxy->index(W().GridProxy->mapFromSource(Core->DeviceTable().index(row, 0)).row(), colSN)
                  .data(Qt::BackgroundRole)
                  .value<QBrush>()
                  .style(),
              Qt::NoBrush);
  }
}

TEST_F(ProgramLabMarks, CamerasOutsideTheSubnetOfTheInterfaceTheyAnsweredOnAreMarked) {
  // A second address of the PC's lab adapter, on a narrower subnet that holds no camera.
  ASSERT_EQ(std::system("ip addr add 198.19.200.1/24 dev pc0"), 0);
  Core->FillNICList();
  Core->SelectNIC("198.19.200.1");
  ASSERT_EQ(Core->NetworkIF(), "198.19.200.1");
  Search();
  EXPECT_TRUE(UI.Errors.isEmpty()) << UI.Errors.join('\n').toStdString();
  ASSERT_EQ(Rows(), 6);
  for (int row = 0; row < Rows(); ++row) {
    SCOPED_TRACE(Cell(row, colIPADDR).toStdString());
    EXPECT_TRUE(Flags(row) & TRowMark::Unreachable);
    EXPECT_TRUE(Core->DeviceTable().Mark(row).Text.contains(
        "is outside the subnet of network 198.19.200.1 (netmask 255.255.255.0): the camera cannot be reached "
        "until its settings change"))
        << Core->DeviceTable().Mark(row).Text.toStdString();
  }
}

#ifdef VISTELLO_CLI
TEST_F(ProgramLab, FilterCountsAndTheExportEqualsTheCLIsCSV) {
  Search();
  ASSERT_EQ(Rows(), 6);
  W().EditFilter->setText("kordex v2");
  EXPECT_EQ(W().GridProxy->rowCount(), 2);
  EXPECT_EQ(W().StatusPanels[0]->text(), "6 cameras listed, 2 match");
  W().EditFilter->clear();

  const QString path = Folder.filePath("cameras.csv");
  ASSERT_TRUE(Core->ExportTable(path).IsDone());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QStringList exported = QString::fromUtf8(file.readAll()).split('\n');

  QProcess cli;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", Folder.path());
  env.insert("XDG_CONFIG_HOME", Folder.filePath(".config"));
  cli.setProcessEnvironment(env);
  cli.start(VISTELLO_CLI, {"search", "--family", "ALL", "--interface", QString::fromStdString(lab_->pcIp()), "--format", "csv"});
  ASSERT_TRUE(cli.waitForFinished(60000));
  ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
  QStringList printed = QString::fromUtf8(cli.readAllStandardOutput()).split('\n');
  // Each search lists the cameras of a family in the order they answered, which may differ.
  ASSERT_EQ(exported.size(), 8);  // the titles, six rows and the final line end
  EXPECT_EQ(exported.takeFirst(), printed.takeFirst());
  exported.sort();
  printed.sort();
  EXPECT_EQ(exported, printed);
}
#endif

class ProgramLabHostileTexts : public ProgramLab {
 protected:
  std::vector<std::string> camsimArgs() const override { return hostile::kCamsimArgs; }
};

// The window's table shows the camera's texts as escapes, each cell one line in the order it was
// written, and its export carries no formula and no hidden control; the table itself keeps the
// texts as the camera sent them.
TEST_F(ProgramLabHostileTexts, TheTableShowsEscapesAndTheExportIsNoFormula) {
  Search();
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Cell(0, colHOSTNAME), hostile::kHostName);
  const auto shown = [this](TDeviceColumn column, int role) {
    return W().GridProxy->index(0, column).data(role).toString();
  };
  for (const int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole)}) {
    EXPECT_EQ(shown(colHOSTNAME, role), hostile::kShownHostName);
    EXPECT_EQ(shown(colDESCRIPTION, role), hostile::kShownDescription);
    EXPECT_EQ(shown(colFIRMWARE, role), hostile::kShownFirmware);
  }

  const QString path = Folder.filePath("cameras.csv");
  ASSERT_TRUE(Core->ExportTable(path).IsDone());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString csv = QString::fromUtf8(file.readAll());
  EXPECT_EQ(csv.count('\n'), 2) << csv.toStdString();
  EXPECT_TRUE(csv.contains("," + hostile::kCSVHostName + ",")) << csv.toStdString();
  EXPECT_TRUE(csv.contains("," + hostile::kCSVDescription + ",")) << csv.toStdString();
  EXPECT_TRUE(std::none_of(csv.begin(), csv.end(), hostile::IsRawHazard)) << csv.toStdString();
}

// Enough cameras that the table scrolls.
class ProgramLabMany : public ProgramLab {
 protected:
  std::vector<std::string> camsimArgs() const override { return {"--cameras", "40", "--ssh"}; }
};

TEST_F(ProgramLabMany, ASearchKeepsTheUsersPlaceAndSelectsTheLastAnswerAtItsEnd) {
  W().resize(960, 400);
  QScrollBar* bar = W().GridDevices->verticalScrollBar();
  for (const bool userPicks : {true, false}) {
    SCOPED_TRACE(userPicks ? "the user picks a row during the search" : "the user does nothing");
    bar->setValue(0);
    int followed = 0;  // selections in the view before the user's own
    bool picked = false;
    const auto counting = QObject::connect(W().GridDevices->selectionModel(), &QItemSelectionModel::selectionChanged,
                                           [&] { followed += picked ? 0 : 1; });
    // Into the search, once ten rows are listed: the user picks the second row.
    const auto picking = QObject::connect(&Core->DeviceTable(), &QAbstractItemModel::rowsInserted, Window.get(), [&] {
      if (!userPicks || Rows() != 10) return;
      QTimer::singleShot(0, Window.get(), [&] {
        picked = true;
        W().GridDevices->selectRow(1);
      });
    });
    Search();
    QObject::disconnect(counting);
    QObject::disconnect(picking);
    EXPECT_EQ(picked, userPicks);
    ASSERT_EQ(Rows(), 40);
    EXPECT_EQ(followed, userPicks ? 0 : 1);  // without the user: only the end's selection
    EXPECT_EQ(Core->SelectedRow(), 39);
    const QModelIndexList selected = W().GridDevices->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(W().GridProxy->mapToSource(selected.first()).row(), 39);
    EXPECT_EQ(W().EditMAC->text(), Cell(39, colMACADDR));
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), userPicks ? 0 : bar->maximum());
  }
}

}  // namespace
