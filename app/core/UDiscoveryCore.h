// The program's core: the state that every command shares, the settings that carry it from
// one run to the next, the device table, and the flow of every user command. It needs no
// widget: the main window shows it and forwards the user's actions, and the command-line tool
// and the tests drive it the same way.
#pragma once

#include "kivo/UPutty.h"
#include "kordexv2/UNolmakLibrary.h"
#include "core/UAddressCheck.h"
#include "core/UCameraBackEnd.h"
#include "core/UControlRules.h"
#include "core/UDeviceTable.h"
#include "core/UNIC.h"
#include "base/UTypes.h"

#include <QObject>
#include <QPersistentModelIndex>
#include <QString>
#include <QHash>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TUserInterface;

// The network settings a command applies to a camera.
struct TNetworkSettings final {
  QString HostName;
  bool DHCP = true;
  QString IPAddress;
  QString NetMask;
  QString Gateway;
  bool operator==(const TNetworkSettings&) const = default;
};

// What the settings panel holds: the selected camera's values as filled, then as edited.
struct TSettingsPanel final {
  QString HostName;
  QString MACAddress;
  bool DHCP = true;
  std::array<QString, 4> IP{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
  std::array<QString, 4> NM = IP;
  std::array<QString, 4> GW = IP;

  // An address part out of range: "Set IP" stays off until it is mended.
  bool Invalid() const;
  // The settings as the panel's fields give them, each address joined from its four parts.
  TNetworkSettings Settings() const;
  bool operator==(const TSettingsPanel&) const = default;
};

// Fields that a failed check of a command asks the user to fill.
enum class TFocusField { UpdateFileKIVO, User, Password };

// How a command ended. The user has been shown it already, through the seam; Text repeats a
// failure's message where there was one (a family that shows its own outcome leaves it empty).
struct TOutcome final {
  enum TKind { Done, Failed, Declined, NotRun };
  TKind Kind = Done;
  QString Text;

  static TOutcome Ok() { return {Done, {}}; }
  static TOutcome Failure(const QString& text) { return {Failed, text}; }
  static TOutcome DeclinedByUser() { return {Declined, {}}; }
  // Another command runs, or the command does not apply to the camera.
  static TOutcome NotRunNow() { return {NotRun, {}}; }
  bool IsDone() const { return Kind == Done; }
};

class TDiscoveryCore final : public QObject {
  Q_OBJECT
 public:
  // The settings live at the path; the SSH tools default to the executable's folder.
  TDiscoveryCore(TUserInterface& ui, const QString& settingsPath, const QString& executableFolder,
                 QObject* parent = nullptr);
  ~TDiscoveryCore() override;

  // The camera library's functions for the KORDEX V2 family, bound at start.
  void UseNolmakLibrary(const TNolmakLibrary& library) { FNolmak = library; }

  // ---- Start-up, settings and close
  // Lists the interfaces, reads the settings, chooses family and interface; a step that fails
  // is shown as an error and start-up goes on.
  void FormCreate();
  // Saves the settings; an error is ignored, the program ends all the same.
  void FormClose();
  void LoadSettings(const QString& path);
  void SaveSettings(const QString& path) const;
  const QString& SettingsPath() const { return FSettingsPath; }

