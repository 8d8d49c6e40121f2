/*
 * Drives the main discovery window (TFormDiscovery) through GoogleTest cases, checking its
 * start-up, layout, device table, settings panel, commands and saved settings. Each test opens a
 * window through the TWindowFixture base, feeds camera records with Core().AddOrUpdateDevice, and
 * reads the results back from the widgets, the core's device table and the UI double that records
 * errors, questions, file choices and opened web pages. The core's table keeps rows in answer
 * order while the view shows them through GridProxy, so the fixture helpers map between view rows
 * and table rows. Tests that run a command swap the core's follow-search and update steps for
 * lambdas, so a command can wait, fail or let events run without a camera.
 */
#include "AppTestSupport.h"
#include "base/UProfileFile.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QSortFilterProxyModel>
#include <QScrollBar>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QToolButton>
#include <gtest/gtest.h>

#include "window/UQtUserInterface.h"

#include "core/UTableExport.h"
#include "window/UAbout.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Collects the texts of one four-field address group (EditIP, EditNM or EditGW) in field order, so
// an address compares as one list such as {"192", "168", "1", "2"}.
QStringList Texts(const std::array<QLineEdit*, 4>& fields) {
  QStringList texts;
  for (const QLineEdit* f : fields) texts << f->text();
  return texts;
}

// Fixture shared by every test; TWindowFixture supplies Open, Close, Window, Core, UI, Folder and
// the settings-file helpers that the tests call.
class DiscoveryTest : public ::testing::Test, public TWindowFixture {
 protected:
  // Reuses the open window or opens one, then shows it and waits until it is exposed; tests that
  // depend on geometry, focus, tooltips or clicks need a mapped window, which Open alone does not
  // give.
  TFormDiscovery& Shown() {
    TFormDiscovery& w = Window ? *Window : Open();
    w.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    return w;
  }
  int Rows() { return Core->DeviceTable().rowCount(); }
  QString Cell(int row, TDeviceColumn column) { return Core->DeviceTable().Cell(row, column); }
  // The table row selected in the view, whatever the view's order and filter.
  int SelectedRow() {
    // Yields -1 when no row or several rows are selected, so a test can tell that the panel shows
    // no single camera; otherwise the view row is mapped back through GridProxy to the table row.
    const auto rows = Window->GridDevices->selectionModel()->selectedRows();
    return rows.size() == 1 ? Window->GridProxy->mapToSource(rows.first()).row() : -1;
  }
  // The view's index of a table cell.
  QModelIndex ViewIndex(int row, TDeviceColumn column) {
    return Window->GridProxy->mapFromSource(Core->DeviceTable().index(row, column));
  }
};

// A settings file that does not exist gives the defaults, and closing the window writes the full
// default file.
TEST_F(DiscoveryTest, FirstRunWithoutSettingsFile) {
  {
    QFile plink(Folder.filePath("plink"));  // the SSH tools beside the executable
    ASSERT_TRUE(plink.open(QIODevice::WriteOnly));
    // The file must be executable for the window to take the test folder as the SSH tool folder,
    // which later appears as puttypath with a trailing slash.
    plink.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  TFormDiscovery& w = Open();
  EXPECT_EQ(w.windowTitle(), "TOVRA VISTELLO v2.6");
  EXPECT_EQ(w.Core().Family(), ANPR_ANY);
  EXPECT_EQ(w.EditANPRList->currentText(), "ALL");
  EXPECT_EQ(w.EditNICList->currentIndex(), 0);
  EXPECT_EQ(w.Core().NetworkIF(), w.EditNICList->itemText(0));
  EXPECT_EQ(w.Core().PuttyInfo().ToolFolder, Folder.path() + "/");
  EXPECT_EQ(w.EditUpdateV2->text(), "");
  EXPECT_EQ(w.EditUpdateKIVO->text(), "");
  EXPECT_FALSE(w.btnSetIP->isEnabled());
  EXPECT_FALSE(w.btnUpdateV2->isEnabled());
  EXPECT_FALSE(w.btnUpdateKIVO->isEnabled());
  // A freshly loaded configuration is not counted as an edit, so Set IP and the other buttons
  // start disabled.
  EXPECT_FALSE(w.Core().IsModified());
  EXPECT_TRUE(w.chkDHCP->isChecked());
  EXPECT_TRUE(UI.Errors.isEmpty());
  const QString network = w.Core().NetworkIF();
  Close();

  // The expected text is the whole file, so a key added, dropped or reordered in the saved
  // settings fails here; network_if is whatever interface the list put first on this machine.
  EXPECT_EQ(ReadSettings().toStdString(),
            "[options]\nanpr_type=0\nnetwork_if=" + network.toStdString() + "\nputtypath=" +
                Folder.path().toStdString() + "/\n[update_v2]\nfilename=\n"
                "[update_kivo]\nfilename=\nusername=\npassword=\n");
}

// Checks the fixed size, shortcut, tooltips, field modes and the three status-bar labels of a
// fresh window.
TEST_F(DiscoveryTest, LayoutOfTheMainWindow) {
  TFormDiscovery& w = Open();
  EXPECT_EQ(w.size(), QSize(960, 640));
  EXPECT_EQ(w.mnuDiscover->shortcut(), QKeySequence(Qt::Key_F5));
  EXPECT_EQ(w.tbnDiscover->toolTip(), "Search devices");
  EXPECT_EQ(w.tbnAdd->toolTip(), "Add device manually");
  EXPECT_EQ(w.tbnWebConfig->toolTip(), "Open in browser");
  EXPECT_FALSE(w.tbnDiscover->icon().isNull());
  EXPECT_EQ(w.EditPassword->echoMode(), QLineEdit::Password);
  EXPECT_EQ(w.EditUpdateV2->placeholderText(), QString::fromUtf8("\u00AB no file selected \u00BB"));
  EXPECT_TRUE(w.EditUpdateV2->isReadOnly());
  EXPECT_FALSE(w.EditMAC->isEnabled());
  EXPECT_EQ(w.statusBar()->findChildren<QLabel*>().size(), 3);

  const char* headers[] = {"SN", "ANPR type", "Hostname", "DHCP", "IP address", "Netmask",
                           "Gateway", "MAC address", "Description", "Network", "Firmware"};
  // DHCP, Netmask and Gateway start hidden; each flag lines up with the header at the same index,
  // and the static_assert keeps the header list as long as the column count.
  const bool shown[] = {true, true, true, false, true, false, false, true, true, true, true};
  static_assert(std::size(headers) == DeviceColumnCount);
  for (int c = 0; c < DeviceColumnCount; ++c) {
    EXPECT_EQ(w.Core().DeviceTable().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), headers[c]);
    EXPECT_EQ(!w.GridDevices->isColumnHidden(c), shown[c]) << headers[c];
  }
  // No arrow while the rows are in answer order.
  EXPECT_EQ(w.GridDevices->horizontalHeader()->sortIndicatorSection(), -1);
  // A click selects whole rows, so each view row stands for one camera.
  EXPECT_EQ(w.GridDevices->selectionBehavior(), QAbstractItemView::SelectRows);
  // Several rows for a batch update; the settings panel still shows one camera only.
  EXPECT_EQ(w.GridDevices->selectionMode(), QAbstractItemView::ExtendedSelection);
}

// The stored family is masked to its low seven bits: 256 & 127 gives 0 (ALL, row 0), 131 & 127
// gives 3, and text that is not a number reads as 0. A value of 7 has no list row (index -1), yet
// it is written back unchanged at close.
TEST_F(DiscoveryTest, StoredFamilyKeepsItsLowSevenBits) {
  const struct {
    const char* stored;
    int row;
    const char* writtenBack;
  } cases[] = {{"2", 2, "anpr_type=2"}, {"7", -1, "anpr_type=7"}, {"256", 0, "anpr_type=0"},
               {"131", 3, "anpr_type=3"}, {"two", 0, "anpr_type=0"}};
  // Each case writes its own settings file and opens a new window, so no case sees the state of
  // the one before.
  for (const auto& c : cases) {
    WriteSettings(QByteArray("[options]\nanpr_type=") + c.stored + "\n");
    TFormDiscovery& w = Open();
    EXPECT_EQ(w.EditANPRList->currentIndex(), c.row) << c.stored;
    Close();
    EXPECT_TRUE(ReadSettings().contains(c.writtenBack)) << c.stored;
  }
}

