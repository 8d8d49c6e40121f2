#include "core/UDiscoveryCore.h"

#include "kivo/UKIVO.h"
#include "kordex/UKordexDevices.h"
#include "kordex/UWendaro.h"
#include "kordexv2/UWendaroV2.h"
#include "core/USettingsFile.h"
#include "base/UUserInterface.h"

#include <QDir>
#include <QFileInfo>

#include <exception>
#include <stdexcept>

namespace {

bool FileExists(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

QString Joined(const std::array<QString, 4>& parts) {
  return QStringLiteral("%1.%2.%3.%4").arg(parts[0], parts[1], parts[2], parts[3]);
}

// The first four parts of a dotted address go into the fields; a field whose part does not
// exist keeps its text. An empty address empties the fields: what the previous camera had
// there must not be sent as this one's.
void FillAddress(const QString& address, std::array<QString, 4>& fields) {
  if (address.isEmpty()) {
    fields.fill(QString());
    return;
  }
  const QStringList parts = address.split(QLatin1Char('.'));
  for (qsizetype i = 0; i < parts.size() && i < 4; ++i) fields[std::size_t(i)] = AddressFieldText(parts[i]);
}

}  // namespace

bool TSettingsPanel::Invalid() const {
  for (const auto* group : {&IP, &NM, &GW})
    for (const QString& part : *group)
      if (!IsValidAddressPart(part)) return true;
  return false;
}

// One command at a time: while one that uses the network or the table runs, the others are
// inert, because its waits let the user's events run and a second search would empty the
// table under the first.
class TDiscoveryCore::TCommandScope final {
 public:
  explicit TCommandScope(TDiscoveryCore& core) : FCore(core), FEntered(!core.FCommandRunning) {
    if (!FEntered) return;
    FCore.FCommandRunning = true;
    emit FCore.CommandRunningChanged(true);
  }
  ~TCommandScope() {
    if (!FEntered) return;
    FCore.FCommandRunning = false;
    emit FCore.CommandRunningChanged(false);
  }
  TCommandScope(const TCommandScope&) = delete;
  TCommandScope& operator=(const TCommandScope&) = delete;
  bool Entered() const { return FEntered; }