  // ---- The user's choices
  // The family searched, from a stored or listed value.
  void SelectFamily(std::int32_t value);
  std::int32_t Family() const { return FANPRType; }
  void FillNICList();
  const TNetworkInterfaceList& Interfaces() const { return FInterfaces; }
  // The rows of the network list: each interface's address, then "All networks".
  QStringList NICRows() const;
  // The row whose text is the address (or "All networks"), else the first row.
  void SelectNIC(const QString& address);
  // The interface of the list row; a row out of range changes nothing.
  void SelectInterface(int row);
  bool SearchesAllNetworks() const { return FNetworkIF == QLatin1String(AllNetworks); }
  const QString& NetworkIF() const { return FNetworkIF; }
  // Why the last start took another interface than the one chosen last; empty when it did not.
  const QString& InterfaceNote() const { return FInterfaceNote; }
  int NICIndex() const { return FNICIndex; }
  // The texts of the SSH login fields, as the user types them.
  void SetUser(const QString& user);
  void SetPassword(const QString& password);
  const QString& User() const { return FUser; }
  const QString& Password() const { return FPassword; }
  // The update file of a family that updates from a file; empty when none is chosen.
  const QString& UpdateFile(std::int32_t family) const;
  void SetUpdateFile(std::int32_t family, const QString& path);
  // Asks the user for the family's update file; a file that does not exist is no choice.
  void ChooseUpdateFile(std::int32_t family);
  // The folder of the SSH tools.
  void SetToolFolder(const QString& folder);
  const TPuttyInfo& PuttyInfo() const { return FPuttyInfo; }

  // ---- Device table and settings panel
  // The table the window's view shows.
  TDeviceTableModel& DeviceTable() { return FDeviceTable; }
  const TDeviceTableModel& DeviceTable() const { return FDeviceTable; }
  // The one entry by which cameras reach the table; on the user-interface thread only.
  void AddOrUpdateDevice(const TNetWorkInfo& info);
  // The table's selection: a row, or a negative row for none.
  void SelectDevice(int row);
  // The selected camera, as its row held it when selected.
  const TNetWorkInfo& Device() const { return FDevice; }
  void ShowDeviceSettings(const TNetWorkInfo& info);
  // The user edited the settings panel; the panel as it now stands.
  void EditPanel(const TSettingsPanel& panel);
  // The panel back to the selected camera's values.
  void CancelPanelEdit();
  bool IsModified() const { return FModified; }
  // Exactly one row is selected; its row, or -1.
  bool IsOneSelected() const;
  int SelectedRow() const;
  const TSettingsPanel& Panel() const { return FPanel; }
  TControlStates ControlStates() const;

  // ---- The user's commands
  // True while a command that uses the network or the table runs; others are then inert.
  bool IsCommandRunning() const { return FCommandRunning; }
  // Lists the interfaces again, empties the table and searches the chosen family (or every
  // family) on the chosen interface (or every interface that is up), all side by side.
  TOutcome Search();
  // Applies the settings to the camera; a family whose settings take effect after a reboot
  // asks whether to reboot now (declining leaves the settings written: still done). A static
  // address is checked first; one found taken is sent only when the user insists. Once the
  // camera has moved it is followed until it answers at its new address.
  TOutcome ApplyNetworkSettings(const TNetWorkInfo& camera, const TNetworkSettings& settings);
  // Sends the update file to the camera, after the user agreed; a family that logs in uses
  // the user and password set. The camera is then followed until it answers again.
  TOutcome UpdateFirmware(const TNetWorkInfo& camera, const QString& file);
  // Writes every row of the table, every column, to the file as CSV, as vistello-cli's CSV
  // shows them. A file that cannot be written is shown as an error.
  TOutcome ExportTable(const QString& path);
  // Updates the cameras, all of one family, from one file after the user agreed once: at most
  // BatchLimit() updates at a time, each on a thread and a back-end of its own, and each camera
  // followed until it answers again (beside the next updates, as its reboot needs no place).
  // The window stays usable meanwhile; each camera's state reaches UpdateStatusChanged, its
  // end BatchCameraEnded, and one summary says how many succeeded.
  // Done only when every camera was.
  // `refused` names cameras that the caller left out, each as "camera: reason": they count
  // among the batch's cameras and failures, so its one summary covers every camera asked for.
  TOutcome UpdateBatch(const QList<TNetWorkInfo>& cameras, const QString& file, const QStringList& refused = {});
  // The cameras that failed in the last batch, again, with its file, as their rows hold them now.
  TOutcome RetryFailedUpdates();
  // The MAC addresses that failed in the last batch.
  const QStringList& FailedUpdates() const { return FBatchFailed; }
  // How many cameras a batch updates at once: the settings' value, 4 by default.
  int BatchLimit() const { return FBatchLimit; }
  void SetBatchLimit(int limit) { FBatchLimit = std::max(1, limit); }
  // The camera's state in the last batch, as its row's status shows it; empty when none.
  QString UpdateStatus(const QString& mac) const;
  // Reboots the camera after the user agreed, and follows it until it answers again.
  TOutcome Reboot(const TNetWorkInfo& camera);
  // Asks the user for a camera and adds it to the table.
  TOutcome AddDevice();
  // The error that refuses every command to a camera whose MAC address several devices claim
  // (a command by that address would reach either of them); empty when there is no conflict.
  QString ConflictRefusal(const TNetWorkInfo& camera) const;
  // Opens the camera's web page in the browser.
  TOutcome OpenWebPage(const TNetWorkInfo& camera);