TEST_F(DiscoveryTest, UnreadableSettingsFileIsReportedAndStartUpGoesOn) {
  // A folder with the settings file's name makes the read fail without needing file permissions.
  QDir(Folder.path()).mkdir("vistello.ini");  // a folder where the file should be
  TFormDiscovery& w = Open();
  // Exactly one error, naming the file, is reported; the window then carries on with the same
  // defaults as a first run.
  ASSERT_EQ(UI.Errors.size(), 1);
  EXPECT_TRUE(UI.Errors.first().contains("vistello.ini"));
  EXPECT_EQ(w.EditANPRList->currentText(), "ALL");
  EXPECT_EQ(w.EditNICList->currentIndex(), 0);
  EXPECT_FALSE(w.btnSetIP->isEnabled());
  Close();  // the failing save at close stays silent
  EXPECT_EQ(UI.Errors.size(), 1);
}

// A stored update file that no longer exists still shows in its field, but its update button stays
// off; a stored file that does exist enables its button once a camera of that family is present.
TEST_F(DiscoveryTest, StoredUpdateFileThatIsGoneIsShownButCannotBeUsed) {
  QFile kivo(Folder.filePath("kivo.sh"));
  ASSERT_TRUE(kivo.open(QIODevice::WriteOnly));
  kivo.close();
  const QString gone = Folder.filePath("os.gpg");
  WriteSettings(("[update_v2]\nfilename=" + gone + "\n[update_kivo]\nfilename=" + kivo.fileName() +
                 "\nusername=admin\npassword=pw\n").toUtf8());
  TFormDiscovery& w = Shown();
  EXPECT_EQ(w.Core().UpdateFile(ANPR_KORDEX_V2), gone);
  EXPECT_EQ(w.EditUser->text(), "admin");
  EXPECT_EQ(w.EditPassword->text(), "pw");

  // The update buttons depend on a camera of the matching family being listed, so each family's
  // camera is added before its button is checked.
  w.Core().AddOrUpdateDevice(Camera(ANPR_KORDEX_V2, "00:11:22:33:44:55", "192.168.1.20"));
  w.PageControl->setCurrentWidget(w.tsUPDATE);
  QApplication::processEvents();
  // Shown in its field, shortened to the field's width with the label's font.
  const QString shown = w.EditUpdateV2->text();
  EXPECT_TRUE(shown.endsWith("/os.gpg")) << shown.toStdString();
  // The shortened path must fit within the field's width less six pixels, measured with the
  // label's font, not the field's.
  EXPECT_LE(QFontMetrics(w.lblFileV2->font()).horizontalAdvance(shown), w.EditUpdateV2->width() - 6);
  EXPECT_FALSE(w.btnUpdateV2->isEnabled());
  // The KIVO file exists, so a KIVO camera is all the button needs; the KIVO user name and
  // password come from the same settings section.
  w.Core().AddOrUpdateDevice(Camera(ANPR_KIVO, "", "192.168.1.21"));
  EXPECT_TRUE(w.btnUpdateKIVO->isEnabled());
}

// Table-driven check of which panels show and which fields are enabled for no camera and for each
// family; each case uses a new window so panel states cannot carry over.
TEST_F(DiscoveryTest, VisibleAndEnabledStatesFollowTheSelectedFamily) {
  struct Expect {
    bool settings, kivoLink, hostname, address, dhcp, update1, update2, updateKivo, web;
  };
  const struct {
    const char* what;
    std::optional<TNetWorkInfo> camera;
    Expect e;
  } cases[] = {
      {"no row", std::nullopt, {false, false, false, false, false, false, false, false, false}},
      {"KORDEX", Camera(ANPR_KORDEX, "00:11:22:33:44:01", "192.168.1.2"),
       {true, false, true, true, true, true, false, false, true}},
      {"KORDEX V2", Camera(ANPR_KORDEX_V2, "00:11:22:33:44:02", "192.168.1.3"),
       {true, false, false, true, true, false, true, false, true}},
      {"KIVO", Camera(ANPR_KIVO, "", "192.168.1.4"),
       {false, true, false, true, true, false, false, true, true}},
      {"KORDEX V2 without MAC", Camera(ANPR_KORDEX_V2, "", "192.168.1.5"),
       {false, false, false, true, true, false, true, false, true}},
  };
  // In the last case a KORDEX V2 record without a MAC gets no settings panel, while the address
  // fields and the update panel stay available.
  for (const auto& c : cases) {
    TFormDiscovery& w = Open();
    if (c.camera) {
      TNetWorkInfo info = *c.camera;
      // DHCP is turned off so that the address fields' enabled state depends on the family alone
      // and not on DHCP.
      info.DHCP = false;
      w.Core().AddOrUpdateDevice(info);
    }
    EXPECT_EQ(!w.PanelIPADDR->isHidden(), c.e.settings) << c.what;
    EXPECT_EQ(!w.PanelIPADDRKIVO->isHidden(), c.e.kivoLink) << c.what;
    EXPECT_EQ(w.EditHostname->isEnabled(), c.e.hostname) << c.what;
    EXPECT_EQ(w.EditIP[0]->isEnabled(), c.e.address) << c.what;
    EXPECT_EQ(w.chkDHCP->isEnabled(), c.e.dhcp) << c.what;
    EXPECT_EQ(!w.PanelUpdateV1->isHidden(), c.e.update1) << c.what;
    EXPECT_EQ(!w.PanelUpdateV2->isHidden(), c.e.update2) << c.what;
    EXPECT_EQ(!w.PanelUpdateKIVO->isHidden(), c.e.updateKivo) << c.what;
    EXPECT_EQ(w.tbnWebConfig->isEnabled(), c.e.web) << c.what;
    EXPECT_EQ(w.mnuWebConfig->isEnabled(), c.e.web) << c.what;
    EXPECT_FALSE(w.EditMAC->isEnabled()) << c.what;
    EXPECT_FALSE(w.btnSetIP->isEnabled()) << c.what;
    EXPECT_FALSE(w.btnCancelIP->isEnabled()) << c.what;
    Close();
  }
}

// Ticking DHCP disables every field of the three address groups but leaves their texts, so turning
// DHCP off again restores what was there; it also counts as an edit and enables Set IP.
TEST_F(DiscoveryTest, EnablingDHCPDisablesTheTwelveFieldsAndKeepsTheirTexts) {
  TFormDiscovery& w = Shown();
  w.Core().AddOrUpdateDevice(Camera(ANPR_KORDEX, "00:11:22:33:44:01", "192.168.1.2"));
  ASSERT_FALSE(w.chkDHCP->isChecked());
  QTest::mouseClick(w.chkDHCP, Qt::LeftButton);
  EXPECT_TRUE(w.chkDHCP->isChecked());
  // AddressFields yields the twelve line edits of the IP, netmask and gateway groups; the object
  // name in the message identifies the field that failed.
  for (const QLineEdit* field : w.AddressFields()) EXPECT_FALSE(field->isEnabled()) << field->objectName().toStdString();
  EXPECT_EQ(Texts(w.EditIP), (QStringList{"192", "168", "1", "2"}));
  EXPECT_EQ(Texts(w.EditGW), (QStringList{"192", "168", "1", "1"}));
  EXPECT_TRUE(w.Core().IsModified());
  EXPECT_TRUE(w.btnSetIP->isEnabled());
}