 private:
  TDiscoveryCore& FCore;
  const bool FEntered;
};

TDiscoveryCore::TDiscoveryCore(TUserInterface& ui, const QString& settingsPath,
                               const QString& executableFolder, QObject* parent)
    : QObject(parent),
      FUI(ui),
      FSettingsPath(settingsPath),
      FExecutableFolder(executableFolder),
      FFormWendaro(std::make_unique<TFormWendaro>(ui)),
      FKordex(std::make_unique<TKordexDevices>(*FFormWendaro, ui,
                                               [this](const TNetWorkInfo& info) { AddOrUpdateDevice(info); })),
      FFormKIVO(std::make_unique<TFormKIVO>(ui)) {
  setObjectName(QStringLiteral("DiscoveryCore"));
  FKordexV2Update = [this](const QString& mac, const QString& file) {
    return RunKordexV2Update(Nolmak(), FUI, FNetworkIF, mac, file);
  };
}

const TNolmakLibrary& TDiscoveryCore::Nolmak() const {
  if (!FNolmak.IsLoaded()) throw std::runtime_error("The camera library libnolmak is not loaded.");
  return FNolmak;
}

TDiscoveryCore::~TDiscoveryCore() = default;

// ---- Start-up, settings and close -------------------------------------------------------

void TDiscoveryCore::FormCreate() {
  FNetworkIF.clear();
  FUpdateFileV2.clear();
  FUpdateFileKIVO.clear();
  FModified = false;
  FillNICList();
  FPuttyInfo.ToolFolder = DefaultToolFolder(FExecutableFolder);
  // Each step is guarded on its own, so a settings file that cannot be read still leaves a
  // family and an interface chosen.
  auto guarded = [this](auto step) {
    try {
      step();
    } catch (const std::exception& e) {
      FUI.ShowError(QString::fromLocal8Bit(e.what()));
    }
  };
  guarded([this] { LoadSettings(FSettingsPath); });
  guarded([this] { SelectANPRType(FANPRType); });
  guarded([this] { SelectNIC(FNetworkIF); });
  UpdateControls();
}

void TDiscoveryCore::FormClose() {
  try {
    SaveSettings(FSettingsPath);
  } catch (...) {
    // Settings that cannot be written must not keep the program from ending.
  }
}

void TDiscoveryCore::LoadSettings(const QString& path) {
  TStoredSettings stored;
  stored.NetworkIF = FNetworkIF;
  stored.PuttyPath = FPuttyInfo.ToolFolder;
  stored.UpdateFileV2 = FUpdateFileV2;
  stored.UpdateFileKIVO = FUpdateFileKIVO;
  stored.Load(path);
  FANPRType = stored.ANPRType;
  FNetworkIF = stored.NetworkIF;
  FPuttyInfo.ToolFolder = stored.PuttyPath;
  FUpdateFileV2 = stored.UpdateFileV2;
  FUpdateFileKIVO = stored.UpdateFileKIVO;
  FUser = stored.UserName;
  FPassword = stored.Password;
  emit LoginLoaded();
}

void TDiscoveryCore::SaveSettings(const QString& path) const {
  TStoredSettings stored;
  stored.ANPRType = FANPRType;
  stored.NetworkIF = FNetworkIF;
  stored.PuttyPath = FPuttyInfo.ToolFolder;
  stored.UpdateFileV2 = FUpdateFileV2;
  stored.UpdateFileKIVO = FUpdateFileKIVO;
  stored.UserName = FUser;
  stored.Password = FPassword;
  stored.Save(path);
}

void TDiscoveryCore::SelectANPRType(std::int32_t value) {
  FANPRType = ANPRTypeFromStored(value);
  const int rows = int(ANPRTypeTexts().size());
  emit FamilySelected(FANPRType < rows ? FANPRType : -1);
}

void TDiscoveryCore::FillNICList() {
  ListLocalInterfaces(FInterfaces);
  TNetworkInterface fixed;
  fixed.IPAddress = QLatin1String(FixedNICAddress);
  FInterfaces.append(fixed);
  emit InterfacesListed();
}

void TDiscoveryCore::SelectNIC(const QString& address) {
  QStringList rows;
  for (const TNetworkInterface& nic : FInterfaces) rows.append(nic.IPAddress);
  FNICIndex = NICIndexOf(rows, address);
  if (FNICIndex >= 0) FNetworkIF = FInterfaces[FNICIndex].IPAddress;
  emit InterfaceSelected(FNICIndex);
}

void TDiscoveryCore::EditNICListChange(int row) {
  if (row < 0 || row >= FInterfaces.size()) return;
  FNetworkIF = FInterfaces[row].IPAddress;
  SelectNIC(FNetworkIF);
}

void TDiscoveryCore::SetUser(const QString& user) { FUser = user; }

void TDiscoveryCore::SetPassword(const QString& password) { FPassword = password; }

// ---- Device table and settings panel ------------------------------------------------------

void TDiscoveryCore::AddOrUpdateDevice(const TNetWorkInfo& info) {
  const TNetWorkInfo copy = info;  // the caller's record may be FDevice, refilled below
  const int row = FDeviceTable.StoreDevice(copy);
  if (row < 0) return;
  emit DeviceSelected(row);  // the window's view follows before the panel is filled
  GridDevicesSelectCell(colSN, row);
}

void TDiscoveryCore::GridDevicesSelectCell(int /*column*/, int row) {
  if (row >= 0 && row < FDeviceTable.rowCount()) {
    FSelected = FDeviceTable.index(row, colSN);
    FDevice = FDeviceTable.ReadDevice(row);
    ShowDeviceSettings(FDevice);
  } else {
    FSelected = QPersistentModelIndex();
  }
  UpdateControls();
}

void TDiscoveryCore::ShowDeviceSettings(const TNetWorkInfo& info) {
  const TNetWorkInfo copy = info;
  FModified = false;
  FPanel.DHCP = copy.DHCP;
  FPanel.HostName = copy.HostName;
  FPanel.MACAddress = copy.MACAddress;
  FillAddress(copy.IPAddress, FPanel.IP);
  FillAddress(copy.NetMask, FPanel.NM);
  FillAddress(copy.Gateway, FPanel.GW);
  emit SettingsPanelFilled();
  UpdateControls();
}

void TDiscoveryCore::OnInputChanged(const TSettingsPanel& panel) {
  FPanel = panel;
  FModified = true;
  UpdateControls();
}

void TDiscoveryCore::btnCancelIPClick() { ShowDeviceSettings(FDevice); }

bool TDiscoveryCore::IsOneSelected() const { return FSelected.isValid(); }

int TDiscoveryCore::SelectedRow() const { return FSelected.isValid() ? FSelected.row() : -1; }

TControlStates TDiscoveryCore::ControlStates() const {
  TControlInputs in;
  in.One = IsOneSelected();
  in.Family = FDevice.ANPRType;
  in.HasMAC = !FDevice.MACAddress.isEmpty();
  in.DHCP = FPanel.DHCP;
  in.Invalid = FPanel.Invalid();
  in.Modified = FModified;
  in.UpdateFileV2Exists = FileExists(FUpdateFileV2);
  in.UpdateFileKIVOExists = FileExists(FUpdateFileKIVO);
  return ComputeControlStates(in);
}

void TDiscoveryCore::UpdateControls() { emit ControlsChanged(); }

// ---- Commands ---------------------------------------------------------------------------

void TDiscoveryCore::BindKordexTransport(const QString& address) { FFormWendaro->SetLocalAddress(address); }

void TDiscoveryCore::btnDiscoverClick() {
  TCommandScope scope(*this);
  if (!scope.Entered()) return;
  // The family and the interface are taken once: the user may pick others while it runs.
  const std::int32_t family = FANPRType;
  const QString network = FNetworkIF;
  FUI.ShowBusy(QStringLiteral("Searching for cameras . . ."));
  try {
    FDeviceTable.Clear();
    GridDevicesSelectCell(-1, -1);
    BindKordexTransport(network);
    const auto add = [this](const TNetWorkInfo& info) { AddOrUpdateDevice(info); };
    if (family == ANPR_ANY || family == ANPR_KORDEX) FKordex->SearchKordexDevices();
    if (family == ANPR_ANY || family == ANPR_KORDEX_V2) SearchKordexV2Devices(Nolmak(), FUI, network, add);
    if (family == ANPR_ANY || family == ANPR_KIVO) {
      FFormKIVO->StartSearch(network, 1500, add);
      while (FFormKIVO->IsSearching()) FUI.WaitForEvents(1500);
    }
  } catch (const std::exception& e) {
    FUI.HideBusy();
    FUI.ShowError(QString::fromLocal8Bit(e.what()));
    return;
  }
  FUI.HideBusy();
}

bool TDiscoveryCore::RefusedForConflict() {
  const QString conflict = IsOneSelected() ? FDeviceTable.Conflict(SelectedRow()) : QString();
  if (conflict.isEmpty()) return false;
  FUI.ShowError(QStringLiteral("Error: ") + conflict);
  return true;
}

void TDiscoveryCore::btnSetIPClick() {
  if (!FModified) return;
  TCommandScope scope(*this);
  if (!scope.Entered()) return;
  if (RefusedForConflict()) return;
  const QString mac = FDevice.MACAddress;
  TNetWorkInfo settings;
  settings.HostName = FPanel.HostName;
  settings.DHCP = FPanel.DHCP;
  settings.IPAddress = Joined(FPanel.IP);
  settings.NetMask = Joined(FPanel.NM);
  settings.Gateway = Joined(FPanel.GW);
  try {
    switch (FDevice.ANPRType) {
      case ANPR_KORDEX:
        if (!FKordex->WriteKordexNetworkSettings(mac, settings))
          FUI.ShowError(QStringLiteral("Error: failed to write network settings"));
        else if (FUI.Confirm(QStringLiteral("Network settings changed. Reboot now?")))
          FKordex->RebootKordexDevice(mac);
        break;
      case ANPR_KORDEX_V2:
        UpdateKordexV2Settings(mac, settings);
        break;
      default:
        break;
    }
  } catch (const std::exception& e) {
    FUI.ShowError(QString::fromLocal8Bit(e.what()));
  }
}

void TDiscoveryCore::UpdateKordexV2Settings(const QString& mac, const TNetWorkInfo& settings) {
  if (SetKordexV2NetworkSettings(Nolmak(), FNetworkIF, mac, settings.DHCP, settings.IPAddress, settings.NetMask,
                                 settings.Gateway))
    FUI.ShowInformation(QStringLiteral("Network settings changed."));
  else
    FUI.ShowError(QStringLiteral("Error: failed to set network settings"));
}

void TDiscoveryCore::btnWebConfigClick() {
  if (!IsOneSelected()) return;
  FUI.OpenWebPage(QStringLiteral("http://") + FDeviceTable.Cell(SelectedRow(), colIPADDR));
}

void TDiscoveryCore::btnAddDeviceClick() {
  TCommandScope scope(*this);
  if (!scope.Entered()) return;
  TNetWorkInfo info;
  if (FUI.AskNewDevice(info)) AddOrUpdateDevice(info);
}

void TDiscoveryCore::ChooseUpdateFile(QString& member, const QString& what, const QString& filter) {
  // A running update has taken its file; a choice now would only mislead.
  if (FCommandRunning) return;
  const QString title = QLatin1String(ApplicationTitle) + QStringLiteral("  -  Open ") + what;
  const QString folder = member.isEmpty() ? QDir::currentPath() : QFileInfo(member).absolutePath();
  const QString chosen = FUI.ChooseFile(title, filter, folder);
  if (chosen.isEmpty()) return;
  member = FileExists(chosen) ? chosen : QString();
  UpdateControls();
}

void TDiscoveryCore::btnBrowseV2Click() {
  ChooseUpdateFile(FUpdateFileV2, QStringLiteral("gpg file"),
                   QStringLiteral("GPG file (*.gpg) | *.gpg|Any file (*.*)|*.*"));
}

void TDiscoveryCore::btnBrowseKIVOClick() {
  ChooseUpdateFile(FUpdateFileKIVO, QStringLiteral("KIVO file"),
                   QStringLiteral("ANPR KIVO update file (*.sh) | *.sh|Any file (*.*)|*.*"));
}

void TDiscoveryCore::btnUpdateV2Click() {
  TCommandScope scope(*this);
  if (!scope.Entered()) return;
  if (RefusedForConflict()) return;
  if (!FUI.Confirm(QStringLiteral("Update will take a few minutes. Update now?"))) return;
  FUI.ShowBusy(QStringLiteral("Update busy. This will take few minutes"));
  bool ok = false;
  try {
    ok = FKordexV2Update && FKordexV2Update(FDevice.MACAddress, FUpdateFileV2);
  } catch (const std::exception&) {
    ok = false;  // whatever went wrong, the update did not happen: the user is told so below
  }
  FUI.HideBusy();
  if (ok)
    FUI.ShowInformation(QStringLiteral("Update finished. Device is rebooting ..."));
  else
    FUI.ShowError(QStringLiteral("Error: failed to update OS"));
}

void TDiscoveryCore::btnUpdateKIVOClick() {
  TCommandScope scope(*this);
  if (!scope.Entered()) return;
  if (RefusedForConflict()) return;
  if (!FileExists(FUpdateFileKIVO)) {
    FUI.ShowError(QStringLiteral("Error: update file must be specified"));
    emit FocusRequested(TFocusField::UpdateFileKIVO);
    return;
  }
  if (FUser.isEmpty()) {
    FUI.ShowError(QStringLiteral("Error: username must be specified"));
    emit FocusRequested(TFocusField::User);
    return;
  }
  if (FPassword.isEmpty()) {
    FUI.ShowError(QStringLiteral("Error: password must be specified"));
    emit FocusRequested(TFocusField::Password);
    return;
  }
  FPuttyInfo.User = FUser;
  FPuttyInfo.Password = FPassword;
  FPuttyInfo.Host = FDevice.IPAddress;
  if (!FUI.Confirm(QStringLiteral("Update will take several minutes. Update now?"))) return;
  try {
    FFormKIVO->UpdateDevice(FPuttyInfo, FUpdateFileKIVO);
  } catch (const std::exception& e) {
    FUI.ShowError(QString::fromLocal8Bit(e.what()));
  }
}
