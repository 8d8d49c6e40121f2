// The program core without any widget: what the window, the command-line tool and the tests
// all drive.
#include "RecordingUserInterface.h"
#include "core/UCameraBackEnd.h"
#include "core/UDiscoveryCore.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <utility>
#include <thread>

namespace {

// Fixture shared by the core tests: every test gets its own temporary folder holding the settings
// file, one recording user interface that collects what the core shows or asks, and a core built
// by Start().
class CoreTest : public ::testing::Test {
 protected:
  // TestCoreApplication() runs here, so it has run before any test body builds a core, attaches a
  // QSignalSpy or posts an event.
  CoreTest() { TestCoreApplication(); }
  // The settings file sits inside the temporary folder, so each test starts without one unless it
  // writes it, and no test reads or changes settings outside that folder.
  QString SettingsPath() const { return Folder.filePath("vistello.ini"); }
  // ASSERT_TRUE in this void helper ends only the helper on failure. The fatal failure is still
  // recorded, so the calling test is reported as failed.
  void WriteSettings(const QByteArray& text) const {
    QFile file(SettingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  // A missing or unreadable file gives an empty array, so a later contains() check fails cleanly
  // instead of the test stopping here.
  QByteArray ReadSettings() const {
    QFile file(SettingsPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // Start replaces any earlier core, which lets one test build a fresh core per case. The folder
  // and the UI recordings stay the same across those cases. FormCreate loads the settings before
  // the follow search is replaced, and the replacement hands the searched camera straight to the
  // sink, so the first follow round finds it.
  TDiscoveryCore& Start() {
    Core = std::make_unique<TDiscoveryCore>(UI, SettingsPath(), Folder.path());
    Core->FormCreate();
    // The camera answers again at once after an update or a reboot.
    Core->SetFollowSearch([](const TNetWorkInfo& camera, const QString&, const TDeviceCallback& sink) { sink(camera); });
    return *Core;
  }

  // QTemporaryDir removes the folder and everything in it when the fixture is destroyed.
  QTemporaryDir Folder;
  TRecordingUserInterface UI;
  // Held by pointer so Start can drop one core and build another inside a single test.
  std::unique_ptr<TDiscoveryCore> Core;
};

// The settings choose the camera family, the network interface and the login at FormCreate, and
// FormClose writes them back.
TEST_F(CoreTest, SettingsChooseFamilyInterfaceAndLoginAndAreSavedBack) {
  // anpr_type=2 is expected to select ANPR_KORDEX_V2. network_if names an address no interface of
  // the test machine has.
  WriteSettings("[options]\nanpr_type=2\nnetwork_if=203.0.113.77\n[update_kivo]\nusername=admin\npassword=pw\n");
  // Built here instead of through Start() so that the spies are connected before FormCreate emits
  // its signals.
  auto core = std::make_unique<TDiscoveryCore>(UI, SettingsPath(), Folder.path());
  QSignalSpy family(core.get(), &TDiscoveryCore::FamilySelected);
  QSignalSpy nic(core.get(), &TDiscoveryCore::InterfaceSelected);
  QSignalSpy login(core.get(), &TDiscoveryCore::LoginLoaded);
  core->FormCreate();
  EXPECT_EQ(core->Family(), ANPR_KORDEX_V2);
  ASSERT_EQ(family.count(), 1);
  // The signal carries the family as its number, the same 2 that was read from the file.
  EXPECT_EQ(family.at(0).at(0).toInt(), 2);
  // The stored address is not on this machine: the first row is chosen and saved instead.
  ASSERT_EQ(nic.count(), 1);
  EXPECT_EQ(nic.at(0).at(0).toInt(), 0);
  EXPECT_EQ(core->NetworkIF(), core->Interfaces().first().IPAddress);
  EXPECT_EQ(core->Interfaces().last().IPAddress, "99.99.99.99");
  // The login signal comes once, with both the user and the password already loaded from the
  // update_kivo section.
  EXPECT_EQ(login.count(), 1);
  EXPECT_EQ(core->User(), "admin");
  EXPECT_EQ(core->Password(), "pw");

  core->SelectFamily(7);  // no row, kept as it is
  core->SetPassword("secret");
  // FormClose saves the raw family number 7 even though no row matches it. It also saves the
  // interface that was actually chosen, not the stale address from the file, and the password
  // changed after loading.
  core->FormClose();
  const QByteArray saved = ReadSettings();
  EXPECT_TRUE(saved.contains("anpr_type=7\n")) << saved.toStdString();
  // Compared against the address chosen at load time, which depends on the machine running the
  // test.
  EXPECT_TRUE(saved.contains("network_if=" + core->NetworkIF().toUtf8() + "\n")) << saved.toStdString();
  EXPECT_TRUE(saved.contains("password=secret\n")) << saved.toStdString();
}

// A stored camera becomes the selection and fills the panel, with edits tracked against it.
TEST_F(CoreTest, StoredCameraIsSelectedAndFillsTheSettingsPanel) {
  TDiscoveryCore& core = Start();
  QSignalSpy selected(&core, &TDiscoveryCore::DeviceSelected);
  QSignalSpy filled(&core, &TDiscoveryCore::SettingsPanelFilled);
  core.AddOrUpdateDevice(Camera(ANPR_KORDEX, "00-11-22-33-44-55", "10.1.2.3", "gate"));
  core.AddOrUpdateDevice(Camera(ANPR_KIVO, "", "10.1.2.4"));
  // Same MAC digits as the first camera, written with colons, at the same address: merged into row
  // 0. The merged row keeps the colon form and takes the newer hostname.
  core.AddOrUpdateDevice(Camera(ANPR_KORDEX, "00:11:22:33:44:55", "10.1.2.3", "gate-2"));
  ASSERT_EQ(core.DeviceTable().rowCount(), 2);
  // Every AddOrUpdateDevice selects its row and fills the panel, so three calls give three signals
  // of each kind, and the third points at the merged row 0.
  ASSERT_EQ(selected.count(), 3);
  EXPECT_EQ(selected.at(2).at(0).toInt(), 0);  // merged into the first row, which is selected
  EXPECT_EQ(filled.count(), 3);
  EXPECT_EQ(core.SelectedRow(), 0);
  EXPECT_EQ(core.Device().HostName, "gate-2");
  // The panel splits the dotted address into four text parts. The gateway is the one the Camera
  // helper gives every camera.
  EXPECT_EQ(core.Panel().IP, (std::array<QString, 4>{"10", "1", "2", "3"}));
  EXPECT_EQ(core.Panel().GW, (std::array<QString, 4>{"192", "168", "1", "1"}));
  EXPECT_EQ(core.Panel().MACAddress, "00:11:22:33:44:55");
  // A freshly filled panel is unmodified, so Set IP stays off until an edit.
  EXPECT_FALSE(core.IsModified());
  EXPECT_TRUE(core.ControlStates().PanelIPADDRVisible);
  EXPECT_FALSE(core.ControlStates().SetIPEnabled);

  // An edit marks the panel modified; an out-of-range part keeps "Set IP" off.
  TSettingsPanel edited = core.Panel();
  // 300 is beyond 255: the panel counts as modified, but the address is not valid, so Set IP stays
  // off.
  edited.IP[3] = "300";
  core.EditPanel(edited);
  EXPECT_TRUE(core.IsModified());
  EXPECT_FALSE(core.ControlStates().SetIPEnabled);
  edited.IP[3] = "30";
  core.EditPanel(edited);
  EXPECT_TRUE(core.ControlStates().SetIPEnabled);
  // Cancel reloads the panel from the selected camera, so part 3 is back to "3" and the modified
  // flag clears.
  core.CancelPanelEdit();
  EXPECT_EQ(core.Panel().IP[3], "3");
  EXPECT_FALSE(core.IsModified());

  // -1 clears the selection.
  core.SelectDevice(-1);
  EXPECT_FALSE(core.IsOneSelected());
  core.SelectDevice(1);
  EXPECT_TRUE(core.OpenWebPage(core.Device()).IsDone());
  EXPECT_EQ(UI.WebPages, QStringList{"http://10.1.2.4"});
}

TEST_F(CoreTest, ARowKeepsTheNetworkItWasFirstFoundOnAndAHandMadeOneGetsTheChosenOne) {
  TDiscoveryCore& core = Start();
  // Makes a copy of the camera that looks as if it answered on the given network.
  const auto seenOn = [](TNetWorkInfo info, const char* network) {
    info.Network = network;
    return info;
  };
  const TNetWorkInfo camera = Camera(ANPR_KORDEX, "00:11:22:33:44:55", "10.1.2.3");
  core.AddOrUpdateDevice(seenOn(camera, "10.1.0.1"));
  // The second sighting updates the row but keeps the network recorded first, 10.1.0.1.
  core.AddOrUpdateDevice(seenOn(camera, "10.2.0.1"));  // the same camera behind a second adapter
  // A camera added without a network takes the interface chosen at that moment, here the fixture's
  // only one, 99.99.99.99.
  core.AddOrUpdateDevice(Camera(ANPR_KIVO, "", "10.1.2.4"));  // by hand
  core.SelectNIC(AllNetworks);
  // With AllNetworks chosen, no single interface applies, so this row's network stays empty.
  core.AddOrUpdateDevice(Camera(ANPR_KIVO, "", "10.1.2.5"));
  const TDeviceTableModel& table = core.DeviceTable();
  ASSERT_EQ(table.rowCount(), 3);
  EXPECT_EQ(table.Cell(0, colNETWORK), "10.1.0.1");
  // The same MAC from the same address, seen on two networks, is not a MAC conflict.
  EXPECT_TRUE(table.Conflict(0).isEmpty());
  EXPECT_EQ(table.Cell(1, colNETWORK), "99.99.99.99");  // the only interface of this test
  EXPECT_EQ(table.Cell(2, colNETWORK), "");  // no one interface is chosen: the system's route
}

TEST_F(CoreTest, FamilyOrderKeepsAnswerOrderWithinEachFamilyAndTheSelectionOnItsCamera) {
  TDiscoveryCore& core = Start();
  const struct {
    TANPRType family;
    const char* mac;
  } arrivals[] = {{ANPR_KIVO, "00:00:00:00:00:01"},      {ANPR_KORDEX_V2, "00:00:00:00:00:02"},
                  {ANPR_KORDEX, "00:00:00:00:00:03"},    {ANPR_KIVO, "00:00:00:00:00:04"},
                  {ANPR_KORDEX, "00:00:00:00:00:05"},    {ANPR_KORDEX_V2, "00:00:00:00:00:06"}};
  int ip = 10;
  for (const auto& a : arrivals) core.AddOrUpdateDevice(Camera(a.family, a.mac, QStringLiteral("10.1.2.%1").arg(ip++)));
  // The expected result sorts KORDEX first, then KORDEX V2, then KIVO. Within a family, answer
  // order holds: 03 before 05, 02 before 06, 01 before 04.
  core.DeviceTable().OrderByFamily(SearchOrder());
  QStringList macs;
  for (int row = 0; row < core.DeviceTable().rowCount(); ++row) macs << core.DeviceTable().Cell(row, colMACADDR).right(2);
  EXPECT_EQ(macs, (QStringList{"03", "05", "02", "06", "01", "04"}));
  ASSERT_TRUE(core.IsOneSelected());
  // The last camera added, MAC 06, was selected. After the reorder the selection still points at
  // that camera, now in row 3, not at whatever moved into its old row.
  EXPECT_EQ(core.DeviceTable().Cell(core.SelectedRow(), colMACADDR), "00:00:00:00:00:06");  // the last answer
}

// Two addresses answering as one MAC address: neither takes the other's row, the row names
// both, and no command goes to that MAC address.
TEST_F(CoreTest, AMACAddressClaimedFromTwoAddressesIsAConflictAndNoCommandReachesIt) {
  TDiscoveryCore& core = Start();
  int updates = 0;
  // Counts the calls and always returns true. The count staying 0 below proves the refused update
  // never reached this callback.
  core.SetKordexV2Update([&](const QString&, const QString&) { return ++updates > 0; });
  core.AddOrUpdateDevice(Camera(ANPR_KORDEX_V2, "00:50:C2:52:01:0A", "198.18.1.10", "good", "anpr-engine", 7));
  // The same MAC in dash form from a second address: the first row keeps its family, address and
  // hostname. Its description shows the conflict in place of any description.
  core.AddOrUpdateDevice(Camera(ANPR_KIVO, "00-50-C2-52-01-0A", "198.18.1.11", "impostor", "KIVO", 9));
  // The first camera answering again does not clear the conflict.
  core.AddOrUpdateDevice(Camera(ANPR_KORDEX_V2, "00:50:C2:52:01:0A", "198.18.1.10", "good", "anpr-engine", 7));
  const TDeviceTableModel& table = core.DeviceTable();
  ASSERT_EQ(table.rowCount(), 1);
  const QString conflict = "two devices answer as MAC 00:50:C2:52:01:0A: 198.18.1.10 and 198.18.1.11";
  EXPECT_EQ(table.Cell(0, colTYP), "KORDEX V2");
  EXPECT_EQ(table.Cell(0, colIPADDR), "198.18.1.10");
  EXPECT_EQ(table.Cell(0, colHOSTNAME), "good");
  EXPECT_EQ(table.Cell(0, colDESCRIPTION), conflict);
  EXPECT_EQ(table.Conflict(0), conflict);

  // A third address changes the wording from "two" to a count, and the list is joined with commas
  // and a final "and".
  core.AddOrUpdateDevice(Camera(ANPR_KORDEX, "00:50:C2:52:01:0A", "198.18.1.12"));
  EXPECT_EQ(table.Conflict(0), "3 devices answer as MAC 00:50:C2:52:01:0A: 198.18.1.10, 198.18.1.11 and 198.18.1.12");

  const QString refusal = "Error: " + table.Conflict(0);
  // Any existing file will do as an update file here. WriteSettings makes sure the settings file
  // exists, even though it is empty.
  core.SetUpdateFile(ANPR_KORDEX_V2, Folder.filePath("vistello.ini"));
  WriteSettings("");
  TSettingsPanel edited = core.Panel();
  edited.IP[3] = "99";
  // An edit is made so that Apply has changed settings to send.
  core.EditPanel(edited);
  const TOutcome applied = core.ApplyNetworkSettings(core.Device(), core.Panel().Settings());
  const TOutcome updated = core.UpdateFirmware(core.Device(), core.UpdateFile(ANPR_KORDEX_V2));
  // Both commands are refused for the conflict before any question is asked. Each shows the same
  // error once, and the update returns that text.
  EXPECT_EQ(UI.Errors, (QStringList{refusal, refusal}));
  EXPECT_EQ(applied.Kind, TOutcome::Failed);
  EXPECT_EQ(updated.Text, refusal);
  EXPECT_TRUE(UI.Questions.isEmpty());
  EXPECT_EQ(updates, 0);

  // One camera answering twice from its address is no conflict.
  core.AddOrUpdateDevice(Camera(ANPR_KORDEX_V2, "00:50:C2:52:01:0B", "198.18.1.20", "a"));
  core.AddOrUpdateDevice(Camera(ANPR_KORDEX_V2, "00:50:C2:52:01:0B", "198.18.1.20", "b"));
  EXPECT_EQ(table.Conflict(1), "");
  EXPECT_EQ(table.Cell(1, colHOSTNAME), "b");
  // core.Device() is now the row 1 camera, so the update goes through and the callback runs once.
  core.UpdateFirmware(core.Device(), core.UpdateFile(ANPR_KORDEX_V2));
  EXPECT_EQ(updates, 1);
}

// With family 7, which no camera has, a search still runs its busy window and empties the table.
TEST_F(CoreTest, SearchForNoKnownFamilyStillEmptiesTheTableAndClosesTheBusyWindow) {
  TDiscoveryCore& core = Start();
  core.AddOrUpdateDevice(Camera(ANPR_KIVO, "", "10.1.2.4"));
  core.SelectFamily(7);
  QSignalSpy running(&core, &TDiscoveryCore::CommandRunningChanged);
  core.Search();
  EXPECT_EQ(UI.BusyPrompts, QStringList{"Searching for cameras . . ."});
  EXPECT_EQ(UI.HideCount, 1);
  EXPECT_EQ(core.DeviceTable().rowCount(), 0);
  EXPECT_FALSE(core.IsOneSelected());
  EXPECT_TRUE(UI.Errors.isEmpty());
  // CommandRunningChanged fires twice, true when the search starts and false when it ends.
  ASSERT_EQ(running.count(), 2);
  EXPECT_TRUE(running.at(0).at(0).toBool());
  EXPECT_FALSE(running.at(1).at(0).toBool());
}

// A search bound to an address no interface owns fails with an error naming that address.
TEST_F(CoreTest, SearchThatCannotBindShowsTheErrorAndClosesTheBusyWindow) {
  TDiscoveryCore& core = Start();
  core.AddOrUpdateDevice(Camera(ANPR_KIVO, "", "10.1.2.4"));
  core.SelectFamily(ANPR_KORDEX);
  // The fixed entry is the last row of the interface list.
  core.SelectInterface(int(core.Interfaces().size()) - 1);  // the fixed entry, on no interface
  ASSERT_EQ(core.NetworkIF(), "99.99.99.99");
  core.Search();
  ASSERT_EQ(UI.Errors.size(), 1);
  EXPECT_TRUE(UI.Errors[0].contains("99.99.99.99")) << UI.Errors[0].toStdString();
  EXPECT_EQ(UI.HideCount, 1);
  // The table was emptied before the failure, so the camera added earlier is gone. The busy window
  // is still hidden and the command flag cleared.
  EXPECT_EQ(core.DeviceTable().rowCount(), 0);
  EXPECT_FALSE(core.IsCommandRunning());
}

// AddDevice asks the UI for a camera. When the user confirms, it is stored and merged with any row
// at the same address.
TEST_F(CoreTest, AddDeviceByHandIsAKivoCameraMergedByItsAddress) {
  TDiscoveryCore& core = Start();
  UI.NewDevice.ANPRType = ANPR_KIVO;
  UI.NewDevice.IPAddress = "10.0.0.5";
  UI.NewDevice.Description = "Lab";
  UI.NewDeviceConfirmed = true;
  core.AddDevice();
  // The same address a second time merges, so there is still one row. A KIVO camera added by hand
  // shows serial 0.
  core.AddDevice();
  ASSERT_EQ(core.DeviceTable().rowCount(), 1);
  EXPECT_EQ(core.DeviceTable().Cell(0, colTYP), "KIVO");
  EXPECT_EQ(core.DeviceTable().Cell(0, colSN), "0");
  EXPECT_EQ(core.DeviceTable().Cell(0, colDESCRIPTION), "Lab");
  UI.NewDeviceConfirmed = false;  // cancelled: nothing added
  UI.NewDevice.IPAddress = "10.0.0.6";
  core.AddDevice();
  EXPECT_EQ(core.DeviceTable().rowCount(), 1);
}

// ChooseUpdateFile asks the UI for a file and keeps only a file that exists.
TEST_F(CoreTest, UpdateFileChoiceKeepsOnlyFilesThatExist) {
  TDiscoveryCore& core = Start();
  QFile image(Folder.filePath("os.gpg"));
  ASSERT_TRUE(image.open(QIODevice::WriteOnly));
  image.close();
  UI.ChosenFile = image.fileName();
  core.ChooseUpdateFile(ANPR_KORDEX_V2);
  EXPECT_EQ(core.UpdateFile(ANPR_KORDEX_V2), image.fileName());
  // An empty choice means the user cancelled, so the earlier file is kept.
  UI.ChosenFile.clear();  // cancelled: unchanged
  core.ChooseUpdateFile(ANPR_KORDEX_V2);
  EXPECT_EQ(core.UpdateFile(ANPR_KORDEX_V2), image.fileName());
  // A path to a file that does not exist is not stored, and the KIVO update file stays empty.
  UI.ChosenFile = Folder.filePath("gone.sh");
  core.ChooseUpdateFile(ANPR_KIVO);
  EXPECT_EQ(core.UpdateFile(ANPR_KIVO), "");
}

// The KIVO update checks its preconditions in a fixed order: file, then user, then password. Each
// failure shows one error and asks for focus on the missing field.
TEST_F(CoreTest, KivoUpdateChecksFileUserAndPasswordInOrder) {
  TDiscoveryCore& core = Start();
  core.AddOrUpdateDevice(Camera(ANPR_KIVO, "", "10.1.2.4"));
  QSignalSpy focus(&core, &TDiscoveryCore::FocusRequested);
  core.UpdateFirmware(core.Device(), core.UpdateFile(ANPR_KIVO));
  QFile script(Folder.filePath("kivo.sh"));
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.close();
  core.SetUpdateFile(ANPR_KIVO, script.fileName());
  core.UpdateFirmware(core.Device(), core.UpdateFile(ANPR_KIVO));
  core.SetUser("admin");
  core.UpdateFirmware(core.Device(), core.UpdateFile(ANPR_KIVO));
  EXPECT_EQ(UI.Errors, (QStringList{"Error: update file must be specified", "Error: username must be specified",
                                    "Error: password must be specified"}));
  ASSERT_EQ(focus.count(), 3);
  // The third refusal moves focus to the password field.
  EXPECT_EQ(focus.at(2).at(0).value<TFocusField>(), TFocusField::Password);

  core.SetPassword("pw");
  UI.ConfirmAnswer = false;  // the login is kept even when the user says No
  EXPECT_EQ(core.UpdateFirmware(core.Device(), core.UpdateFile(ANPR_KIVO)).Kind, TOutcome::Declined);
  EXPECT_EQ(UI.Questions.last(), "Update will take several minutes. Update now?");
  // The PuTTY login is filled from the camera's address and the login, even though the user
  // declined.
  EXPECT_EQ(core.PuttyInfo().Host, "10.1.2.4");
  EXPECT_EQ(core.PuttyInfo().User, "admin");
  EXPECT_EQ(core.PuttyInfo().Password, "pw");
}

// While a command waits, the user's events run; a second command started from one of them
// must do nothing, or it would empty the table under the first.
TEST_F(CoreTest, NoCommandStartsInsideAnother) {
  TDiscoveryCore& core = Start();
  core.AddOrUpdateDevice(Camera(ANPR_KORDEX_V2, "00:11:22:33:44:55", "10.1.2.3"));
  bool inert = false;
  // This callback runs while the update command is still running. The search and AddDevice started
  // from inside it must return NotRun, leave the table at one row and show no second busy prompt.
  core.SetKordexV2Update([&](const QString& mac, const QString&) {
    EXPECT_TRUE(core.IsCommandRunning());
    const TOutcome search = core.Search();
    UI.NewDeviceConfirmed = true;
    UI.NewDevice = Camera(ANPR_KIVO, "", "10.9.9.9");
    const TOutcome add = core.AddDevice();
    inert = core.DeviceTable().rowCount() == 1 && UI.BusyPrompts.size() == 1 && search.Kind == TOutcome::NotRun &&
            add.Kind == TOutcome::NotRun;
    // The update succeeds only for the selected camera's MAC address.
    return mac == "00:11:22:33:44:55";
  });
  EXPECT_TRUE(core.UpdateFirmware(core.Device(), core.UpdateFile(ANPR_KORDEX_V2)).IsDone());
  EXPECT_TRUE(inert);
  EXPECT_FALSE(core.IsCommandRunning());
  // After the update, the fixture's follow finds the camera at once at its old address.
  EXPECT_EQ(UI.Informations, (QStringList{"Update finished. Device is rebooting ...",
                                          "The camera 00:11:22:33:44:55 is back at 10.1.2.3."}));
  EXPECT_EQ(UI.HideCount, 2);  // the update's busy window, then the follow's

  // An exception from the update becomes a Failed outcome with a fixed message, and the command
  // flag is cleared.
  core.SetKordexV2Update([](const QString&, const QString&) -> bool { throw std::runtime_error("gone"); });
  const TOutcome failed = core.UpdateFirmware(core.Device(), core.UpdateFile(ANPR_KORDEX_V2));
  EXPECT_EQ(UI.Errors, QStringList{"Error: failed to update OS"});
  EXPECT_EQ(failed.Kind, TOutcome::Failed);
  EXPECT_EQ(failed.Text, "Error: failed to update OS");
  EXPECT_FALSE(core.IsCommandRunning());
}

// The names of the controls that are on (enabled or shown).
QString ControlsOn(const TControlStates& s) {
  QStringList on;
  const std::pair<bool, const char*> flags[] = {
      {s.WebConfigEnabled, "WebConfig"},       {s.PanelIPADDRVisible, "PanelIPADDR"},
      {s.PanelIPADDRKIVOVisible, "PanelIPADDRKIVO"}, {s.DHCPEnabled, "DHCP"},
      {s.HostnameEnabled, "Hostname"},         {s.MACEnabled, "MAC"},
      {s.AddressFieldsEnabled, "Address"},     {s.SetIPEnabled, "SetIP"},
      {s.CancelIPEnabled, "CancelIP"},         {s.PanelUpdateV1Visible, "PanelUpdateV1"},
      {s.PanelUpdateV2Visible, "PanelUpdateV2"}, {s.UpdateV2Enabled, "UpdateV2"},
      {s.PanelUpdateKIVOVisible, "PanelUpdateKIVO"}, {s.UpdateKIVOEnabled, "UpdateKIVO"},
      {s.RebootEnabled, "Reboot"}};
  for (const auto& [value, name] : flags)
    if (value) on << QLatin1String(name);
  return on.join(' ');
}

// Which controls each family's camera turns on, through the core as the window and the
// command line drive it: the selection, an edit of the panel, and the chosen update files.
TEST_F(CoreTest, ControlsFollowTheSelectedCamerasFamilyAndThePanel) {
  // NoEdit leaves the filled panel alone. The other three edit it: a valid last part, a part above
  // 255, or DHCP switched on.
  enum TEdit { NoEdit, ValidEdit, InvalidEdit, DHCPOn };
  struct TCase {
    const char* name;
    std::optional<TANPRType> family;  // none: no row is selected
    const char* mac;
    TEdit edit;
    bool files;  // both update files chosen
    const char* on;
  };
  // Compare neighbouring cases: "KORDEX part out of range" differs from "KORDEX edited" only by
  // SetIP, since any edit turns on CancelIP but only a valid one turns on SetIP. Switching DHCP on
  // turns off Hostname and Address on a KORDEX V2.
  const TCase cases[] = {
      {"nothing selected", std::nullopt, "", NoEdit, true, ""},
      // The update buttons follow their files alone; their panels are what the family shows.
      {"KORDEX", ANPR_KORDEX, "00:11:22:33:44:01", NoEdit, true,
       "WebConfig PanelIPADDR DHCP Hostname Address PanelUpdateV1 UpdateV2 UpdateKIVO Reboot"},
      {"KORDEX edited", ANPR_KORDEX, "00:11:22:33:44:01", ValidEdit, false,
       "WebConfig PanelIPADDR DHCP Hostname Address SetIP CancelIP PanelUpdateV1 Reboot"},
      {"KORDEX part out of range", ANPR_KORDEX, "00:11:22:33:44:01", InvalidEdit, false,
       "WebConfig PanelIPADDR DHCP Hostname Address CancelIP PanelUpdateV1 Reboot"},
      {"KORDEX V2 with file", ANPR_KORDEX_V2, "00:11:22:33:44:02", NoEdit, true,
       "WebConfig PanelIPADDR DHCP Address PanelUpdateV2 UpdateV2 UpdateKIVO Reboot"},
      {"KORDEX V2 to DHCP, no file", ANPR_KORDEX_V2, "00:11:22:33:44:02", DHCPOn, false,
       "WebConfig PanelIPADDR DHCP SetIP CancelIP PanelUpdateV2 Reboot"},
      {"KORDEX V2 without MAC", ANPR_KORDEX_V2, "", NoEdit, false, "WebConfig DHCP Address PanelUpdateV2"},
      {"KIVO edited, with file", ANPR_KIVO, "00:11:22:33:44:03", ValidEdit, true,
       "WebConfig PanelIPADDRKIVO DHCP Address CancelIP UpdateV2 PanelUpdateKIVO UpdateKIVO"},
      {"no known family", ANPR_ANY, "00:11:22:33:44:04", NoEdit, true,
       "WebConfig PanelIPADDR DHCP Address UpdateV2 UpdateKIVO"},
  };
  // One empty file serves as the update file for both families.
  QFile file(Folder.filePath("update.bin"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  for (const TCase& c : cases) {
    // A fresh core per case, so no row or edit carries over. The folder and the UI recordings are
    // shared.
    TDiscoveryCore& core = Start();
    if (c.files) {
      core.SetUpdateFile(ANPR_KORDEX_V2, file.fileName());
      core.SetUpdateFile(ANPR_KIVO, file.fileName());
    }
    // With no family given, no camera is added and nothing is selected.
    if (c.family) core.AddOrUpdateDevice(Camera(*c.family, c.mac, "10.1.2.3"));
    TSettingsPanel panel = core.Panel();
    if (c.edit == ValidEdit) panel.IP[3] = "9";
    if (c.edit == InvalidEdit) panel.IP[3] = "256";
    if (c.edit == DHCPOn) panel.DHCP = true;
    // Only edited cases call EditPanel, so NoEdit cases check the controls right after the
    // selection filled the panel.
    if (c.edit != NoEdit) core.EditPanel(panel);
    EXPECT_EQ(ControlsOn(core.ControlStates()).toStdString(), c.on) << c.name;
  }
}

// WaitForEvents sleeps until an event arrives or its deadline passes, without spinning.
TEST_F(CoreTest, WaitingSleepsUntilAnEventOrTheDeadline) {
  // With nothing arriving, a loop of waits wakes about once per deadline; a loop that spun
  // would go round thousands of times.
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  int rounds = 0;
  // 600 ms of 100 ms waits gives about six rounds. The limit of 60 leaves room for a slow machine
  // and still catches a busy loop.
  while (Clock::now() - start < std::chrono::milliseconds(600)) {
    UI.WaitForEvents(100);
    ++rounds;
  }
  EXPECT_LT(rounds, 60);

  std::atomic<bool> posted{false};
  // Queued on the application object, so the lambda runs only when events are processed. The flag
  // is atomic because it is read after the wait.
  QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { posted = true; }, Qt::QueuedConnection);
  // If the wait did not run the pending event and return, this call would block for the whole
  // minute and the flag would still be false.
  UI.WaitForEvents(60000);  // an event is there: it runs it and returns
  EXPECT_TRUE(posted);
}

// ---- Marks, sort keys and export of the device table --------------------------------------

TEST(DeviceTableMarks, SharedAddressesAndForeignSubnetsAreMarkedWithTheirReason) {
  TNetworkInterface lab;
  lab.IPAddress = "198.18.0.1";
  lab.NetMask = "255.255.255.0";
  TNetworkInterface wide;
  wide.IPAddress = "10.0.0.1";
  wide.NetMask = "255.0.0.0";
  // Makes a KORDEX camera at the given MAC and address, marked as found on the given network.
  auto on = [](const QString& network, const QString& mac, const QString& ip) {
    TNetWorkInfo info = Camera(ANPR_KORDEX, mac, ip);
    info.Network = network;
    return info;
  };
  // Each case lists the rows to store, the mark flags expected per row, and the text expected for
  // row 0.
  const struct {
    const char* what;
    std::vector<TNetWorkInfo> rows;
    std::vector<int> flags;  // per row
    QString firstText;
  } cases[] = {
      {"two cameras, one address",
       {on("198.18.0.1", "00:00:00:00:00:01", "198.18.0.9"), on("198.18.0.1", "00:00:00:00:00:02", "198.18.0.9"),
        on("198.18.0.1", "00:00:00:00:00:03", "198.18.0.10")},
       {TRowMark::DuplicateIP, TRowMark::DuplicateIP, TRowMark::None},
       "IP address 198.18.0.9 is also used by 00:00:00:00:00:02"},
      {"a camera added by hand and two that answered, one address: each names the two others",
       {on("198.18.0.1", "", "198.18.0.9"), on("198.18.0.1", "00:00:00:00:00:01", "198.18.0.9"),
        on("198.18.0.1", "00:00:00:00:00:02", "198.18.0.9")},
       {TRowMark::DuplicateIP, TRowMark::DuplicateIP, TRowMark::DuplicateIP},
       "IP address 198.18.0.9 is also used by 00:00:00:00:00:01, 00:00:00:00:00:02"},
      {"outside the interface's subnet, inside, on a wider netmask",
       {on("198.18.0.1", "00:00:00:00:00:01", "198.18.1.9"), on("198.18.0.1", "00:00:00:00:00:02", "198.18.0.254"),
        on("10.0.0.1", "00:00:00:00:00:03", "10.200.3.4")},
       {TRowMark::Unreachable, TRowMark::None, TRowMark::None},
       "IP address 198.18.1.9 is outside the subnet of network 198.18.0.1 (netmask 255.255.255.0): the camera "
       "cannot be reached until its settings change"},
      {"no network known, an interface not listed, an address that is none: nothing to tell",
       {on("", "00:00:00:00:00:01", "198.18.1.9"), on("192.0.2.1", "00:00:00:00:00:02", "198.18.1.9"),
        on("198.18.0.1", "00:00:00:00:00:03", "198.18.300.1")},
       {TRowMark::DuplicateIP, TRowMark::DuplicateIP, TRowMark::None},
       "IP address 198.18.1.9 is also used by 00:00:00:00:00:02"},
      {"both at once",
       {on("198.18.0.1", "00:00:00:00:00:01", "198.18.1.9"), on("198.18.0.1", "00:00:00:00:00:02", "198.18.1.9")},
       {TRowMark::DuplicateIP | TRowMark::Unreachable, TRowMark::DuplicateIP | TRowMark::Unreachable},
       "IP address 198.18.1.9 is also used by 00:00:00:00:00:02\nIP address 198.18.1.9 is outside the subnet of "
       "network 198.18.0.1 (netmask 255.255.255.0): the camera cannot be reached until its settings change"},
  };
  // A new table per case, so marks from one case never leak into the next.
  for (const auto& c : cases) {
    TDeviceTableModel table;
    table.SetInterfaces({lab, wide});
    for (const TNetWorkInfo& row : c.rows) table.StoreDevice(row);
    ASSERT_EQ(table.rowCount(), int(c.flags.size())) << c.what;
    for (int row = 0; row < table.rowCount(); ++row) EXPECT_EQ(table.Mark(row).Flags, c.flags[size_t(row)]) << c.what << " row " << row;
    EXPECT_EQ(table.Mark(0).Text, c.firstText) << c.what;
    // The view reads the same text through MarkTextRole on the serial number column.
    EXPECT_EQ(table.index(0, colSN).data(TDeviceTableModel::MarkTextRole).toString(), c.firstText) << c.what;
  }
}

// A camera that moved (the follow saw it at its new address) takes its mark with it: the row
// it shared an address with is no longer marked, and is repainted to show it.
TEST(DeviceTableMarks, AMovedCameraLeavesTheAddressItSharedAndTheOtherRowIsRepainted) {
  // Needed here because this test has no fixture and uses a QSignalSpy.
  TestCoreApplication();
  TDeviceTableModel table;
  table.StoreDevice(Camera(ANPR_KORDEX, "00:00:00:00:00:01", "198.18.0.9"));
  table.StoreDevice(Camera(ANPR_KORDEX, "00:00:00:00:00:02", "198.18.0.9"));
  ASSERT_EQ(table.Mark(0).Flags, TRowMark::DuplicateIP);
  QSignalSpy changed(&table, &QAbstractItemModel::dataChanged);
  // MoveDevice finds the camera by MAC, changes its address and returns its row, here 1.
  ASSERT_EQ(table.MoveDevice(Camera(ANPR_KORDEX, "00:00:00:00:00:02", "198.18.0.20")), 1);
  EXPECT_EQ(table.Mark(0).Flags, TRowMark::None);
  EXPECT_EQ(table.Mark(1).Flags, TRowMark::None);
  bool repainted = false;
  // The first argument of dataChanged is its top-left index. A row at or above 0 means row 0 was
  // included in a repaint.
  for (const QList<QVariant>& signal : changed)
    repainted = repainted || signal.at(0).toModelIndex().row() <= 0;
  EXPECT_TRUE(repainted) << "the row that was marked shows its mark gone";
}

// The table is built without the fixture so that FormCreate runs with only the fixed entry
// available.
TEST(DeviceTableMarks, ACameraWithoutItsNetworkWasFoundOnTheChosenInterface) {
  TestCoreApplication();
  QTemporaryDir folder;
  TRecordingUserInterface ui;
  TDiscoveryCore core(ui, folder.filePath("vistello.ini"), folder.path());
  core.FormCreate();
  ASSERT_EQ(core.NetworkIF(), "99.99.99.99");  // the only entry in a namespace without interfaces
  TNetworkInterface chosen;
  chosen.IPAddress = "99.99.99.99";
  chosen.NetMask = "255.255.255.0";
  core.DeviceTable().SetInterfaces({chosen});
  core.AddOrUpdateDevice(Camera(ANPR_KIVO, "", "99.99.98.5"));
  core.AddOrUpdateDevice(Camera(ANPR_KIVO, "", "99.99.99.5"));
  EXPECT_EQ(core.DeviceTable().Mark(0).Flags, TRowMark::Unreachable);
  EXPECT_EQ(core.DeviceTable().Mark(1).Flags, TRowMark::None);
}

TEST(DeviceTableSort, AddressesAndSerialNumbersSortAsNumbersTheRestAsText) {
  TDeviceTableModel table;
  const struct {
    int serial;
    const char* ip;
    const char* host;
  } rows[] = {{100, "198.18.1.100", "beta"}, {9, "198.18.1.9", "Alpha"}, {-3, "", "gamma"}, {25, "10.0.0.1", "alpha2"},
              {7, "none", "Beta"}};
  int n = 0;
  for (const auto& r : rows)
    table.StoreDevice(Camera(ANPR_KORDEX, QString("00:00:00:00:00:%1").arg(n++, 2, 10, QChar('0')), r.ip, r.host, {}, r.serial));
  // Each sort starts from the order the previous one left. The host name check relies on this
  // stability.
  auto order = [&](int column) {
    table.sort(column, Qt::AscendingOrder);
    QStringList texts;
    for (int row = 0; row < table.rowCount(); ++row) texts << table.Cell(row, TDeviceColumn(column));
    return texts;
  };
  // Not addresses ("", "none") sort after every address and keep their order.
  EXPECT_EQ(order(colIPADDR), (QStringList{"10.0.0.1", "198.18.1.9", "198.18.1.100", "", "none"}));
  EXPECT_EQ(order(colSN), (QStringList{"-3", "7", "9", "25", "100"}));
  // Letter case does not count; equal texts keep the order they had (here the serial numbers').
  EXPECT_EQ(order(colHOSTNAME), (QStringList{"Alpha", "alpha2", "Beta", "beta", "gamma"}));
}

TEST_F(CoreTest, ExportWritesEveryColumnOfEveryRowAsCSVAndReportsAFileItCannotWrite) {
  TDiscoveryCore& core = Start();
  // A host name with a comma and quotes must be quoted in the CSV, with each inner quote doubled.
  TNetWorkInfo camera = Camera(ANPR_KORDEX, "00-11-22-33-44-55", "198.18.1.10", "gate, \"north\"", "lane 1", 42);
  camera.DHCP = true;
  core.AddOrUpdateDevice(camera);
  core.AddOrUpdateDevice(Camera(ANPR_KIVO, "", "198.18.1.11"));
  const QString path = Folder.filePath("cameras.csv");
  // The expected rows show DHCP as yes or no. Network is the interface chosen when the camera was
  // stored, and the empty firmware leaves a trailing comma.
  EXPECT_TRUE(core.ExportTable(path).IsDone());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Every column, hidden ones (DHCP, netmask, gateway) too, and the network it was found on.
  EXPECT_EQ(file.readAll(),
            "SN,ANPR type,Hostname,DHCP,IP address,Netmask,Gateway,MAC address,Description,Network,Firmware\n"
            "42,KORDEX,\"gate, \"\"north\"\"\",yes,198.18.1.10,255.255.255.0,192.168.1.1,00:11:22:33:44:55,lane 1,99.99.99.99,\n"
            "0,KIVO,,no,198.18.1.11,255.255.255.0,192.168.1.1,,,99.99.99.99,\n");
  EXPECT_TRUE(UI.Errors.isEmpty());

  // A path inside a folder that does not exist cannot be opened, so the export fails with one
  // error that names the path.
  const TOutcome failed = core.ExportTable(Folder.filePath("no-such-folder/cameras.csv"));
  EXPECT_EQ(failed.Kind, TOutcome::Failed);
  ASSERT_EQ(UI.Errors.size(), 1);
  EXPECT_TRUE(UI.Errors[0].startsWith("Error: cannot write ")) << UI.Errors[0].toStdString();
  EXPECT_TRUE(UI.Errors[0].contains("no-such-folder")) << UI.Errors[0].toStdString();
}

// After an update the camera is followed by its MAC address: only that camera counts, it is
// searched for until the follow time ends, its row moves where it answers, and one that does
// not come back is a failure.
TEST_F(CoreTest, AnUpdatedCameraIsFollowedUntilItAnswersAgainOrTheTimeEnds) {
  TDiscoveryCore& core = Start();
  // The update always succeeds, so each call below goes on to the follow.
  core.SetKordexV2Update([](const QString&, const QString&) { return true; });
  core.AddOrUpdateDevice(Camera(ANPR_KORDEX_V2, "00:11:22:33:44:66", "10.1.2.4"));
  TNetWorkInfo dhcp = Camera(ANPR_KORDEX_V2, "00:11:22:33:44:55", "10.1.2.3");
  // With DHCP on, the followed camera may answer from a new address and is still accepted.
  dhcp.DHCP = true;  // may come back at another address
  core.AddOrUpdateDevice(dhcp);
  const TNetWorkInfo updated = core.Device();
  int rounds = 0;
  // The other camera answers every round; the one updated only in the third, at a new address.
  core.SetFollowSearch([&](const TNetWorkInfo&, const QString&, const TDeviceCallback& sink) {
    sink(Camera(ANPR_KORDEX_V2, "00:11:22:33:44:66", "10.1.2.4"));
    if (++rounds < 3) return;
    TNetWorkInfo back = Camera(ANPR_KORDEX_V2, "00-11-22-33-44-55", "10.1.2.9");
    back.Firmware = "2.7.0";
    sink(back);
  });
  // A follow timeout of 10000 ms appears in the busy prompt as 10 s.
  core.SetFollowTimeout(10000);
  EXPECT_TRUE(core.UpdateFirmware(updated, core.UpdateFile(ANPR_KORDEX_V2)).IsDone());
  // The follow stops at the first round in which the followed camera answers, so there is no
  // fourth round.
  EXPECT_EQ(rounds, 3);
  // The image version before the update is read from the camera, which this test has not.
  EXPECT_EQ(UI.Informations, (QStringList{"Update finished. Device is rebooting ...",
                                          "The camera 00:11:22:33:44:55 is back at 10.1.2.9.\n"
                                          "Image version before: not known\nImage version after: 2.7.0"}));
  EXPECT_EQ(UI.BusyPrompts.value(1), "Waiting for the camera 00:11:22:33:44:55 to answer (up to 10 s) . . .");
  EXPECT_EQ(UI.Progress.size(), 2);
  const TDeviceTableModel& table = core.DeviceTable();
  ASSERT_EQ(table.rowCount(), 2);
  // The row moves to the new address and takes the new firmware. The old address is left behind,
  // so no conflict arises.
  EXPECT_EQ(table.Cell(1, colIPADDR), "10.1.2.9");
  EXPECT_EQ(table.Cell(1, colFIRMWARE), "2.7.0");
  EXPECT_EQ(table.Conflict(1), "");
  EXPECT_EQ(core.Device().IPAddress, "10.1.2.9");

  // Not back within the time (at the fixed address it answered with): a failure, and the row
  // stays where it was.
  UI.Informations.clear();
  core.SetFollowSearch([](const TNetWorkInfo&, const QString&, const TDeviceCallback&) {});
  // A 300 ms timeout is shown in the error as 1 s, and the row keeps its address.
  core.SetFollowTimeout(300);
  const TOutcome lost = core.UpdateFirmware(core.Device(), core.UpdateFile(ANPR_KORDEX_V2));
  EXPECT_EQ(lost.Kind, TOutcome::Failed);
  EXPECT_EQ(UI.Errors, QStringList{"Error: the camera 00:11:22:33:44:55 did not answer at 10.1.2.9 within 1 s"});
  EXPECT_EQ(UI.Informations, QStringList{"Update finished. Device is rebooting ..."});
  EXPECT_EQ(table.Cell(1, colIPADDR), "10.1.2.9");

  // A camera with a fixed address comes back there: an answer in its name from elsewhere is
  // not taken for it.
  UI.Errors.clear();
  core.AddOrUpdateDevice(Camera(ANPR_KORDEX_V2, "00:11:22:33:44:77", "10.1.2.7"));
  core.SetFollowSearch([](const TNetWorkInfo&, const QString&, const TDeviceCallback& sink) {
    sink(Camera(ANPR_KORDEX_V2, "00:11:22:33:44:77", "10.1.2.66"));
  });
  EXPECT_EQ(core.UpdateFirmware(core.Device(), core.UpdateFile(ANPR_KORDEX_V2)).Kind, TOutcome::Failed);
  EXPECT_EQ(UI.Errors, QStringList{"Error: the camera 00:11:22:33:44:77 did not answer at 10.1.2.7 within 1 s"});
  EXPECT_EQ(table.Cell(2, colIPADDR), "10.1.2.7");

  // The window closing stops the follow at its next wait, without a verdict to show.
  UI.Errors.clear();
  core.SetFollowTimeout(60000);
  // StopFollowing ends the follow at its next wait. The outcome fails with its own text, but no
  // error is shown.
  core.SetFollowSearch([&core](const TNetWorkInfo&, const QString&, const TDeviceCallback&) { core.StopFollowing(); });
  const TOutcome stopped = core.UpdateFirmware(core.Device(), core.UpdateFile(ANPR_KORDEX_V2));
  EXPECT_EQ(stopped.Kind, TOutcome::Failed);
  EXPECT_EQ(stopped.Text, "Error: the camera 00:11:22:33:44:77 was not followed to its end");
  EXPECT_TRUE(UI.Errors.isEmpty());
}

// New settings with an address the checks find taken are sent only when the user insists,
// and then the camera is awaited at its new address, not at its old one.
TEST_F(CoreTest, ATakenAddressIsSentOnlyWhenTheUserInsistsAndTheCameraIsAwaitedThere) {
  TDiscoveryCore& core = Start();
  core.AddOrUpdateDevice(Camera(ANPR_KORDEX_V2, "00:11:22:33:44:66", "192.168.1.20"));
  core.AddOrUpdateDevice(Camera(ANPR_KORDEX_V2, "00:11:22:33:44:55", "192.168.1.10"));
  QStringList probed;
  // Records every address probed on the network and returns a default THostFound.
  core.SetHostProbe([&](const QString& address) {
    probed << address;
    return THostFound{};
  });
  TSettingsPanel panel = core.Panel();
  // .20 is held by the other row. The table check refuses it before any probe, and the user is
  // asked whether to send anyway.
  panel.IP[3] = "20";
  core.EditPanel(panel);
  const QString refusal =
      "Error: the new address is refused: the address 192.168.1.20 is held by the KORDEX V2 camera 00:11:22:33:44:66 "
      "in the table.";
  const TOutcome refused = core.ApplyNetworkSettings(core.Device(), core.Panel().Settings());
  EXPECT_EQ(refused.Kind, TOutcome::Failed);
  EXPECT_EQ(refused.Text, refusal);
  EXPECT_EQ(UI.AddressQuestions, QStringList{refusal + "\n\nSend the settings all the same?"});
  EXPECT_TRUE(UI.Errors.isEmpty()) << "nothing was sent, so nothing failed";
  EXPECT_TRUE(probed.isEmpty());

  // Insisting sends them: the library this test has not loaded is what fails then.
  UI.AcceptTakenAddress = true;
  EXPECT_EQ(core.ApplyNetworkSettings(core.Device(), core.Panel().Settings()).Kind, TOutcome::Failed);
  EXPECT_EQ(UI.Errors, QStringList{"The camera library libnolmak is not loaded."});

  // DHCP is not checked; a free address is probed, the camera's own is not.
  UI.AddressQuestions.clear();
  // With DHCP on, there is no address to check, so nothing is asked or probed.
  panel.DHCP = true;
  core.EditPanel(panel);
  core.ApplyNetworkSettings(core.Device(), core.Panel().Settings());
  panel.DHCP = false;
  // .10 is the camera's own address, so it is not probed.
  panel.IP[3] = "10";
  core.EditPanel(panel);
  core.ApplyNetworkSettings(core.Device(), core.Panel().Settings());
  // .30 is held by no row, so it is probed once; it is the only address probed in this test.
  panel.IP[3] = "30";
  core.EditPanel(panel);
  core.ApplyNetworkSettings(core.Device(), core.Panel().Settings());
  EXPECT_TRUE(UI.AddressQuestions.isEmpty());
  EXPECT_EQ(probed, QStringList{"192.168.1.30"});
}

// Reboot returns NotRun for a KIVO camera and for a KORDEX V2 camera without a MAC, and asks
// nothing. A KORDEX V2 camera with a MAC is asked about, and No gives Declined without an error.
TEST_F(CoreTest, RebootIsOfferedToTheFamiliesThatRebootAndAsksFirst) {
  TDiscoveryCore& core = Start();
  core.AddOrUpdateDevice(Camera(ANPR_KIVO, "00:11:22:33:44:03", "10.1.2.5"));
  EXPECT_EQ(core.Reboot(core.Device()).Kind, TOutcome::NotRun);
  core.AddOrUpdateDevice(Camera(ANPR_KORDEX_V2, "", "10.1.2.6"));
  EXPECT_EQ(core.Reboot(core.Device()).Kind, TOutcome::NotRun);  // a reboot goes by MAC address
  EXPECT_TRUE(UI.Questions.isEmpty());
  core.AddOrUpdateDevice(Camera(ANPR_KORDEX_V2, "00:11:22:33:44:02", "10.1.2.7"));
  UI.ConfirmAnswer = false;
  EXPECT_EQ(core.Reboot(core.Device()).Kind, TOutcome::Declined);
  EXPECT_EQ(UI.Questions, QStringList{"Reboot now?"});
  EXPECT_TRUE(UI.Errors.isEmpty());
}

}  // namespace