// ShortenPath keeps the file name whole and trims the folder part from its right end, with "..."
// at the cut, until the text fits the given pixel width.
TEST_F(DiscoveryTest, ShortenPathCutsTheFolderFromItsEnd) {
  TestApplication();
  QFont font;
  font.setPixelSize(13);
  const QFontMetrics metrics(font);
  const QString path = "/srv/updates/camera/firmware.gpg";
  const int whole = metrics.horizontalAdvance(path);
  // The width of the expected cut form is the limit, so the trim must stop exactly when
  // "/srv/upd.../firmware.gpg" fits at 13 pixels.
  const int cut = metrics.horizontalAdvance("/srv/upd.../firmware.gpg");

  EXPECT_EQ(TFormDiscovery::ShortenPath(path, font, whole), path);
  EXPECT_EQ(TFormDiscovery::ShortenPath(path, font, cut), "/srv/upd.../firmware.gpg");
  // When even a one-letter folder cannot fit in 5 pixels, only the file name is returned, with no
  // folder and no dots.
  EXPECT_EQ(TFormDiscovery::ShortenPath(path, font, 5), "firmware.gpg");
  EXPECT_EQ(TFormDiscovery::ShortenPath("", font, 5), "");
  // A name without a folder is returned whole even when it is wider than the limit, and an empty
  // path stays empty.
  EXPECT_EQ(TFormDiscovery::ShortenPath("bare-name-that-is-wide.gpg", font, 5), "bare-name-that-is-wide.gpg");
}

// Records match an existing row by MAC first, with dashes read as colons but letter case kept, and
// by IP address only when the record has no MAC. A record with neither adds no row and leaves the
// selection where it was.
TEST_F(DiscoveryTest, AddOrUpdateDeviceMergesByMACThenByIP) {
  const struct {
    const char* what;
    std::vector<TNetWorkInfo> added;
    int rows;
    int updatedRow;  // where the last record went
  } cases[] = {
      {"dash and colon forms of one MAC",
       {Camera(ANPR_KORDEX, "00-11-22-33-44-55", "192.168.1.2"),
        Camera(ANPR_KORDEX, "00:11:22:33:44:55", "192.168.1.3")},
       1, 0},
      {"letter case differs",
       {Camera(ANPR_KORDEX, "00:11:22:33:44:aa", "192.168.1.2"),
        Camera(ANPR_KORDEX, "00:11:22:33:44:AA", "192.168.1.2")},
       2, 1},
      {"MAC record beside an IP-only row",
       {Camera(ANPR_KIVO, "", "192.168.1.2"), Camera(ANPR_KORDEX, "00:11:22:33:44:55", "192.168.1.2")},
       2, 1},
      {"IP-only record merges with the last row of its IP",
       {Camera(ANPR_KIVO, "", "192.168.1.2"), Camera(ANPR_KIVO, "", "192.168.1.9"),
        Camera(ANPR_KIVO, "", "192.168.1.2")},
       2, 0},
      {"neither MAC nor IP",
       {Camera(ANPR_KORDEX, "00:11:22:33:44:55", "192.168.1.2"), Camera(ANPR_KIVO, "", "")},
       1, 0},
  };
  // updatedRow is the table row selected after the last record, since each add or update selects
  // the row it wrote.
  for (const auto& c : cases) {
    TFormDiscovery& w = Open();
    for (const auto& info : c.added) w.Core().AddOrUpdateDevice(info);
    EXPECT_EQ(Rows(), c.rows) << c.what;
    EXPECT_EQ(SelectedRow(), c.updatedRow) << c.what;
    Close();
  }
}

// Two rows given the same MAC: the update goes to the lower row (row 1), replaces every cell
// there, and writes a description that names both IP addresses answering for that MAC.
TEST_F(DiscoveryTest, UpdateOverwritesEveryCellOfTheLowerOfTwoEqualRows) {
  TFormDiscovery& w = Open();
  TNetWorkInfo first = Camera(ANPR_KORDEX, "00-11-22-33-44-66", "192.168.1.50", "cam-a", "model A", 123);
  first.DHCP = true;
  w.Core().AddOrUpdateDevice(first);
  w.Core().AddOrUpdateDevice(Camera(ANPR_KORDEX, "00:11:22:33:44:77", "192.168.1.51", "cam-b", "model B", 124));
  w.Core().AddOrUpdateDevice(Camera(ANPR_KIVO, "", "192.168.1.52"));
  // Two rows with one MAC address: the lower one is the camera's row.
  w.Core().DeviceTable().SetCell(1, colMACADDR, "00:11:22:33:44:66");

  // The V2 record carries no host name, so row 1's "cam-b" becomes empty, and its type changes
  // from KORDEX to KORDEX V2.
  w.Core().AddOrUpdateDevice(Camera(ANPR_KORDEX_V2, "00:11:22:33:44:66", "192.168.1.51"));
  ASSERT_EQ(Rows(), 3);
  EXPECT_EQ(SelectedRow(), 1);
  EXPECT_EQ(Cell(0, colIPADDR), "192.168.1.50");
  EXPECT_EQ(Cell(1, colTYP), "KORDEX V2");
  EXPECT_EQ(Cell(1, colSN), "0");
  EXPECT_EQ(Cell(1, colIPADDR), "192.168.1.51");
  EXPECT_EQ(Cell(1, colHOSTNAME), "");
  // Two rows of one MAC address from two addresses are two devices claiming one camera.
  EXPECT_EQ(Cell(1, colDESCRIPTION), "two devices answer as MAC 00:11:22:33:44:66: 192.168.1.50 and 192.168.1.51");

  // And the first camera's row loses its host name, DHCP flag and serial number when a later
  // answer lacks them.
  w.Core().DeviceTable().SetCell(1, colMACADDR, "00:11:22:33:44:77");
  // With row 1 moved back to MAC ...:77, the MAC ...:66 record lands on row 0 alone and overwrites
  // the host name, serial (-5), description and DHCP flag with the record's empty or false values.
  w.Core().AddOrUpdateDevice(Camera(ANPR_KORDEX, "00:11:22:33:44:66", "192.168.1.50", "", "", -5));
  EXPECT_EQ(SelectedRow(), 0);
  EXPECT_EQ(Cell(0, colHOSTNAME), "");
  EXPECT_EQ(Cell(0, colSN), "-5");
  EXPECT_EQ(Cell(0, colDESCRIPTION), "");
  EXPECT_FALSE(w.Core().DeviceTable().DHCPCell(0));
}

// Selecting a row copies its cells into the core's Device, with the MAC already converted to colon
// form, and fills the panel without marking it modified.
TEST_F(DiscoveryTest, SelectionFillsFDeviceAndThePanel) {
  TFormDiscovery& w = Shown();
  TNetWorkInfo info = Camera(ANPR_KORDEX, "00-11-22-33-44-55", "10.1.2.3", "gate", "desc", 77);
  info.DHCP = true;
  w.Core().AddOrUpdateDevice(info);
  w.Core().AddOrUpdateDevice(Camera(ANPR_KIVO, "", "10.1.2.4"));
  w.GridDevices->selectRow(0);  // as a user's click
  EXPECT_EQ(w.Core().Device().ANPRType, ANPR_KORDEX);
  EXPECT_EQ(w.Core().Device().MACAddress, "00:11:22:33:44:55");
  EXPECT_EQ(w.Core().Device().HostName, "gate");
  EXPECT_TRUE(w.Core().Device().DHCP);
  EXPECT_EQ(w.Core().Device().SerialNumber, 0);
  EXPECT_EQ(w.Core().Device().Description, "");
  EXPECT_EQ(w.EditMAC->text(), "00:11:22:33:44:55");
  EXPECT_EQ(Texts(w.EditIP), (QStringList{"10", "1", "2", "3"}));
  EXPECT_TRUE(w.chkDHCP->isChecked());
  EXPECT_FALSE(w.Core().IsModified());
  EXPECT_FALSE(w.btnSetIP->isEnabled());
  EXPECT_FALSE(w.btnCancelIP->isEnabled());

  // Clearing the selection hides the settings panel and disables the web action, as in the "no
  // row" case of the family test.
  w.GridDevices->clearSelection();
  EXPECT_TRUE(w.PanelIPADDR->isHidden());
  EXPECT_FALSE(w.tbnWebConfig->isEnabled());
}

// A three-part address fills the first three fields and leaves the fourth with the previous
// camera's "44"; in the netmask, the part that is not a number reads as "0".
TEST_F(DiscoveryTest, AddressOfThreePartsLeavesTheFourthFieldAsItWas) {
  TFormDiscovery& w = Open();
  w.Core().AddOrUpdateDevice(Camera(ANPR_KORDEX, "00:11:22:33:44:01", "192.168.1.44"));
  // The previous camera's IP is loaded first so the untouched fourth field has a known value to
  // keep.
  TNetWorkInfo odd = Camera(ANPR_KORDEX, "00:11:22:33:44:02", "10.20.30");
  odd.NetMask = "255.x.0.0";
  w.Core().AddOrUpdateDevice(odd);
  EXPECT_EQ(Texts(w.EditIP), (QStringList{"10", "20", "30", "44"}));
  EXPECT_EQ(Texts(w.EditNM), (QStringList{"255", "0", "0", "0"}));  // not a number: "0"
}

