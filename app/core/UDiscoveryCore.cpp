#include "core/UDiscoveryCore.h"

#include "kivo/UExecute.h"
#include "kivo/UHostKeys.h"
#include "kivo/UKIVO.h"
#include "kordex/UKordexDevices.h"
#include "kordex/UWendaro.h"
#include "kordexv2/UWendaroV2.h"
#include "core/USettingsFile.h"
#include "core/UUpdateLog.h"
#include "base/UText.h"
#include "base/UUserInterface.h"
#include "core/UCameraBackEnd.h"
#include "core/UTableExport.h"
#include "core/UBatchUpdate.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSaveFile>
#include <QEventLoop>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <list>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

bool FileExists(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

// A connection attempt to a new address waits this long: a host on the camera's own network
// answers or refuses well within it.
constexpr int kProbeTimeoutMs = 500;
// Between two search rounds of a follow.
constexpr int kFollowPauseMs = 1000;
// How often a batch collects its jobs' states: a row's state is at most this late.
constexpr int kBatchPollMs = 20;

// What a family calls its firmware version in the follow's message.
QString FirmwareName(std::int32_t family) {
  return family == ANPR_KORDEX_V2 ? QCoreApplication::translate("TDiscoveryCore", "Image version") : QCoreApplication::translate("TDiscoveryCore", "Firmware version");
}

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

TNetworkSettings TSettingsPanel::Settings() const {
  TNetworkSettings settings;
  settings.HostName = HostName;
  settings.DHCP = DHCP;
  settings.IPAddress = Joined(IP);
  settings.NetMask = Joined(NM);
  settings.Gateway = Joined(GW);
  return settings;
}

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
    FCore.FStopFollowing = false;  // a close requested during the command holds to its end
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
  FBackEnds.push_back(MakeKIVOBackEnd(ui, HostKeyFilePath(settingsPath)));
}

void TDiscoveryCore::SetKordexV2Update(std::function<bool(const QString& mac, const QString& file)> update) {
  FKordexV2Update = std::move(update);
  auto backEnd = MakeBackEnd(ANPR_KORDEX_V2, FUI);
  for (auto& existing : FBackEnds)
    if (existing->Family() == ANPR_KORDEX_V2) {
      existing = std::move(backEnd);
      return;
    }
  FBackEnds.push_back(std::move(backEnd));
}

std::unique_ptr<TCameraBackEnd> TDiscoveryCore::MakeBackEnd(std::int32_t family, TUserInterface& ui) const {
  switch (family) {
    case ANPR_KORDEX: return MakeKordexBackEnd(ui);
    case ANPR_KORDEX_V2:
      return MakeKordexV2BackEnd(ui, [this]() -> const TNolmakLibrary& { return Nolmak(); }, FKordexV2Update);
    case ANPR_KIVO: return MakeKIVOBackEnd(ui, HostKeyFilePath(FSettingsPath));
    default: return nullptr;
  }
}

TCameraBackEnd* TDiscoveryCore::BackEnd(std::int32_t family) const {
  for (const auto& backEnd : FBackEnds)
    if (backEnd->Family() == family) return backEnd.get();
  return nullptr;
}

const TNolmakLibrary& TDiscoveryCore::Nolmak() const {
  if (!FNolmak.IsLoaded()) throw std::runtime_error(tr("The camera library libnolmak is not loaded.").toLocal8Bit().toStdString());
  return FNolmak;
}

TDiscoveryCore::~TDiscoveryCore() = default;

void TDiscoveryCore::StopForExit() {
  StopChildProcesses();
  StopFollowing();
}

void TDiscoveryCore::CleanUpAfterKilledRuns() { TToolSession::RemoveLeftBehind(); }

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
  guarded([this] { SelectFamily(FANPRType); });
  ReplaceGoneInterface();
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
  FBatchLimit = stored.BatchUpdates;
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

void TDiscoveryCore::SelectFamily(std::int32_t value) {
  FANPRType = ANPRTypeFromStored(value);
  const int rows = int(ANPRTypeTexts().size());
  emit FamilySelected(FANPRType < rows ? FANPRType : -1);
}

void TDiscoveryCore::FillNICList() {
  ListLocalInterfaces(FInterfaces);
  TNetworkInterface fixed;
  fixed.IPAddress = QLatin1String(FixedNICAddress);
  FInterfaces.append(fixed);
  FDeviceTable.SetInterfaces(FInterfaces);
  emit InterfacesListed();
}

