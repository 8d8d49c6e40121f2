// The program's core: the state that every command shares, the settings that carry it from
// one run to the next, the device table, and the flow of every user command. It needs no
// widget: the main window shows it and forwards the user's actions, and the command-line tool
// and the tests drive it the same way.
#pragma once

#include "kivo/UPutty.h"
#include "kordexv2/UNolmakLibrary.h"
#include "core/UControlRules.h"
#include "core/UDeviceTable.h"
#include "core/UNIC.h"
#include "base/UTypes.h"

#include <QObject>
#include <QPersistentModelIndex>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TUserInterface;
class TCameraBackEnd;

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
  bool operator==(const TSettingsPanel&) const = default;
};

// Fields that a failed check of a command asks the user to fill.
enum class TFocusField { UpdateFileKIVO, User, Password };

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
  void SelectANPRType(std::int32_t value);
  void FillNICList();
  void SelectNIC(const QString& address);
  void EditNICListChange(int row);
  // The texts of the SSH login fields, as the user types them.
  void SetUser(const QString& user);
  void SetPassword(const QString& password);
  const QString& User() const { return FUser; }
  const QString& Password() const { return FPassword; }
  const QString& SettingsPath() const { return FSettingsPath; }

  // ---- Device table and settings panel
  // The one entry by which cameras reach the table; on the user-interface thread only.
  void AddOrUpdateDevice(const TNetWorkInfo& info);
  // The table's selection: a row, or a negative row for none.
  void GridDevicesSelectCell(int column, int row);
  void ShowDeviceSettings(const TNetWorkInfo& info);
  // The user edited the settings panel; the panel as it now stands.
  void OnInputChanged(const TSettingsPanel& panel);
  void btnCancelIPClick();
  // Exactly one row is selected; its row, or -1.
  bool IsOneSelected() const;
  int SelectedRow() const;
  const TSettingsPanel& Panel() const { return FPanel; }
  TControlStates ControlStates() const;

  // ---- The user's commands
  // True while a command that uses the network or the table runs; others are then inert.
  bool IsCommandRunning() const { return FCommandRunning; }
  void btnDiscoverClick();
  void btnSetIPClick();
  void btnWebConfigClick();
  void btnAddDeviceClick();
  void btnBrowseV2Click();
  void btnBrowseKIVOClick();
  void btnUpdateV2Click();
  void btnUpdateKIVOClick();

  // The KORDEX V2 update as the update command runs it: true on success. Tests may put a
  // stand-in here; empty, it is the library's update thread, from the chosen interface.
  void SetKordexV2Update(std::function<bool(const QString& mac, const QString& file)> update);

  // ---- Shared state
  std::int32_t FANPRType = ANPR_ANY;
  QString FNetworkIF;
  TNetworkInterfaceList FInterfaces;
  int FNICIndex = 0;
  QString FUpdateFileV2;
  QString FUpdateFileKIVO;
  TNetWorkInfo FDevice;
  bool FModified = false;
  TPuttyInfo FPuttyInfo;
  TDeviceTableModel FDeviceTable;

 signals:
  void FamilySelected(int row);  // -1: no row
  void InterfacesListed();
  void InterfaceSelected(int row);
  void LoginLoaded();  // user and password read from the settings
  void DeviceSelected(int row);
  void SettingsPanelFilled();
  void ControlsChanged();
  void CommandRunningChanged(bool running);
  void FocusRequested(TFocusField field);

 private:
  class TCommandScope;
  void UpdateControls();
  // The back-end of the family; null for a value that is no family.
  TCameraBackEnd* BackEnd(std::int32_t family) const;
  void ChooseUpdateFile(QString& member, const QString& what, const QString& filter);
  // True, after an error naming the claimants, when several devices answer as the selected
  // camera's MAC address: a command by that address would reach either of them.
  bool RefusedForConflict();
  const TNolmakLibrary& Nolmak() const;

  TUserInterface& FUI;
  QString FSettingsPath;
  QString FExecutableFolder;
  QString FUser;
  QString FPassword;
  TSettingsPanel FPanel;
  QPersistentModelIndex FSelected;
  TNolmakLibrary FNolmak;
  std::vector<std::unique_ptr<TCameraBackEnd>> FBackEnds;  // one per family
  bool FCommandRunning = false;
};