  // The KORDEX V2 update as the update command runs it: true on success. Tests may put a
  // stand-in here; empty, it is the library's update thread, from the chosen interface.
  void SetKordexV2Update(std::function<bool(const QString& mac, const QString& file)> update);
  // Ends a running follow at its next wait, without a verdict: the window is closing and waits
  // for the command, which must not take the camera's whole reboot time.
  void StopFollowing() { FStopFollowing = true; }
  // The program is ending: a running tool of a family (an SSH tool with its password file)
  // ends now, the command with it, and a running follow at its next wait.
  void StopForExit();
  // At a start: what a run that was killed left behind (a tool's password folder) goes.
  static void CleanUpAfterKilledRuns();
  // Whether a command whose camera goes away (new settings, a reboot, an update) follows it until
  // it answers again; on unless turned off. Off, the command ends with its documented part, and
  // a script checks later whether the camera is back.
  void SetFollowAfterCommand(bool follow) { FFollowAfterCommand = follow; }
  // How long a camera that went away is followed; unset: the family's own time.
  void SetFollowTimeout(std::optional<int> ms) { FFollowTimeoutMs = ms; }
  // One search round of a follow: every camera that answers on the network reaches the sink.
  // Tests may put a stand-in here; empty, it is the family's own search.
  using TFollowSearch =
      std::function<void(const TNetWorkInfo& camera, const QString& network, const TDeviceCallback& sink)>;
  void SetFollowSearch(TFollowSearch search) { FFollowSearch = std::move(search); }
  // What knocks at a new address before it is given; empty: the network probe.
  void SetHostProbe(THostProbe probe) { FHostProbe = std::move(probe); }

 signals:
  void FamilySelected(int row);  // -1: no row
  void InterfacesListed();
  void InterfaceSelected(int row);
  // The interface chosen last is gone, or was the fixed entry: the text says which one the
  // start took instead.
  void InterfaceReplaced(const QString& text);
  void LoginLoaded();  // user and password read from the settings
  void DeviceSelected(int row);
  void SettingsPanelFilled();
  void ControlsChanged();
  void CommandRunningChanged(bool running);
  void FocusRequested(TFocusField field);
  // A camera of a batch update changed its state ("queued", "uploading 42 %", ...).
  void UpdateStatusChanged(const QString& mac, const QString& status);
  // A camera of a batch update ended: done, or failed; the text says how.
  void BatchCameraEnded(const QString& mac, const QString& address, bool done, const QString& text);