void TDiscoveryCore::ReplaceGoneInterface() {
  FInterfaceNote.clear();
  if (FNetworkIF.isEmpty() || FNetworkIF == QLatin1String(AllNetworks)) return;
  const auto has = [this](const QString& address) {
    return std::any_of(FInterfaces.begin(), FInterfaces.end(), [&](const TNetworkInterface& nic) {
      return nic.IPAddress == address && address != QLatin1String(FixedNICAddress);
    });
  };
  // The fixed entry belongs to no interface: a search there can only fail. Without any real
  // interface it stays, as the list's only row.
  if (has(FNetworkIF) || FInterfaces.isEmpty() || !has(FInterfaces.first().IPAddress)) return;
  FInterfaceNote = QCoreApplication::translate("TDiscoveryCore", "The interface %1 chosen last is not on this PC: %2 is used instead")
                       .arg(FNetworkIF, FInterfaces.first().IPAddress);
  FNetworkIF = FInterfaces.first().IPAddress;
  emit InterfaceReplaced(FInterfaceNote);
}

QStringList TDiscoveryCore::NICRows() const {
  QStringList rows;
  for (const TNetworkInterface& nic : FInterfaces) rows.append(nic.IPAddress);
  rows.append(QLatin1String(AllNetworks));
  return rows;
}

void TDiscoveryCore::SelectNIC(const QString& address) {
  const QStringList rows = NICRows();
  FNICIndex = NICIndexOf(rows, address);
  if (FNICIndex >= 0) FNetworkIF = rows[FNICIndex];
  emit InterfaceSelected(FNICIndex);
}

void TDiscoveryCore::SelectInterface(int row) {
  const QStringList rows = NICRows();
  if (row < 0 || row >= rows.size()) return;
  FNetworkIF = rows[row];
  SelectNIC(FNetworkIF);
}

void TDiscoveryCore::SetUser(const QString& user) { FUser = user; }

void TDiscoveryCore::SetPassword(const QString& password) { FPassword = password; }

QString& TDiscoveryCore::UpdateFileMember(std::int32_t family) {
  return CapabilitiesOf(family).UpdateNeedsLogin ? FUpdateFileKIVO : FUpdateFileV2;
}

const QString& TDiscoveryCore::UpdateFile(std::int32_t family) const {
  return const_cast<TDiscoveryCore*>(this)->UpdateFileMember(family);
}

void TDiscoveryCore::SetUpdateFile(std::int32_t family, const QString& path) {
  UpdateFileMember(family) = path;
  UpdateControls();
}

void TDiscoveryCore::SetToolFolder(const QString& folder) { FPuttyInfo.ToolFolder = folder; }

// ---- Device table and settings panel ------------------------------------------------------

void TDiscoveryCore::AddOrUpdateDevice(const TNetWorkInfo& info) {
  TNetWorkInfo copy = info;  // the caller's record may be FDevice, refilled below
  // A camera added by hand, or by a back-end that does not know, is reached from the chosen
  // interface.
  if (copy.Network.isEmpty() && !SearchesAllNetworks()) copy.Network = FNetworkIF;
  const int row = FDeviceTable.StoreDevice(copy);
  if (row < 0) return;
  emit DeviceSelected(row);  // the window's view follows before the panel is filled
  SelectDevice(row);
}