// Unlike a short address, an empty netmask or gateway clears all four of its fields.
TEST_F(DiscoveryTest, EmptyNetmaskAndGatewayEmptyTheirFields) {
  TFormDiscovery& w = Open();
  w.Core().AddOrUpdateDevice(Camera(ANPR_KORDEX, "00:11:22:33:44:01", "192.168.1.44"));
  TNetWorkInfo bare = Camera(ANPR_KORDEX, "00:11:22:33:44:02", "10.20.30.40");
  bare.NetMask.clear();
  bare.Gateway.clear();
  w.Core().AddOrUpdateDevice(bare);
  // Nothing of the previous camera's netmask and gateway remains to be sent by "Set IP".
  EXPECT_EQ(Texts(w.EditIP), (QStringList{"10", "20", "30", "40"}));
  EXPECT_EQ(Texts(w.EditNM), (QStringList{"", "", "", ""}));
  EXPECT_EQ(Texts(w.EditGW), (QStringList{"", "", "", ""}));
}

// Only a key that types opens the file dialog; Tab, Alt and Ctrl keys let the focus leave.
TEST_F(DiscoveryTest, OnlyATypedKeyInAnUpdateFileFieldOpensTheDialog) {
  // Each key is sent to both update-file fields and the UI double's FileChoices counter shows
  // whether a file dialog was asked for.
  TFormDiscovery& w = Shown();
  const struct {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool opens;
  } cases[] = {
      {"Tab", Qt::Key_Tab, Qt::NoModifier, false},
      {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, false},
      {"Alt", Qt::Key_Alt, Qt::AltModifier, false},
      {"Alt+F", Qt::Key_F, Qt::AltModifier, false},
      {"Ctrl", Qt::Key_Control, Qt::ControlModifier, false},
      {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, false},
      {"a", Qt::Key_A, Qt::NoModifier, true},
      {"Shift+A", Qt::Key_A, Qt::ShiftModifier, true},
      {"space", Qt::Key_Space, Qt::NoModifier, true},
  };
  // The V2 camera makes the V2 update panel visible; the KIVO camera is added only before the
  // second field, so the KIVO panel shows just for that pass.
  w.Core().AddOrUpdateDevice(Camera(ANPR_KORDEX_V2, "00:11:22:33:44:55", "192.168.1.20"));
  w.PageControl->setCurrentWidget(w.tsUPDATE);
  for (QLineEdit* field : {w.EditUpdateV2, w.EditUpdateKIVO}) {
    if (field == w.EditUpdateKIVO) w.Core().AddOrUpdateDevice(Camera(ANPR_KIVO, "", "192.168.1.21"));
    QApplication::processEvents();
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      const int before = UI.FileChoices;
      QTest::keyClick(field, c.key, c.modifiers);
      // The difference of the counter, not its total, is checked, since the counter keeps growing
      // across keys and fields.
      EXPECT_EQ(UI.FileChoices - before, c.opens ? 1 : 0);
    }
  }
  // And Tab takes the focus to the next control.
  w.EditUpdateKIVO->setFocus();
  QTest::keyClick(w.EditUpdateKIVO, Qt::Key_Tab);
  EXPECT_FALSE(w.EditUpdateKIVO->hasFocus());
}

// A field above 255 turns red and blocks Set IP while Cancel stays available; typing a valid value
// clears the mark and enables Set IP again.
TEST_F(DiscoveryTest, OutOfRangeFieldTurnsRedAndBlocksSetIPUntilMended) {
  TFormDiscovery& w = Shown();
  w.Core().AddOrUpdateDevice(Camera(ANPR_KORDEX_V2, "00:11:22:33:44:01", "192.168.1.2"));
  QLineEdit* field = w.EditIP[2];
  field->setFocus();
  field->selectAll();
  // selectAll before typing replaces the old "1", so the field holds exactly "300".
  QTest::keyClicks(field, "300");
  EXPECT_EQ(field->text(), "300");
  EXPECT_TRUE(w.IsFieldInvalid(field));
  EXPECT_EQ(field->palette().color(QPalette::Base), QColor(Qt::red));
  // The third digit completes the field and moves focus to EditIP[3], so the field is checked
  // without focus.
  EXPECT_TRUE(w.EditIP[3]->hasFocus());  // three digits move on to the next field
  EXPECT_TRUE(w.Core().IsModified());
  EXPECT_FALSE(w.btnSetIP->isEnabled());
  EXPECT_TRUE(w.btnCancelIP->isEnabled());

  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, "30");
  EXPECT_FALSE(w.IsFieldInvalid(field));
  EXPECT_NE(field->palette().color(QPalette::Base), QColor(Qt::red));
  EXPECT_TRUE(w.btnSetIP->isEnabled());

  QTest::keyClicks(w.EditIP[0], "x");  // letters cannot be typed
  EXPECT_EQ(w.EditIP[0]->text(), "192");
}

// Cancel puts the host name, netmask and DHCP box back to the selected row's values, clears the
// invalid mark on the 999 netmask field and leaves nothing modified.
TEST_F(DiscoveryTest, CancelRestoresTheRowsValues) {
  TFormDiscovery& w = Shown();
  w.Core().AddOrUpdateDevice(Camera(ANPR_KORDEX, "00:11:22:33:44:01", "192.168.1.2", "gate"));
  w.EditHostname->setFocus();
  QTest::keyClicks(w.EditHostname, "-x");
  w.EditNM[3]->selectAll();
  QTest::keyClicks(w.EditNM[3], "999");
  QTest::mouseClick(w.chkDHCP, Qt::LeftButton);
  ASSERT_TRUE(w.btnCancelIP->isEnabled());

  // Before this click the host name reads "gate-x", the last netmask field "999" and DHCP is
  // ticked.
  QTest::mouseClick(w.btnCancelIP, Qt::LeftButton);
  EXPECT_EQ(w.EditHostname->text(), "gate");
  EXPECT_EQ(Texts(w.EditNM), (QStringList{"255", "255", "255", "0"}));
  EXPECT_FALSE(w.IsFieldInvalid(w.EditNM[3]));
  EXPECT_FALSE(w.chkDHCP->isChecked());
  EXPECT_FALSE(w.Core().IsModified());
  EXPECT_FALSE(w.btnSetIP->isEnabled());
  EXPECT_FALSE(w.btnCancelIP->isEnabled());
}

// Serial numbers sort as numbers in the view (-3, 9, 25, 100) while the core's rows stay in answer
// order, and a moved MAC column still serves for matching.
TEST_F(DiscoveryTest, SerialNumbersSortAsNumbersAndCellsFollowTheirColumn) {
  TFormDiscovery& w = Open();
  // MACs and IPs are built from the absolute serial, padded to two digits, so -3 gives MAC ...:03
  // and IP 10.0.0.3.
  for (int serial : {100, 9, -3, 25})
    w.Core().AddOrUpdateDevice(Camera(ANPR_KORDEX, QString("00:11:22:33:44:%1").arg(qAbs(serial), 2, 10, QChar('0')),
                               QString("10.0.0.%1").arg(qAbs(serial)), {}, {}, serial));
  QHeaderView* header = w.GridDevices->horizontalHeader();
  // Drags the MAC column to the first visual position; matching by MAC must use the model column,
  // not the on-screen position.
  header->moveSection(header->visualIndex(colMACADDR), 0);  // the user drags a column
  w.GridDevices->sortByColumn(colSN, Qt::AscendingOrder);
  QStringList order, tableOrder;
  for (int row = 0; row < Rows(); ++row) {
    order << w.GridProxy->index(row, colSN).data().toString();
    tableOrder << Cell(row, colSN);
  }
  EXPECT_EQ(order, (QStringList{"-3", "9", "25", "100"}));
  // The view sorts; the core's rows keep their answer order.
  EXPECT_EQ(tableOrder, (QStringList{"100", "9", "-3", "25"}));
  // The selection (the last added camera, 25) stays on its camera.
  EXPECT_EQ(Cell(SelectedRow(), colSN), "25");
  // An update still finds the camera by its MAC column wherever that column is shown.
  w.Core().AddOrUpdateDevice(Camera(ANPR_KORDEX, "00:11:22:33:44:09", "10.0.0.9", "found", {}, 9));
  // The ...:09 record matches table row 1 (serial 9), so no row is added; the view at row 1 shows
  // "found" because serial 9 also sorts second.
  EXPECT_EQ(Rows(), 4);
  EXPECT_EQ(Cell(1, colHOSTNAME), "found");
  EXPECT_EQ(w.GridProxy->index(1, colHOSTNAME).data().toString(), "found");
}

