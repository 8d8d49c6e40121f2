#include "core/UDiscoveryCore.h"

#include "core/UCameraBackEnd.h"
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
      FExecutableFolder(executableFolder) {
  setObjectName(QStringLiteral("DiscoveryCore"));
  FBackEnds.push_back(MakeKordexBackEnd(ui));
  SetKordexV2Update({});
  FBackEnds.push_back(MakeKIVOBackEnd(ui));
}

void TDiscoveryCore::SetKordexV2Update(std::function<bool(const QString& mac, const QString& file)> update) {
  auto backEnd = MakeKordexV2BackEnd(FUI, [this]() -> const TNolmakLibrary& { return Nolmak(); }, std::move(update));
  for (auto& existing : FBackEnds)
    if (existing->Family() == ANPR_KORDEX_V2) {
      existing = std::move(backEnd);
      return;
    }
  FBackEnds.push_back(std::move(backEnd));
}

TCameraBackEnd* TDiscoveryCore::BackEnd(std::int32_t family) const {
  for (const auto& backEnd : FBackEnds)
    if (backEnd->Family() == family) return backEnd.get();
  return nullptr;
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
    const auto add = [this](const TNetWorkInfo& info) { AddOrUpdateDevice(info); };
    // One family after the other, in the order of the family list; each waits out its own
    // answer window.
    for (TANPRType each : SearchOrder())
      if (family == ANPR_ANY || family == each)
        if (TCameraBackEnd* backEnd = BackEnd(each)) backEnd->Search(network, add, {});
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
  const TFamilyCapabilities& can = CapabilitiesOf(FDevice.ANPRType);
  TCameraBackEnd* backEnd = BackEnd(FDevice.ANPRType);
  if (!can.NetworkSettings || backEnd == nullptr) return;
  try {
    const TStepResult applied = backEnd->ApplyNetworkSettings(FNetworkIF, mac, settings);
    if (!applied.Done)
      FUI.ShowError(applied.Error);
    else if (!can.RebootAfterSettings)
      FUI.ShowInformation(QStringLiteral("Network settings changed."));
    else if (FUI.Confirm(QStringLiteral("Network settings changed. Reboot now?")))
      backEnd->Reboot(FNetworkIF, mac);
  } catch (const std::exception& e) {
    FUI.ShowError(QString::fromLocal8Bit(e.what()));
  }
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
  if (!FUI.Confirm(CapabilitiesOf(ANPR_KORDEX_V2).UpdateQuestion)) return;
  const TStepResult updated = BackEnd(ANPR_KORDEX_V2)->Update(FNetworkIF, FDevice, FUpdateFileV2, FPuttyInfo);
  if (updated.Done)
    FUI.ShowInformation(QStringLiteral("Update finished. Device is rebooting ..."));
  else
    FUI.ShowError(updated.Error);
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
  if (!FUI.Confirm(CapabilitiesOf(ANPR_KIVO).UpdateQuestion)) return;
  try {
    BackEnd(ANPR_KIVO)->Update(FNetworkIF, FDevice, FUpdateFileKIVO, FPuttyInfo);
  } catch (const std::exception& e) {
    FUI.ShowError(QString::fromLocal8Bit(e.what()));
  }
}