void TDiscoveryCore::SelectDevice(int row) {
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

void TDiscoveryCore::EditPanel(const TSettingsPanel& panel) {
  FPanel = panel;
  FModified = true;
  UpdateControls();
}

void TDiscoveryCore::CancelPanelEdit() { ShowDeviceSettings(FDevice); }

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

TOutcome TDiscoveryCore::Search() {
  TCommandScope scope(*this);
  if (!scope.Entered()) return TOutcome::NotRunNow();
  // An adapter plugged in since the last search is searched too; the choice stays.
  FillNICList();
  SelectNIC(FNetworkIF);
  // The family and the interface are taken once: the user may pick others while it runs.
  const std::int32_t family = FANPRType;
  const QStringList networks = SearchesAllNetworks() ? UpAddresses(FInterfaces) : QStringList{FNetworkIF};
  FUI.ShowBusy(QCoreApplication::translate("TDiscoveryCore", "Searching for cameras . . ."));
  try {
    FDeviceTable.Clear();
    SelectDevice(-1);
    SearchNetworks(family, networks);
  } catch (const std::exception& e) {
    FUI.HideBusy();
    return Fail(QString::fromLocal8Bit(e.what()));
  }
  FUI.HideBusy();
  return TOutcome::Ok();
}

void TDiscoveryCore::SearchNetworks(std::int32_t family, const QStringList& networks) {
  // Each network's sink lives as long as the runs that deliver into it.
  std::list<TDeviceCallback> sinks;
  std::vector<std::unique_ptr<TSearchRun>> runs;
  // A run that cannot start ends the search: the others must not answer into a table that
  // the failure leaves.
  struct TCancelAll {
    std::vector<std::unique_ptr<TSearchRun>>& runs;
    bool done = false;
    ~TCancelAll() {
      if (!done)
        for (auto& run : runs) run->Cancel();
    }
  } cancelAll{runs};
  for (const QString& network : networks) {
    const TDeviceCallback& add = sinks.emplace_back([this, network](const TNetWorkInfo& info) {
      TNetWorkInfo found = info;
      found.Network = network;
      AddOrUpdateDevice(found);
    });
    for (TANPRType each : SearchOrder())
      if (family == ANPR_ANY || family == each)
        if (TCameraBackEnd* backEnd = BackEnd(each)) runs.push_back(backEnd->StartSearch(network, add));
  }
  // Every run does its due work in each round; the search ends with the last answer window.
  constexpr int kRoundMs = 20;
  for (;;) {
    bool running = false;
    for (auto& run : runs) running = run->Running() || running;
    if (!running) break;
    FUI.WaitForEvents(kRoundMs);
  }
  cancelAll.done = true;
  // Answers arrive interleaved; the table is shown as a search of one family after the other
  // lists it, and the selection is where such a search leaves it: on the last row.
  FDeviceTable.OrderByFamily(SearchOrder());
  if (const int last = FDeviceTable.rowCount() - 1; last >= 0) {
    emit DeviceSelected(last);
    SelectDevice(last);
  }
}

QString TDiscoveryCore::CommandNetwork(const TNetWorkInfo& camera) const {
  if (!camera.Network.isEmpty()) return camera.Network;
  return SearchesAllNetworks() ? QString() : FNetworkIF;
}

TOutcome TDiscoveryCore::Fail(const QString& text) { return Fail(text, FUI); }

TOutcome TDiscoveryCore::Fail(const QString& text, TUserInterface& shownBy) {
  shownBy.ShowError(text);
  return TOutcome::Failure(text);
}

QString TDiscoveryCore::ConflictRefusal(const TNetWorkInfo& camera) const {
  const QString conflict = FDeviceTable.ConflictOfMAC(camera.MACAddress);
  return conflict.isEmpty() ? QString() : QCoreApplication::translate("TDiscoveryCore", "Error: %1").arg(conflict);
}

TOutcome TDiscoveryCore::ApplyNetworkSettings(const TNetWorkInfo& camera, const TNetworkSettings& settings) {
  TCommandScope scope(*this);
  if (!scope.Entered()) return TOutcome::NotRunNow();
  if (const QString refusal = ConflictRefusal(camera); !refusal.isEmpty()) return Fail(refusal);
  const TFamilyCapabilities& can = CapabilitiesOf(camera.ANPRType);
  TCameraBackEnd* backEnd = BackEnd(camera.ANPRType);
  if (!can.NetworkSettings || backEnd == nullptr) return TOutcome::NotRunNow();
  if (!settings.DHCP) {
    const TAddressChange change{camera.MACAddress, camera.IPAddress, settings.IPAddress, settings.NetMask,
                                settings.Gateway};
    const THostProbe probe = [this](const QString& address) {
      if (FHostProbe) return ProbeAside(FHostProbe, address, FUI);
      return ProbeAside([](const QString& at) { return ProbeHost(at, kProbeTimeoutMs); }, address, FUI);
    };
    if (const QString found = AddressRefusal(change, FDeviceTable, probe); !found.isEmpty()) {
      const QString refusal = QCoreApplication::translate("TDiscoveryCore", "Error: the new address is refused: %1.").arg(found);
      if (!FUI.ConfirmRisk(TUserInterface::TRisk::AddressInUse,
                           QCoreApplication::translate("TDiscoveryCore", "%1\n\nSend the settings all the same?").arg(refusal)))
        return TOutcome::Failure(refusal);
    }
  }
  // Where the camera is to answer once the settings took effect; with DHCP, wherever it may.
  const QString movedTo = settings.DHCP ? QString() : settings.IPAddress;
  TNetWorkInfo values;
  values.HostName = settings.HostName;
  values.DHCP = settings.DHCP;
  values.IPAddress = settings.IPAddress;
  values.NetMask = settings.NetMask;
  values.Gateway = settings.Gateway;
  const QString network = CommandNetwork(camera);
  try {
    const TStepResult applied = backEnd->ApplyNetworkSettings(network, camera.MACAddress, values);
    if (!applied.Done) return Fail(applied.Error);
    if (!can.RebootAfterSettings) {
      FUI.ShowInformation(QCoreApplication::translate("TDiscoveryCore", "Network settings changed."));
      return FollowCamera(camera, camera.Firmware, movedTo, FUI);
    }
    // Declined, the settings wait in the camera for its next reboot: it has not moved yet.
    if (!FUI.Confirm(QCoreApplication::translate("TDiscoveryCore", "Network settings changed. Reboot now?"))) return TOutcome::Ok();
    const TStepResult rebooted = backEnd->Reboot(network, camera.MACAddress);
    if (!rebooted.Done) return TOutcome::Failure(rebooted.Error);
    return FollowCamera(camera, camera.Firmware, movedTo, FUI);
  } catch (const std::exception& e) {
    return Fail(QString::fromLocal8Bit(e.what()));
  }
}

TOutcome TDiscoveryCore::OpenWebPage(const TNetWorkInfo& camera) {
  FUI.OpenWebPage(QStringLiteral("http://") + camera.IPAddress);
  return TOutcome::Ok();
}

TOutcome TDiscoveryCore::ExportTable(const QString& path) {
  QSaveFile file(path);
  const QByteArray csv = TableCSV(DeviceTableRows(FDeviceTable)).toUtf8();
  if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size() || !file.commit())
    return Fail(QCoreApplication::translate("TDiscoveryCore", "Error: cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
  return TOutcome::Ok();
}

TOutcome TDiscoveryCore::AddDevice() {
  TCommandScope scope(*this);
  if (!scope.Entered()) return TOutcome::NotRunNow();
  TNetWorkInfo info;
  if (!FUI.AskNewDevice(info)) return TOutcome::DeclinedByUser();
  AddOrUpdateDevice(info);
  return TOutcome::Ok();
}

void TDiscoveryCore::ChooseUpdateFile(std::int32_t family) {
  // A running update has taken its file; a choice now would only mislead.
  if (FCommandRunning) return;
  const bool kivo = CapabilitiesOf(family).UpdateNeedsLogin;
  const QString what = kivo ? QCoreApplication::translate("TDiscoveryCore", "KIVO file") : QCoreApplication::translate("TDiscoveryCore", "gpg file");
  const QString filter = kivo ? QCoreApplication::translate("TDiscoveryCore", "ANPR KIVO update file (*.sh) | *.sh|Any file (*.*)|*.*")
                              : QCoreApplication::translate("TDiscoveryCore", "GPG file (*.gpg) | *.gpg|Any file (*.*)|*.*");
  QString& member = UpdateFileMember(family);
  const QString title = QCoreApplication::translate("TDiscoveryCore", "%1  -  Open %2").arg(QLatin1String(ApplicationTitle), what);
  const QString folder = member.isEmpty() ? QDir::currentPath() : QFileInfo(member).absolutePath();
  const QString chosen = FUI.ChooseFile(title, filter, folder);
  if (chosen.isEmpty()) return;
  member = FileExists(chosen) ? chosen : QString();
  UpdateControls();
}

TOutcome TDiscoveryCore::UpdateFirmware(const TNetWorkInfo& camera, const QString& file) {
  TCommandScope scope(*this);
  if (!scope.Entered()) return TOutcome::NotRunNow();
  if (const QString refusal = ConflictRefusal(camera); !refusal.isEmpty()) return Fail(refusal);
  const TFamilyCapabilities& can = CapabilitiesOf(camera.ANPRType);
  TCameraBackEnd* backEnd = BackEnd(camera.ANPRType);
  if (!can.Update || backEnd == nullptr) return TOutcome::NotRunNow();
  if (can.UpdateNeedsLogin) {
    if (const auto failed = CheckLogin(file)) return *failed;
    FPuttyInfo.Host = camera.IPAddress;
    FPuttyInfo.MACAddress = camera.MACAddress;
  }
  if (!FUI.Confirm(can.UpdateQuestionText())) return TOutcome::DeclinedByUser();
  // Everything the update shows from here on is kept in its log, and the final message names
  // the log; the password is masked in it.
  TUpdateLog log(FUI, camera.MACAddress, can.UpdateNeedsLogin ? FPassword : QString());
  try {
    // Read before the camera goes away, so the follow can tell whether the version changed.
    const QString before = FirmwareNow(*backEnd, camera);
    const QString after = backEnd->AddressAfterReboot(CommandNetwork(camera), camera);
    const TStepResult updated = backEnd->Update(CommandNetwork(camera), camera, file, FPuttyInfo, log);
    if (!updated.Done)
      return updated.Error.isEmpty() ? TOutcome::Failure(updated.Error) : Fail(updated.Error, log);
    // A family that shows its own outcome has told the user already.
    if (!can.UpdateNeedsLogin) log.ShowInformation(QCoreApplication::translate("TDiscoveryCore", "Update finished. Device is rebooting ..."));
    return FollowCamera(camera, before, after, log);
  } catch (const std::exception& e) {
    return Fail(QString::fromLocal8Bit(e.what()), log);
  }
}

std::optional<TOutcome> TDiscoveryCore::CheckLogin(const QString& file) {
  const auto missing = [this](const char* text, TFocusField field) {
    const TOutcome outcome = Fail(tr(text));
    emit FocusRequested(field);
    return outcome;
  };
  if (!FileExists(file)) return missing(QT_TR_NOOP("Error: update file must be specified"), TFocusField::UpdateFileKIVO);
  if (FUser.isEmpty()) return missing(QT_TR_NOOP("Error: username must be specified"), TFocusField::User);
  if (FPassword.isEmpty()) return missing(QT_TR_NOOP("Error: password must be specified"), TFocusField::Password);
  FPuttyInfo.User = FUser;
  FPuttyInfo.Password = FPassword;
  return std::nullopt;
}

TOutcome TDiscoveryCore::Reboot(const TNetWorkInfo& camera) {
  TCommandScope scope(*this);
  if (!scope.Entered()) return TOutcome::NotRunNow();
  if (const QString refusal = ConflictRefusal(camera); !refusal.isEmpty()) return Fail(refusal);
  TCameraBackEnd* backEnd = BackEnd(camera.ANPRType);
  if (!CapabilitiesOf(camera.ANPRType).Reboot || backEnd == nullptr || camera.MACAddress.isEmpty())
    return TOutcome::NotRunNow();
  if (!FUI.Confirm(QCoreApplication::translate("TDiscoveryCore", "Reboot now?"))) return TOutcome::DeclinedByUser();
  try {
    const QString before = FirmwareNow(*backEnd, camera);
    const QString network = CommandNetwork(camera);
    const QString after = backEnd->AddressAfterReboot(network, camera);
    // KORDEX shows its reboot notice, or its error, itself; the follow tells the rest.
    const TStepResult rebooted = backEnd->Reboot(network, camera.MACAddress);
    if (!rebooted.Done) return rebooted.Error.isEmpty() ? TOutcome::Failure(rebooted.Error) : Fail(rebooted.Error);
    return FollowCamera(camera, before, after, FUI);
  } catch (const std::exception& e) {
    return Fail(QString::fromLocal8Bit(e.what()));
  }
}

QString TDiscoveryCore::FirmwareNow(TCameraBackEnd& backEnd, const TNetWorkInfo& camera) const {
  try {
    // A family asks its camera over the network (up to the library's time-out): the window
    // paints and answers meanwhile.
    const QString network = CommandNetwork(camera);
    return RunAside<QString>(FUI, [&] { return backEnd.ReadFirmware(network, camera); });
  } catch (const std::exception&) {
    return {};  // only the follow's message misses it; the command itself goes on
  }
}

TOutcome TDiscoveryCore::FollowCamera(const TNetWorkInfo& camera, const QString& firmwareBefore,
                                      const QString& address, TUserInterface& shownBy) {
  TCameraBackEnd* backEnd = BackEnd(camera.ANPRType);
  // A camera added by hand has no MAC address to be known by.
  if (!FFollowAfterCommand || MACIdentity(camera.MACAddress).isEmpty() || backEnd == nullptr)
    return TOutcome::Ok();
  std::optional<TNetWorkInfo> seen;
  const TOutcome waited = WaitForCamera(*backEnd, camera, CommandNetwork(camera), address, shownBy, seen);
  if (!waited.IsDone()) return waited;
  const int row = CameraBack(*seen, camera);
  if (row >= 0) {
    emit DeviceSelected(row);
    SelectDevice(row);
  }
  shownBy.ShowInformation(BackText(camera, firmwareBefore, *seen));
  return TOutcome::Ok();
}

TOutcome TDiscoveryCore::WaitForCamera(TCameraBackEnd& backEnd, const TNetWorkInfo& camera, const QString& network,
                                       const QString& address, TUserInterface& shownBy,
                                       std::optional<TNetWorkInfo>& seen) const {
  const QString mac = TDeviceTableModel::NormalisedMAC(camera.MACAddress);
  const int timeoutMs = std::max(0, FFollowTimeoutMs.value_or(CapabilitiesOf(camera.ANPRType).FollowTimeoutMs));
  const int seconds = (timeoutMs + 999) / 1000;
  const QString where = address.isEmpty() ? QString() : QCoreApplication::translate("TDiscoveryCore", " at %1").arg(SafeText(address));
  const auto failed = [&](const QString& text) {
    shownBy.ShowError(text);
    return TOutcome::Failure(text);
  };
  const TDeviceCallback sink = [&](const TNetWorkInfo& info) {
    // Only the camera followed counts, and after new settings only at its new address.
    if (!seen && SameMAC(info.MACAddress, mac) &&
        (address.isEmpty() || info.IPAddress == address))
      seen = info;
  };
  QElapsedTimer clock;
  clock.start();
  const auto over = [&] { return seen.has_value() || FStopFollowing || clock.elapsed() >= timeoutMs; };
  // The MAC address is the camera's own text: shown, not obeyed.
  const QString shown = SafeText(mac);
  shownBy.ShowBusy(QCoreApplication::translate("TDiscoveryCore", "Waiting for the camera %1 to answer%2 (up to %3 s) . . .").arg(shown, where).arg(seconds));
  try {
    for (;;) {
      if (FFollowSearch)
        FFollowSearch(camera, network, sink);
      else
        backEnd.FollowRound(network, camera, sink, over);
      if (over()) break;
      shownBy.AppendProgress(QCoreApplication::translate("TDiscoveryCore", "No answer yet after %1 s of up to %2 s").arg(clock.elapsed() / 1000).arg(seconds));
      shownBy.WaitForEvents(int(std::min<qint64>(kFollowPauseMs, timeoutMs - clock.elapsed())));
    }
  } catch (const std::exception& e) {
    shownBy.HideBusy();
    return failed(QString::fromLocal8Bit(e.what()));
  }
  shownBy.HideBusy();
  if (!seen && FStopFollowing)
    return TOutcome::Failure(QCoreApplication::translate("TDiscoveryCore", "Error: the camera %1 was not followed to its end").arg(shown));
  if (!seen) return failed(QCoreApplication::translate("TDiscoveryCore", "Error: the camera %1 did not answer%2 within %3 s").arg(shown, where).arg(seconds));
  return TOutcome::Ok();
}

int TDiscoveryCore::CameraBack(TNetWorkInfo seen, const TNetWorkInfo& camera) {
  if (seen.Network.isEmpty()) seen.Network = CommandNetwork(camera);
  return FDeviceTable.MoveDevice(seen);
}

QString TDiscoveryCore::BackText(const TNetWorkInfo& camera, const QString& firmwareBefore, const TNetWorkInfo& seen) {
  const QString mac = TDeviceTableModel::NormalisedMAC(camera.MACAddress);
  // Every value here is the camera's own text: each stays within its line.
  QString text = QCoreApplication::translate("TDiscoveryCore", "The camera %1 is back at %2.").arg(SafeText(mac), SafeText(seen.IPAddress));
  if (!firmwareBefore.isEmpty() || !seen.Firmware.isEmpty()) {
    const QString unknown = QCoreApplication::translate("TDiscoveryCore", "not known");
    text += QCoreApplication::translate("TDiscoveryCore", "\n%1 before: %2\n%1 after: %3")
                .arg(FirmwareName(camera.ANPRType), firmwareBefore.isEmpty() ? unknown : SafeText(firmwareBefore),
                     seen.Firmware.isEmpty() ? unknown : SafeText(seen.Firmware));
  }
  return text;
}

// ---- Batch update ----------------------------------------------------------------------

struct TDiscoveryCore::TBatchEnd final {
  bool Done = false;
  QString Text;                     // the reason of a failure
  QString Before;                   // the firmware version before the update
  std::optional<TNetWorkInfo> Seen;  // the camera as it answered again
};

// What the jobs of a batch hand to the core's thread, which collects it between its waits:
// everything crosses under the one lock, never through the event queues of the threads.
struct TDiscoveryCore::TBatchMailbox final {
  struct TQuestion {
    std::optional<TUserInterface::TRisk> Risk;  // none: a plain question
    QString Text;
    bool Answer = false;
    bool Answered = false;
  };
  std::mutex Lock;
  std::condition_variable Answered;
  std::vector<std::pair<QString, QString>> States;  // MAC address, state
  std::vector<TQuestion*> Questions;                // each waits on its job's thread
  std::vector<std::size_t> Updated;                     // jobs whose update has ended
  std::vector<std::pair<std::size_t, TBatchEnd>> Ends;  // job, how it ended
};

QString TDiscoveryCore::UpdateStatus(const QString& mac) const {
  return FUpdateStatus.value(MACIdentity(mac));
}

void TDiscoveryCore::SetUpdateStatus(const QString& mac, const QString& status) {
  const QString key = MACIdentity(mac);
  FUpdateStatus.insert(key, status);
  FDeviceTable.SetUpdateStatus(key, status);
  emit UpdateStatusChanged(key, status);
}

TDiscoveryCore::TBatchEnd TDiscoveryCore::RunBatchJob(const TNetWorkInfo& camera, const QString& network,
                                                      const QString& file, const TPuttyInfo& login,
                                                      const QString& secret, TBatchMailbox& mailbox,
                                                      std::size_t index) const {
  // The job's waits run on this thread's events.
  const QEventLoop dispatcher;
  const QString mac = camera.MACAddress;
  TBatchJobInterface ui(
      [&](const QString& status) {
        const std::lock_guard lock(mailbox.Lock);
        mailbox.States.emplace_back(mac, status);
      },
      [&](TUserInterface::TRisk* risk, const QString& text) {
        TBatchMailbox::TQuestion question{risk ? std::optional(*risk) : std::nullopt, text};
        std::unique_lock lock(mailbox.Lock);
        mailbox.Questions.push_back(&question);
        mailbox.Answered.wait(lock, [&] { return question.Answered; });
        return question.Answer;
      });
  TUpdateLog log(ui, mac, secret);
  TBatchEnd end;
  try {
    // A back-end of its own: no state is shared with the other cameras' jobs.
    const std::unique_ptr<TCameraBackEnd> backEnd = MakeBackEnd(camera.ANPRType, ui);
    try {
      end.Before = backEnd->ReadFirmware(network, camera);
    } catch (const std::exception&) {
      // only the final text misses it
    }
    TPuttyInfo info = login;
    info.Host = camera.IPAddress;
    info.MACAddress = camera.MACAddress;
    ui.ShowProgress(TProgressReading::Upload(0, 0, 0));
    const TStepResult updated = backEnd->Update(network, camera, file, info, log);
    {
      // The camera installs and reboots on its own from here: its place goes to the next one.
      const std::lock_guard lock(mailbox.Lock);
      mailbox.Updated.push_back(index);
    }
    if (!updated.Done) {
      if (!updated.Error.isEmpty()) ui.ShowError(updated.Error);
      end.Text = ui.Reason().isEmpty() ? QCoreApplication::translate("TDiscoveryCore", "the update failed") : ui.Reason();
      // The log that goes to support carries the cause, not only the family's words.
      log.ShowError(end.Text);
      return end;
    }
    if (!FFollowAfterCommand || MACIdentity(camera.MACAddress).isEmpty()) {
      end.Done = true;  // not followed, or nothing to follow it by
      return end;
    }
    ui.Rebooting();
    // A camera with a fixed address comes back there: an answer in its name from elsewhere is
    // not the camera followed.
    const TOutcome waited =
        WaitForCamera(*backEnd, camera, network, backEnd->AddressAfterReboot(network, camera), log, end.Seen);
    end.Done = waited.IsDone();
    end.Text = BatchReason(waited.Text);
  } catch (const std::exception& e) {
    end.Done = false;
    end.Text = BatchReason(QString::fromLocal8Bit(e.what()));
  }
  return end;
}

TOutcome TDiscoveryCore::UpdateBatch(const QList<TNetWorkInfo>& cameras, const QString& file, const QStringList& refused) {
  TCommandScope scope(*this);
  if (!scope.Entered() || cameras.isEmpty()) return TOutcome::NotRunNow();
  const std::int32_t family = cameras.first().ANPRType;
  if (std::any_of(cameras.begin(), cameras.end(), [&](const TNetWorkInfo& c) { return c.ANPRType != family; }))
    return Fail(QCoreApplication::translate("TDiscoveryCore", "Error: the cameras of a batch update must be of one family"));
  const TFamilyCapabilities& can = CapabilitiesOf(family);
  if (!can.Update || BackEnd(family) == nullptr) return TOutcome::NotRunNow();
  if (can.UpdateNeedsLogin) {
    if (const auto failed = CheckLogin(file)) return *failed;
  } else if (!FileExists(file)) {
    return Fail(QCoreApplication::translate("TDiscoveryCore", "Error: update file must be specified"));
  }
  if (!FUI.Confirm(can.UpdateQuestionText())) return TOutcome::DeclinedByUser();

  struct TJob {
    TNetWorkInfo Camera;
    std::thread Thread;
    bool Updated = false;  // its place is free for the next one
    bool Ended = false;
  };
  std::vector<TJob> jobs;
  for (const TNetWorkInfo& camera : cameras) jobs.push_back({camera, {}, false, false});
  FBatchFile = file;
  FBatchFailed.clear();
  int succeeded = 0;
  QStringList failures = refused;
  // A job ends on the core's thread: its row moves and its state is final.
  const auto ended = [&](TJob& job, const TBatchEnd& end) {
    job.Ended = true;
    const QString mac = job.Camera.MACAddress;
    const char* words = nullptr;
    QStringList details;
    if (end.Done) {
      ++succeeded;
      QString address = job.Camera.IPAddress;
      QString version;
      if (end.Seen) {
        const int row = CameraBack(*end.Seen, job.Camera);
        if (row >= 0 && row == SelectedRow()) SelectDevice(row);
        address = end.Seen->IPAddress;
        version = end.Seen->Firmware;
      }
      if (!end.Seen && !FFollowAfterCommand) {
        words = QT_TR_NOOP("updated, not followed");
      } else {
        words = version.isEmpty() ? QT_TR_NOOP("back online at %1") : QT_TR_NOOP("back online at %1, version %2");
        details = {address, version};
      }
    } else {
      FBatchFailed << mac;
      failures << QStringLiteral("%1: %2").arg(SafeText(mac), end.Text);
      words = QT_TR_NOOP("failed: %1");
      details = {end.Text};
    }
    // The row says it in the user's language; the line of vistello-cli for each camera, which
    // scripts read, keeps the English words around the details.
    const auto filled = [&details](const QString& form) {
      if (details.isEmpty()) return form;
      return details.size() == 2 && !details[1].isEmpty() ? form.arg(details[0], details[1]) : form.arg(details[0]);
    };
    SetUpdateStatus(mac, filled(tr(words)));
    emit BatchCameraEnded(MACIdentity(mac), job.Camera.IPAddress, end.Done, filled(QLatin1String(words)));
  };
  for (TJob& job : jobs) {
    // Two devices answering as one MAC address: an update by that address could reach either.
    if (const QString refusal = ConflictRefusal(job.Camera); !refusal.isEmpty())
      ended(job, TBatchEnd{false, refusal, {}, {}});
    else
      SetUpdateStatus(job.Camera.MACAddress, tr("queued"));
  }
  const QString secret = can.UpdateNeedsLogin ? FPassword : QString();
  const TPuttyInfo login = FPuttyInfo;
  TBatchMailbox mailbox;
  std::size_t next = 0;
  // At most the limit of updates run at once; a camera that reboots after its update is
  // followed beside them, as it takes nothing from the link.
  int updating = 0, running = 0;
  for (;;) {
    for (; updating < FBatchLimit && next < jobs.size(); ++next) {
      TJob& job = jobs[next];
      if (job.Ended) continue;
      ++updating;
      ++running;
      // The network is taken here: the user may choose another while the job runs.
      job.Thread = std::thread([this, &mailbox, index = next, camera = job.Camera, network = CommandNetwork(job.Camera),
                                file, login, secret] {
        TBatchEnd end = RunBatchJob(camera, network, file, login, secret, mailbox, index);
        const std::lock_guard lock(mailbox.Lock);
        mailbox.Ends.emplace_back(index, std::move(end));
      });
    }
    if (running == 0) break;
    FUI.WaitForEvents(kBatchPollMs);
    decltype(mailbox.States) states;
    decltype(mailbox.Questions) questions;
    decltype(mailbox.Updated) updated;
    decltype(mailbox.Ends) ends;
    {
      const std::lock_guard lock(mailbox.Lock);
      states.swap(mailbox.States);
      questions.swap(mailbox.Questions);
      updated.swap(mailbox.Updated);
      ends.swap(mailbox.Ends);
    }
    const auto freePlace = [&](TJob& job) {
      if (job.Updated) return;
      job.Updated = true;
      --updating;
    };
    for (const std::size_t index : updated) freePlace(jobs[index]);
    for (const auto& [mac, status] : states) SetUpdateStatus(mac, status);
    for (TBatchMailbox::TQuestion* question : questions) {
      const bool answer = question->Risk ? FUI.ConfirmRisk(*question->Risk, question->Text) : FUI.Confirm(question->Text);
      const std::lock_guard lock(mailbox.Lock);
      question->Answer = answer;
      question->Answered = true;
    }
    if (!questions.empty()) mailbox.Answered.notify_all();
    for (auto& [index, end] : ends) {
      jobs[index].Thread.join();
      freePlace(jobs[index]);  // a job that ended before its update had its place too
      --running;
      ended(jobs[index], end);
    }
  }
  const QString summary = QCoreApplication::translate("TDiscoveryCore", "Batch update: %1 of %2 cameras updated.").arg(succeeded).arg(jobs.size() + refused.size());
  if (failures.isEmpty()) {
    FUI.ShowInformation(summary);
    return TOutcome::Ok();
  }
  const QString failed = QCoreApplication::translate("TDiscoveryCore", "Failed: %1");
  QStringList lines{summary};
  for (const QString& failure : failures) lines << failed.arg(failure);
  return Fail(lines.join(QLatin1Char('\n')));
}

TOutcome TDiscoveryCore::RetryFailedUpdates() {
  QList<TNetWorkInfo> cameras;
  for (const QString& mac : FBatchFailed)
    for (int row = 0; row < FDeviceTable.rowCount(); ++row)
      if (SameMAC(FDeviceTable.Cell(row, colMACADDR), mac)) {
        cameras << FDeviceTable.ReadDevice(row);
        break;
      }
  return UpdateBatch(cameras, FBatchFile);
}