// Widening by 240 pixels (960 to 1200) adds all 240 pixels to the first status panel; the other
// two keep 100 pixels each.
TEST_F(DiscoveryTest, WideningTheWindowWidensOnlyTheFirstStatusPanel) {
  TFormDiscovery& w = Shown();
  const int first = w.StatusPanels[0]->width();
  w.resize(1200, 640);
  QApplication::processEvents();
  EXPECT_EQ(w.StatusPanels[0]->width(), first + 240);
  EXPECT_EQ(w.StatusPanels[1]->width(), 100);
  EXPECT_EQ(w.StatusPanels[2]->width(), 100);
}

// After widening to 1400, the window can be narrowed back to 960.
TEST_F(DiscoveryTest, NarrowingAWidenedWindowWorks) {
  TFormDiscovery& w = Shown();
  w.resize(1400, 640);
  QApplication::processEvents();
  w.resize(960, 640);
  QApplication::processEvents();
  EXPECT_EQ(w.width(), 960);
  // A minimum size hint above 960 would keep the window from returning to its first width.
  EXPECT_LT(w.minimumSizeHint().width(), 960);
}

// The settings panel is the splitter's second pane; it starts at 320 pixels and takes the size it
// is given afterwards.
TEST_F(DiscoveryTest, SplitterMovesAndTheSettingsPanelStartsAt320Pixels) {
  TFormDiscovery& w = Shown();
  auto* splitter = qobject_cast<QSplitter*>(w.centralWidget());
  ASSERT_NE(splitter, nullptr);
  EXPECT_EQ(splitter->sizes().at(1), 320);
  splitter->setSizes({400, 500});
  EXPECT_EQ(splitter->sizes().at(1), 500);
}

// After an invalid value is mended, the field takes its base colour from the application palette,
// here a custom one, rather than from a fixed standard colour.
TEST_F(DiscoveryTest, MendedFieldReturnsToThePaletteItInherits) {
  const QPalette before = QApplication::palette();
  QPalette custom = before;
  custom.setColor(QPalette::Base, QColor(250, 240, 200));
  QApplication::setPalette(custom);  // a user's colour scheme, not the style's standard one
  TFormDiscovery& w = Shown();
  w.Core().AddOrUpdateDevice(Camera(ANPR_KORDEX_V2, "00:11:22:33:44:01", "192.168.1.2"));
  QLineEdit* field = w.EditGW[1];
  // setText alone triggers the check; no typing or focus is needed for the red mark.
  field->setText("999");
  EXPECT_EQ(field->palette().color(QPalette::Base), QColor(Qt::red));
  field->setText("9");
  EXPECT_EQ(field->palette().color(QPalette::Base), w.EditGW[0]->palette().color(QPalette::Base));
  EXPECT_EQ(field->palette().color(QPalette::Base), QColor(250, 240, 200));
  // The application palette is restored so later tests start with the standard colours.
  QApplication::setPalette(before);
}

// A host name with markup shows as literal text both in the cell's tooltip and in the host name
// field.
TEST_F(DiscoveryTest, CameraTextsAreShownAsPlainText) {
  TFormDiscovery& w = Shown();
  const QString host = "<img src=/dev/zero><b>bold</b> and a name far too long for its column";
  w.Core().AddOrUpdateDevice(Camera(ANPR_KORDEX, "00:11:22:33:44:01", "192.168.1.2", host));
  const QRect cell = w.GridDevices->visualRect(ViewIndex(0, colHOSTNAME));
  // A tooltip help event sent to the viewport at the cell's centre makes the view show its
  // tooltip.
  QHelpEvent help(QEvent::ToolTip, cell.center(), w.GridDevices->viewport()->mapToGlobal(cell.center()));
  QApplication::sendEvent(w.GridDevices->viewport(), &help);
  QTextDocument shown;
  // The tooltip text is parsed as HTML; getting the host string back as plain text proves the
  // markup was escaped and not rendered.
  shown.setHtml(QToolTip::text());
  EXPECT_EQ(shown.toPlainText(), host);
  EXPECT_EQ(w.EditHostname->text(), host);
}

TEST_F(DiscoveryTest, BothLinkLabelsOpenTheSelectedCamerasPage) {
  TFormDiscovery& w = Shown();
  w.Core().AddOrUpdateDevice(Camera(ANPR_KIVO, "", "192.168.1.4"));
  emit w.lblWebConfigIP->linkActivated("#");
  w.Core().AddOrUpdateDevice(Camera(ANPR_KORDEX, "00:11:22:33:44:01", "192.168.1.2"));
  emit w.lblWebConfigUpdate->linkActivated("#");
  EXPECT_EQ(UI.WebPages, (QStringList{"http://192.168.1.4", "http://192.168.1.2"}));
}

// With no browser to start (none on an empty PATH), the user is told so in an error box.
TEST_F(DiscoveryTest, WebPageWithoutABrowserIsReported) {
  // Uses a real TQtUserInterface, not the double, because its own browser start-up failure and
  // message box are under test.
  TFormDiscovery& w = Shown();
  TQtUserInterface ui;
  ui.SetParentWindow(&w);
  QTemporaryDir empty;
  const QByteArray path = qgetenv("PATH");
  // An empty temporary folder as PATH, with the browser variables unset, leaves nothing to start
  // as a browser.
  qputenv("PATH", empty.path().toLocal8Bit());
  for (const char* name : {"BROWSER", "DEFAULT_BROWSER"}) qunsetenv(name);
  QString shown;
  // The zero timer fires inside the message box's modal loop, so it can read the text and accept
  // the box; without it OpenWebPage would wait for a click.
  QTimer::singleShot(0, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shown = box->text();
      box->accept();
    }
  });
  ui.OpenWebPage("http://198.18.1.10");
  // PATH is restored before the assertion, so a failing check does not leave later tests without
  // PATH.
  qputenv("PATH", path);
  EXPECT_EQ(shown, "No web browser could be started.\nOpen http://198.18.1.10 in a browser yourself.");
}

// QtFilter turns "description | pattern" pairs separated by "|" into Qt's ";;"-separated form, and
// "*.*" becomes "*" so names without a dot also match.
TEST_F(DiscoveryTest, AnyFileFilterAlsoMatchesNamesWithoutExtension) {
  EXPECT_EQ(TQtUserInterface::QtFilter("GPG file (*.gpg) | *.gpg|Any file (*.*)|*.*"),
            "GPG file (*.gpg);;Any file (*)");
}

// Closing the window while a command waits for a worker must not free what the worker uses:
// the window closes, and saves the settings, once the command has ended.
TEST_F(DiscoveryTest, CloseDuringAnUpdateWaitsForItsEnd) {
  // Closing the window during an update is deferred until the update command returns; only then
  // does the window hide and save its settings.
  TFormDiscovery& w = Shown();
  w.Core().AddOrUpdateDevice(Camera(ANPR_KORDEX_V2, "00:11:22:33:44:01", "192.168.1.2"));
  w.Core().SetFollowSearch([](const TNetWorkInfo& camera, const QString&, const TDeviceCallback& sink) { sink(camera); });
  bool workerDone = false;
  w.Core().SetKordexV2Update([&](const QString&, const QString&) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
      std::this_thread::sleep_for(std::chrono::seconds(2));
      done = true;
    });
    while (!done) UI.WaitForEvents(50);
    worker.join();
    workerDone = true;
    return true;
  });
  QTimer::singleShot(200, &w, &QWidget::close);
  w.btnUpdateV2Click();
  EXPECT_TRUE(workerDone);
  // An empty settings file shows that the close did not yet save while the command ran.
  EXPECT_TRUE(ReadSettings().isEmpty());  // not closed, not saved, while it ran
  // A short wait lets the deferred close run after btnUpdateV2Click returns.
  QTest::qWait(50);
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(ReadSettings().contains("anpr_type=0"));
  EXPECT_EQ(UI.Informations, (QStringList{"Update finished. Device is rebooting ...",
                                          "The camera 00:11:22:33:44:01 is back at 192.168.1.2."}));
}