 private:
  class TCommandScope;
  void UpdateControls();
  // At the start: an interface chosen last that this PC no longer has (or the fixed entry,
  // which none has) gives way to the first real interface, when there is one.
  void ReplaceGoneInterface();
  // The back-end of the family; null for a value that is no family.
  TCameraBackEnd* BackEnd(std::int32_t family) const;
  QString& UpdateFileMember(std::int32_t family);
  // The interface a command to the camera goes out from: the one it was found on, else the
  // chosen one (none, the system's choice, when every network is chosen).
  QString CommandNetwork(const TNetWorkInfo& camera) const;
  // Runs the family's search (or every family's) on each network at once, until the last
  // answer window ends.
  void SearchNetworks(std::int32_t family, const QStringList& networks);
  // Shows the error and gives it as the outcome.
  TOutcome Fail(const QString& text);
  TOutcome Fail(const QString& text, TUserInterface& shownBy);
  const TNolmakLibrary& Nolmak() const;
  // The firmware version the camera reports before it goes away; empty when it cannot be read.
  QString FirmwareNow(TCameraBackEnd& backEnd, const TNetWorkInfo& camera) const;
  // Searches for the camera by its MAC address until it answers (at `address`, when given)
  // or its family's follow time ends, then moves its row there; the message that follows the
  // documented ones says what was seen. Not back is a failure.
  TOutcome FollowCamera(const TNetWorkInfo& camera, const QString& firmwareBefore, const QString& address,
                        TUserInterface& shownBy);
  // The follow's wait, on any thread: searches with the back-end on the network until the
  // camera answers, its time ends or the follow is stopped. Done with `seen` set, or failed
  // (shown on `shownBy`).
  TOutcome WaitForCamera(TCameraBackEnd& backEnd, const TNetWorkInfo& camera, const QString& network,
                         const QString& address, TUserInterface& shownBy, std::optional<TNetWorkInfo>& seen) const;
  // The camera seen again takes its row; gives the row, or -1.
  int CameraBack(TNetWorkInfo seen, const TNetWorkInfo& camera);
  // What the follow saw, as its message says it.
  static QString BackText(const TNetWorkInfo& camera, const QString& firmwareBefore, const TNetWorkInfo& seen);
  // The checks of a family whose update logs in; an outcome when one failed.
  std::optional<TOutcome> CheckLogin(const QString& file);
  // A fresh back-end of the family for one camera of a batch, speaking to `ui`.
  std::unique_ptr<TCameraBackEnd> MakeBackEnd(std::int32_t family, TUserInterface& ui) const;
  struct TBatchEnd;
  struct TBatchMailbox;
  // One camera of a batch on its own thread: the update, then the follow's wait. What it shows
  // and asks goes through the mailbox.
  TBatchEnd RunBatchJob(const TNetWorkInfo& camera, const QString& network, const QString& file,
                        const TPuttyInfo& login, const QString& secret, TBatchMailbox& mailbox,
                        std::size_t index) const;
  void SetUpdateStatus(const QString& mac, const QString& status);

  TUserInterface& FUI;
  std::int32_t FANPRType = ANPR_ANY;
  QString FNetworkIF;
  QString FInterfaceNote;  // why the start chose another interface; empty when it did not
  TNetworkInterfaceList FInterfaces;
  int FNICIndex = 0;
  QString FUpdateFileV2;
  QString FUpdateFileKIVO;
  TNetWorkInfo FDevice;
  bool FModified = false;
  TPuttyInfo FPuttyInfo;
  TDeviceTableModel FDeviceTable;
  QString FSettingsPath;
  QString FExecutableFolder;
  QString FUser;
  QString FPassword;
  TSettingsPanel FPanel;
  QPersistentModelIndex FSelected;
  TNolmakLibrary FNolmak;
  std::vector<std::unique_ptr<TCameraBackEnd>> FBackEnds;  // one per family
  bool FCommandRunning = false;
  bool FFollowAfterCommand = true;
  std::optional<int> FFollowTimeoutMs;
  std::atomic<bool> FStopFollowing = false;
  TKordexV2UpdateRunner FKordexV2Update;
  int FBatchLimit = 4;
  QHash<QString, QString> FUpdateStatus;  // by normalised MAC address
  QStringList FBatchFailed;
  QString FBatchFile;
  TFollowSearch FFollowSearch;
  THostProbe FHostProbe;
};