// A row the user picks while a command runs is the camera the panel shows at once: an edit of
// the panel then starts from that camera's values, never from the camera picked before.
TEST_F(DiscoveryTest, ARowPickedWhileACommandRunsFillsThePanelAtOnce) {
  // A row picked while an update runs is loaded into the panel at once, so a later edit starts
  // from that camera's values.
  TFormDiscovery& w = Shown();
  w.Core().AddOrUpdateDevice(Camera(ANPR_KORDEX_V2, "00:11:22:33:44:01", "192.168.1.2", "cam-a"));
  w.Core().AddOrUpdateDevice(Camera(ANPR_KORDEX, "00:11:22:33:44:02", "192.168.7.3", "cam-b"));
  w.GridDevices->selectionModel()->setCurrentIndex(ViewIndex(0, colSN),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  ASSERT_EQ(w.EditHostname->text(), "cam-a");
  w.Core().SetFollowSearch([](const TNetWorkInfo& camera, const QString&, const TDeviceCallback& sink) { sink(camera); });
  QString hostName, address;
  w.Core().SetKordexV2Update([&](const QString&, const QString&) {
    w.GridDevices->selectionModel()->setCurrentIndex(ViewIndex(1, colSN),
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    UI.WaitForEvents(50);
    hostName = w.EditHostname->text();
    address = Texts(w.EditIP).join('.');
    return true;
  });
  w.btnUpdateV2Click();
  EXPECT_EQ(hostName, "cam-b");
  EXPECT_EQ(address, "192.168.7.3");
}

// The About box is modal to the user but runs no loop of its own: a command that waits on
// events (a follow, an update) goes on while it is open.
TEST_F(DiscoveryTest, ACommandGoesOnWhileTheAboutBoxIsOpen) {
  // mnuAboutClick is started from inside a running update; the update must finish its event loop
  // with the About box still open.
  TFormDiscovery& w = Shown();
  TFormAbout about(UI, &w);
  w.SetAboutForm(&about);
  w.Core().AddOrUpdateDevice(Camera(ANPR_KORDEX_V2, "00:11:22:33:44:01", "192.168.1.2"));
  w.Core().SetFollowSearch([](const TNetWorkInfo& camera, const QString&, const TDeviceCallback& sink) { sink(camera); });
  bool openWhenDone = false;
  w.Core().SetKordexV2Update([&](const QString&, const QString&) {
    // The zero timer opens the box from within the update's own event pumping.
    QTimer::singleShot(0, &w, &TFormDiscovery::mnuAboutClick);
    // About 200 ms of event pumping; if opening the box blocked in a loop of its own, these waits
    // would not return before the box closed.
    for (int i = 0; i < 10; ++i) UI.WaitForEvents(20);
    openWhenDone = about.isVisible();
    return true;
  });
  // Ends the box in any case, so that a box that held the command cannot hold the test.
  QTimer::singleShot(5000, &about, &QDialog::reject);
  w.btnUpdateV2Click();
  EXPECT_TRUE(openWhenDone) << "the update waited for the About box to close";
  about.reject();
}

// Several rows of one family are updated in one batch: the status column shows each row's
// state, the window stays usable (no busy window), and the failed row is retried by one action.
TEST_F(DiscoveryTest, ABatchUpdateShowsEachRowsStateAndRetriesTheFailedRow) {
  // Three KORDEX V2 rows are updated in one batch; the second is refused once, so its status shows
  // the failure and the retry action runs only that row.
  TFormDiscovery& w = Shown();
  for (const char* last : {"1", "2", "3"})
    w.Core().AddOrUpdateDevice(Camera(ANPR_KORDEX_V2, QStringLiteral("00:11:22:33:44:0") + last,
                                      QStringLiteral("192.168.1.") + last));
  w.Core().AddOrUpdateDevice(Camera(ANPR_KIVO, "00:11:22:33:44:09", "192.168.1.9"));
  const QString file = Folder.filePath("os.gpg");
  QFile(file).open(QIODevice::WriteOnly);
  w.Core().SetUpdateFile(ANPR_KORDEX_V2, file);
  w.Core().SetFollowSearch([](const TNetWorkInfo& camera, const QString&, const TDeviceCallback& sink) { sink(camera); });
  std::atomic<bool> refuse{true};
  // Each call takes 300 ms; the camera ...:02 fails while refuse is set.
  w.Core().SetKordexV2Update([&](const QString& mac, const QString&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return !(refuse && mac == "00:11:22:33:44:02");
  });

  // A row of another family in the selection: no batch.
  const auto select = [&](std::initializer_list<int> rows) {
    // The selection is cleared first so each call builds exactly the given set of rows.
    w.GridDevices->clearSelection();
    for (int row : rows)
      w.GridDevices->selectionModel()->select(ViewIndex(row, colSN),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
  };
  // Row 3 is the KIVO camera; a selection that mixes families disables the batch action.
  select({2, 3});
  EXPECT_FALSE(w.mnuUpdateSelected->isEnabled());
  // Three rows of one family enable the batch; with several rows selected the panel shows none.
  select({0, 1, 2});
  EXPECT_EQ(SelectedRow(), -1) << "the panel shows no camera of several";
  ASSERT_TRUE(w.mnuUpdateSelected->isEnabled());
  EXPECT_FALSE(w.mnuRetryUpdates->isEnabled());
  EXPECT_TRUE(w.GridDevices->isColumnHidden(colUPDATESTATUS)) << "no batch has run yet";

  // While the batch runs the window keeps painting its rows and offers no second command.
  QStringList seenWhileRunning;
  bool secondOffered = true;
  // At 150 ms, within the first 300 ms update call, the three rows already read "uploading" and
  // the batch action is disabled.
  QTimer::singleShot(150, &w, [&] {
    for (int row = 0; row < 3; ++row) seenWhileRunning << Cell(row, colUPDATESTATUS);
    secondOffered = w.mnuUpdateSelected->isEnabled();
  });
  w.mnuUpdateSelected->trigger();
  EXPECT_EQ(seenWhileRunning, (QStringList{"uploading", "uploading", "uploading"}));
  EXPECT_FALSE(secondOffered);
  EXPECT_TRUE(UI.BusyPrompts.isEmpty()) << UI.BusyPrompts.join('\n').toStdString();
  EXPECT_EQ(UI.Questions, QStringList{"Update will take a few minutes. Update now?"});
  EXPECT_EQ(Cell(0, colUPDATESTATUS), "back online at 192.168.1.1");
  EXPECT_EQ(Cell(1, colUPDATESTATUS), "failed: Error: failed to update OS");
  EXPECT_EQ(Cell(2, colUPDATESTATUS), "back online at 192.168.1.3");
  EXPECT_EQ(Cell(3, colUPDATESTATUS), "");
  // One error message sums up the batch: the count of cameras updated and each failed MAC with its
  // reason.
  EXPECT_EQ(UI.Errors, QStringList{"Batch update: 2 of 3 cameras updated.\nFailed: 00:11:22:33:44:02: Error: failed to update OS"});
  // The column, hidden until the first batch, is shown and in view.
  ASSERT_FALSE(w.GridDevices->isColumnHidden(colUPDATESTATUS));
  // The status column must lie entirely within the viewport, from its left edge to its right edge.
  const int left = w.GridDevices->columnViewportPosition(colUPDATESTATUS);
  EXPECT_TRUE(left >= 0 && left + w.GridDevices->columnWidth(colUPDATESTATUS) <= w.GridDevices->viewport()->width())
      << left << " of " << w.GridDevices->viewport()->width();
  // The update status column is left out of the CSV export.
  EXPECT_FALSE(TableCSV(DeviceTableRows(w.Core().DeviceTable())).contains("Update status")) << "not exported";

  ASSERT_TRUE(w.mnuRetryUpdates->isEnabled());
  // With refuse cleared, the retry succeeds for the one failed row.
  refuse = false;
  // The retry runs only the failed row, so its summary counts 1 of 1, and the retry action is
  // disabled afterwards.
  w.mnuRetryUpdates->trigger();
  EXPECT_EQ(Cell(1, colUPDATESTATUS), "back online at 192.168.1.2");
  EXPECT_EQ(Cell(0, colUPDATESTATUS), "back online at 192.168.1.1") << "only the failed row ran again";
  EXPECT_EQ(UI.Informations.last(), "Batch update: 1 of 1 cameras updated.");
  EXPECT_FALSE(w.mnuRetryUpdates->isEnabled());
}

// "Reboot" is on the device menu and on a row's context menu, which acts on the row pointed
// at, and is enabled only for a camera of a family that reboots.
TEST_F(DiscoveryTest, RebootIsOnTheDeviceMenuAndARowsContextMenuForTheFamiliesThatReboot) {
  // Reboot is enabled only for a family that reboots: the KIVO row selected last leaves it off,
  // while the KORDEX V2 row turns it on.
  TFormDiscovery& w = Shown();
  TNetWorkInfo v2 = Camera(ANPR_KORDEX_V2, "00:11:22:33:44:02", "192.168.1.2");
  v2.Firmware = "2.6.0-r17";
  w.Core().AddOrUpdateDevice(v2);
  w.Core().AddOrUpdateDevice(Camera(ANPR_KIVO, "00:11:22:33:44:03", "192.168.1.3"));
  // Adding the KIVO camera selected it as table row 1, so reboot starts disabled.
  ASSERT_EQ(SelectedRow(), 1);
  EXPECT_FALSE(w.mnuReboot->isEnabled());
  EXPECT_EQ(Cell(0, colFIRMWARE), "2.6.0-r17");
  EXPECT_FALSE(w.GridDevices->isColumnHidden(colFIRMWARE));

  const QRect row0 = w.GridDevices->visualRect(w.Core().DeviceTable().index(0, colIPADDR));
  // Emitting the signal directly opens the row menu for the point given, which also selects row 0.
  emit w.GridDevices->customContextMenuRequested(row0.center());
  EXPECT_EQ(SelectedRow(), 0);
  EXPECT_TRUE(w.mnuGridRow->isVisible());
  QStringList entries;
  for (QAction* action : w.mnuGridRow->actions()) entries << action->text();
  // The row menu shares its actions with the main menus, so the texts include their ampersand
  // markers.
  EXPECT_EQ(entries, (QStringList{"&Open in browser", "&Reboot", "&Update selected cameras", "Re&try failed updates"}));
  EXPECT_TRUE(w.mnuReboot->isEnabled());
  w.mnuGridRow->hide();

  // Declining the confirmation means the reboot does not run; only the question is recorded.
  UI.ConfirmAnswer = false;
  w.mnuReboot->trigger();
  EXPECT_EQ(UI.Questions, QStringList{"Reboot now?"});
}

// ---- A table for a large site ------------------------------------------------------------

QString StatusText(TFormDiscovery& w) { return w.StatusPanels[0]->text(); }

// The filter matches text in any column, hidden ones included, ignoring letter case, and the first
// status panel shows the count of listed cameras and of matches.
TEST_F(DiscoveryTest, FilterMatchesAnyColumnInAnyLetterCaseAndTheStatusBarCounts) {
  TFormDiscovery& w = Open();
  w.Core().AddOrUpdateDevice(Camera(ANPR_KORDEX, "00:11:22:33:44:01", "198.18.1.10", "Gate-North", "lane 1"));
  TNetWorkInfo hidden = Camera(ANPR_KORDEX_V2, "00:11:22:33:44:02", "198.18.1.11", "yard");
  hidden.NetMask = "255.255.0.0";  // a column the view hides
  w.Core().AddOrUpdateDevice(hidden);
  // "gate" matches the description "Exit GATE south" as well as the host name "Gate-North"; "kivo"
  // matches the type column.
  w.Core().AddOrUpdateDevice(Camera(ANPR_KIVO, "", "198.18.1.12", {}, "Exit GATE south"));
  EXPECT_EQ(StatusText(w), "3 cameras listed");
  const struct {
    QString filter;
    QStringList ips;  // the rows shown, in the view's order
    QString status;
  } cases[] = {
      {"gate", {"198.18.1.10", "198.18.1.12"}, "3 cameras listed, 2 match"},
      {"255.255.0.0", {"198.18.1.11"}, "3 cameras listed, 1 match"},
      {"44:02", {"198.18.1.11"}, "3 cameras listed, 1 match"},
      {"kivo", {"198.18.1.12"}, "3 cameras listed, 1 match"},
      {"nowhere", {}, "3 cameras listed, 0 match"},
      {"", {"198.18.1.10", "198.18.1.11", "198.18.1.12"}, "3 cameras listed"},
  };
  // An empty filter shows every row and drops the match count from the status text.
  for (const auto& c : cases) {
    w.EditFilter->setText(c.filter);
    QStringList shown;
    for (int row = 0; row < w.GridProxy->rowCount(); ++row) shown << w.GridProxy->index(row, colIPADDR).data().toString();
    EXPECT_EQ(shown, c.ips) << c.filter.toStdString();
    EXPECT_EQ(StatusText(w), c.status) << c.filter.toStdString();
  }
  // Cameras arriving under a filter count too; the core still holds every row.
  w.EditFilter->setText("gate");
  // The new camera matches "gate" and is shown under the filter, so the counts go to 4 listed, 3
  // match, and the table holds all four rows.
  w.Core().AddOrUpdateDevice(Camera(ANPR_KORDEX, "00:11:22:33:44:04", "198.18.1.13", "gatehouse"));
  EXPECT_EQ(StatusText(w), "4 cameras listed, 3 match");
  EXPECT_EQ(Rows(), 4);
  // A click on a filtered view row selects that camera's table row.
  w.GridDevices->selectRow(1);
  // With "gate" active, view row 1 is the KIVO camera, which is table row 2.
  EXPECT_EQ(w.Core().SelectedRow(), 2);
  EXPECT_EQ(w.Core().Device().IPAddress, "198.18.1.12");
}

TEST_F(DiscoveryTest, HeaderClickSortsAddressesAsNumbersAndOnlyThenShowsTheArrow) {
  TFormDiscovery& w = Shown();
  const QStringList ips{"198.18.1.100", "198.18.1.9", "10.0.0.1", "198.18.1.20"};
  for (int i = 0; i < ips.size(); ++i)
    w.Core().AddOrUpdateDevice(Camera(ANPR_KORDEX, QString("00:11:22:33:44:%1").arg(i, 2, 10, QChar('0')), ips[i]));
  QHeaderView* header = w.GridDevices->horizontalHeader();
  // Reads the IP column in the view's row order, which shows sorting and filtering.
  auto viewOrder = [&] {
    QStringList order;
    for (int row = 0; row < w.GridProxy->rowCount(); ++row) order << w.GridProxy->index(row, colIPADDR).data().toString();
    return order;
  };
  // Clicks the middle of a column's header section, as a user would.
  auto clickHeader = [&](int column) {
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
  };
  EXPECT_EQ(viewOrder(), ips);
  EXPECT_EQ(header->sortIndicatorSection(), -1);

  // Before any click there is no sort arrow and the rows stand in answer order.
  clickHeader(colIPADDR);
  EXPECT_EQ(viewOrder(), (QStringList{"10.0.0.1", "198.18.1.9", "198.18.1.20", "198.18.1.100"}));
  EXPECT_EQ(header->sortIndicatorSection(), colIPADDR);
  clickHeader(colIPADDR);
  EXPECT_EQ(viewOrder(), (QStringList{"198.18.1.100", "198.18.1.20", "198.18.1.9", "10.0.0.1"}));
  // A camera arriving while sorted takes its place in the order.
  w.Core().AddOrUpdateDevice(Camera(ANPR_KORDEX, "00:11:22:33:44:77", "198.18.1.50"));
  // The new .50 camera falls between .100 and .20 in the descending order.
  EXPECT_EQ(viewOrder(), (QStringList{"198.18.1.100", "198.18.1.50", "198.18.1.20", "198.18.1.9", "10.0.0.1"}));
  // The third click returns to answer order, without an arrow.
  clickHeader(colIPADDR);
  // After the third click the view returns to answer order, with the .50 camera last because it
  // arrived last.
  EXPECT_EQ(header->sortIndicatorSection(), -1);
  EXPECT_EQ(viewOrder(), (QStringList{"198.18.1.100", "198.18.1.9", "10.0.0.1", "198.18.1.20", "198.18.1.50"}));
  // The core's rows never moved.
  for (int row = 0; row < ips.size(); ++row) EXPECT_EQ(Cell(row, colIPADDR), ips[row]);
}

// Rows sharing one IP share a colour and a hint that names the other MAC; a camera outside the
// interface's subnet gets another colour and its own hint; an unmarked row has no brush and no
// mark text.
TEST_F(DiscoveryTest, MarkedRowsAreColouredAndTheirHintSaysWhy) {
  TFormDiscovery& w = Shown();
  TNetworkInterface nic;
  nic.IPAddress = "198.18.0.1";
  nic.NetMask = "255.255.255.0";
  w.Core().DeviceTable().SetInterfaces({nic});
  auto found = [](const QString& mac, const QString& ip) {
    TNetWorkInfo info = Camera(ANPR_KORDEX, mac, ip);
    info.Network = "198.18.0.1";
    return info;
  };
  w.Core().AddOrUpdateDevice(found("00:11:22:33:44:01", "198.18.0.10"));
  w.Core().AddOrUpdateDevice(found("00:11:22:33:44:02", "198.18.0.10"));
  w.Core().AddOrUpdateDevice(found("00:11:22:33:44:03", "198.18.7.5"));
  w.Core().AddOrUpdateDevice(found("00:11:22:33:44:04", "198.18.0.11"));
  w.GridDevices->sortByColumn(colMACADDR, Qt::DescendingOrder);  // marks follow their camera
  auto background = [&](int row) { return ViewIndex(row, colHOSTNAME).data(Qt::BackgroundRole).value<QBrush>(); };
  auto hint = [&](int row) {
    const QRect cell = w.GridDevices->visualRect(ViewIndex(row, colHOSTNAME));
    QHelpEvent help(QEvent::ToolTip, cell.center(), w.GridDevices->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(w.GridDevices->viewport(), &help);
    QTextDocument shown;
    shown.setHtml(QToolTip::text());
    return QToolTip::isVisible() ? shown.toPlainText() : QString();
  };
  // Background and hint are read through view indexes, so the marks must travel with their rows
  // when the view is sorted.
  EXPECT_NE(background(0).style(), Qt::NoBrush);
  EXPECT_EQ(background(0), background(1));
  EXPECT_EQ(hint(0), "IP address 198.18.0.10 is also used by 00:11:22:33:44:02");
  EXPECT_EQ(hint(1), "IP address 198.18.0.10 is also used by 00:11:22:33:44:01");
  EXPECT_NE(background(2).style(), Qt::NoBrush);
  EXPECT_NE(background(2), background(0));
  EXPECT_TRUE(hint(2).contains("cannot be reached until its settings change")) << hint(2).toStdString();
  EXPECT_EQ(background(3).style(), Qt::NoBrush);
  EXPECT_EQ(ViewIndex(3, colHOSTNAME).data(TDeviceTableModel::MarkTextRole).toString(), "");

  // The second camera's address changes: neither row is marked any more.
  w.Core().DeviceTable().SetCell(1, colIPADDR, "198.18.0.12");
  EXPECT_EQ(background(0).style(), Qt::NoBrush);
  EXPECT_EQ(background(1).style(), Qt::NoBrush);
}

// Columns for IP addresses, netmasks, gateways and MACs start wide enough for their widest texts,
// so resizing to contents never widens them.
TEST_F(DiscoveryTest, AddressAndMACColumnsShowTheirWidestTextsWhole) {
  TFormDiscovery& w = Shown();
  // All columns are shown so that hidden ones (netmask and gateway) get a width to compare.
  for (int c = 0; c < DeviceColumnCount; ++c) w.GridDevices->setColumnHidden(c, false);
  int n = 0;
  for (const char* mac : {"88:88:88:88:88:88", "DD:DD:DD:DD:DD:DD", "00:00:00:00:00:00"}) {
    TNetWorkInfo info = Camera(ANPR_KORDEX, mac, "255.255.255.255");
    info.NetMask = "255.255.255.255";
    info.Gateway = QString("188.188.188.18%1").arg(n++);
    w.Core().AddOrUpdateDevice(info);
  }
  for (int c : {int(colIPADDR), int(colNETMASK), int(colGATEWAY), int(colMACADDR)}) {
    // The starting width is taken before resizing to contents.
    const int given = w.GridDevices->columnWidth(c);
    w.GridDevices->resizeColumnToContents(c);  // the width the widest cell asks for
    EXPECT_LE(w.GridDevices->columnWidth(c), given)
        << w.Core().DeviceTable().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString();
  }
}

// A command that adds many cameras (a search does so; here the add-device command stands in, so
// that the cameras arrive while it runs) must not drag the view through them.
TEST_F(DiscoveryTest, ArrivingCamerasKeepTheUsersPlaceAndTheLastIsSelectedAtTheEnd) {
  // Runs twice: once where the user picks a row while cameras arrive, once where the user does
  // nothing.
  for (const bool userPicks : {true, false}) {
    SCOPED_TRACE(userPicks ? "the user picks a row" : "the user does nothing");
    TFormDiscovery& w = Shown();
    // A 400-pixel-high window keeps the 121 rows from all fitting, so the scroll position is
    // meaningful.
    w.resize(960, 400);
    auto arrive = [&](int from, int count) {
      for (int i = from; i < from + count; ++i)
        w.Core().AddOrUpdateDevice(Camera(ANPR_KORDEX, QString("00:11:22:33:%1:%2").arg(i / 100, 2, 10, QChar('0')).arg(i % 100, 2, 10, QChar('0')),
                                          QString("198.18.1.%1").arg(i)));
    };
    int followed = 0;
    // Counts selection changes, to show that arriving cameras do not move the selection.
    QObject::connect(w.GridDevices->selectionModel(), &QItemSelectionModel::selectionChanged, [&] { ++followed; });
    UI.NewDevice = Camera(ANPR_KIVO, "", "198.18.2.1");
    UI.NewDeviceConfirmed = true;
    // WhileAsked runs while the add-device prompt is up, so 120 cameras arrive during the command.
    UI.WhileAsked = [&] {
      arrive(1, 60);
      EXPECT_EQ(followed, 0);  // no camera was selected in the view on its arrival
      EXPECT_EQ(w.EditIP[3]->text(), "0");  // nor shown in the panel
      EXPECT_EQ(w.GridDevices->verticalScrollBar()->value(), 0);
      // The pick happens between the two batches of arrivals, so the second batch must not drag
      // the view away from it.
      if (userPicks) w.GridDevices->selectRow(2);
      arrive(61, 60);
    };
    // The added KIVO device is the 121st record, table row 120, and it is selected and shown in
    // the panel when the command ends.
    w.btnAddDeviceClick();
    UI.WhileAsked = nullptr;
    EXPECT_EQ(w.Core().SelectedRow(), 120);
    EXPECT_EQ(SelectedRow(), 120);
    EXPECT_EQ(Texts(w.EditIP), (QStringList{"198", "18", "2", "1"}));
    QScrollBar* bar = w.GridDevices->verticalScrollBar();
    // With a user's pick the view stays at the top; otherwise it scrolls to the bottom, where the
    // selected last row is.
    if (userPicks)
      EXPECT_EQ(bar->value(), 0);  // the user's row is still in sight
    else
      EXPECT_EQ(bar->value(), bar->maximum());  // the selected last answer is shown
    Close();
  }
}

}  // namespace
