#include "cli/UCliCommands.h"

#include "cli/UCliFormat.h"
#include "cli/UTerminalUserInterface.h"
#include "base/UText.h"
#include "core/UDiscoveryCore.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

namespace {

std::array<QString, 4> AddressParts(const QString& address) {
  const QStringList parts = address.split(QLatin1Char('.'));
  return {parts.value(0), parts.value(1), parts.value(2), parts.value(3)};
}

bool SameMAC(const QString& a, const QString& b) {
  return TDeviceTableModel::NormalisedMAC(a).compare(TDeviceTableModel::NormalisedMAC(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

TCliCommands::TCliCommands(TDiscoveryCore& core, TTerminalUserInterface& ui, QIODevice& out)
    : FCore(core), FUI(ui), FOut(out) {}

int TCliCommands::Run(const TCliOptions& options) {
  FOptions = options;
  // Reads the settings and lists the interfaces, as the window's start does; an unreadable
  // settings file is shown and the defaults stand, as there.
  FCore.FormCreate();
  switch (options.Command) {
    case TCliCommand::Interfaces: return Interfaces();
    case TCliCommand::Search: return Search();
    case TCliCommand::SetIP: return SetIP();
    case TCliCommand::Update: return Update();
    case TCliCommand::None: break;
  }
  return CliExitUsage;
}

int TCliCommands::Usage(const QString& text) {
  FUI.Note(CliCommandName(FOptions.Command) + QStringLiteral(": ") + text);
  return CliExitUsage;
}

int TCliCommands::Failed(const QString& text) {
  FUI.Note(CliCommandName(FOptions.Command) + QStringLiteral(": ") + text);
  return CliExitFailed;
}

bool TCliCommands::FailedSince(int failures, int refusals) const {
  return FUI.Failures() > failures || FUI.Refusals() > refusals;
}

QString TCliCommands::CameraName() const {
  return (FOptions.TargetKind == TCliTargetKind::MAC ? QStringLiteral("the camera with the MAC address ")
                                                     : QStringLiteral("the camera with the IP address ")) +
         FOptions.Target;
}

int TCliCommands::Interfaces() {
  QString out;
  for (const TNetworkInterface& nic : FCore.FInterfaces) out += nic.IPAddress + QLatin1Char('\n');
  FOut.write(out.toUtf8());
  return CliExitOK;
}

bool TCliCommands::ChooseFamilyAndInterface(const QList<std::int32_t>& served) {
  if (!FOptions.Interface.isEmpty()) {
    int row = -1;
    for (int i = 0; i < FCore.FInterfaces.size() && row < 0; ++i)
      if (FCore.FInterfaces[i].IPAddress == FOptions.Interface) row = i;
    if (row < 0) {
      Usage(QStringLiteral("no interface of this PC has the address %1 (see 'vistello-cli interfaces')")
                .arg(FOptions.Interface));
      return false;
    }
    FCore.EditNICListChange(row);
  }
  // The window's family when the command serves it, else every family.
  std::int32_t family = FOptions.Family.value_or(FCore.FANPRType);
  if (!FOptions.Family && !served.contains(family)) family = ANPR_ANY;
  FCore.SelectANPRType(family);
  return true;
}

bool TCliCommands::RunSearch() {
  const int failures = FUI.Failures();
  FCore.btnDiscoverClick();
  return FUI.Failures() == failures;
}

int TCliCommands::Search() {
  if (!ChooseFamilyAndInterface({ANPR_ANY, ANPR_KORDEX, ANPR_KORDEX_V2, ANPR_KIVO})) return CliExitUsage;
  if (!RunSearch()) return CliExitFailed;
  FOut.write(FormatTable(DeviceTableRows(FCore.FDeviceTable), FOptions.Format).toUtf8());
  return CliExitOK;
}

int TCliCommands::SelectTarget() {
  const TDeviceTableModel& table = FCore.FDeviceTable;
  QList<int> rows;
  for (int row = 0; row < table.rowCount(); ++row) {
    if (FOptions.TargetKind == TCliTargetKind::MAC ? SameMAC(table.Cell(row, colMACADDR), FOptions.Target)
                                                   : table.Cell(row, colIPADDR) == FOptions.Target)
      rows << row;
  }
  if (rows.isEmpty()) {
    Failed(QStringLiteral("%1 did not answer the search (family %2, interface %3)")
               .arg(CameraName(), CliFamilyName(FCore.FANPRType), FCore.FNetworkIF));
    return -1;
  }
  if (rows.size() > 1) {
    // A MAC address given matches without regard to letter case, so it may match several rows.
    Failed((FOptions.TargetKind == TCliTargetKind::MAC
                ? QStringLiteral("%1 cameras have the MAC address %2; name the camera by its IP address")
                : QStringLiteral("%1 cameras have the IP address %2; name the camera by its MAC address"))
               .arg(rows.size())
               .arg(FOptions.Target));
    return -1;
  }
  FCore.GridDevicesSelectCell(colMACADDR, rows.first());
  return rows.first();
}

int TCliCommands::SetIP() {
  if (FOptions.HostName && FOptions.Family == ANPR_KORDEX_V2)
    return Usage(QStringLiteral("a KORDEX V2 camera's host name is not set here; leave out --hostname"));
  if (!ChooseFamilyAndInterface({ANPR_KORDEX, ANPR_KORDEX_V2})) return CliExitUsage;
  if (!RunSearch()) return CliExitFailed;
  if (SelectTarget() < 0) return CliExitFailed;

  // The settings panel as the user would edit it: filled from the camera, then changed.
  TSettingsPanel panel = FCore.Panel();
  panel.DHCP = FOptions.DHCP;
  if (!FOptions.IP.isEmpty()) panel.IP = AddressParts(FOptions.IP);
  if (!FOptions.NetMask.isEmpty()) panel.NM = AddressParts(FOptions.NetMask);
  if (!FOptions.Gateway.isEmpty()) panel.GW = AddressParts(FOptions.Gateway);
  if (FOptions.HostName) panel.HostName = *FOptions.HostName;
  FCore.OnInputChanged(panel);

  const TControlStates states = FCore.ControlStates();
  if (FCore.FDevice.ANPRType == ANPR_KIVO)
    return Failed(QStringLiteral("%1 is a KIVO camera, whose network settings are changed on its web page "
                                 "http://%2")
                      .arg(CameraName(), FCore.FDevice.IPAddress));
  if (!states.SetIPEnabled || !states.PanelIPADDRVisible)
    return Failed(QStringLiteral("the network settings of %1 cannot be set").arg(CameraName()));
  if (FOptions.HostName && !states.HostnameEnabled)
    return Failed(QStringLiteral("%1 is a %2 camera, whose host name is not set here; leave out --hostname")
                      .arg(CameraName(), ANPRTypeTexts().value(FCore.FDevice.ANPRType)));

  const int failures = FUI.Failures();
  FCore.btnSetIPClick();
  // A refused reboot question leaves the new settings written: not a failure.
  return FUI.Failures() > failures ? CliExitFailed : CliExitOK;
}

bool TCliCommands::ReadPassword(QString& password) {
  if (!FOptions.PasswordFile.isEmpty()) {
    QFile file(FOptions.PasswordFile);
    if (!file.open(QIODevice::ReadOnly)) {
      Usage(QStringLiteral("cannot read the password file %1: %2").arg(FOptions.PasswordFile, file.errorString()));
      return false;
    }
    password = FirstLine(file.readAll());
    if (password.isEmpty()) {
      Usage(QStringLiteral("missing password: the first line of %1 is empty").arg(FOptions.PasswordFile));
      return false;
    }
    return true;
  }
  if (StandardInputLine) password = FirstLine(StandardInputLine().value_or(QByteArray()));
  return true;
}

int TCliCommands::Update() {
  const QFileInfo file(FOptions.File);
  QFile probe(FOptions.File);
  if (!file.exists()) return Usage(QStringLiteral("cannot read the update file %1: no such file").arg(FOptions.File));
  if (!file.isFile()) return Usage(QStringLiteral("cannot read the update file %1: not a file").arg(FOptions.File));
  if (!probe.open(QIODevice::ReadOnly))
    return Usage(QStringLiteral("cannot read the update file %1: %2").arg(FOptions.File, probe.errorString()));
  probe.close();
  if (!ChooseFamilyAndInterface({ANPR_KORDEX_V2, ANPR_KIVO})) return CliExitUsage;

  // Only a KIVO camera needs the SSH login; a search of every family may still find one.
  const std::int32_t family = FCore.FANPRType;
  const QString user = FOptions.User.value_or(FCore.User());
  QString password;
  if (family != ANPR_KORDEX_V2 || !FOptions.PasswordFile.isEmpty()) {
    if (!ReadPassword(password)) return CliExitUsage;
  }
  if (family == ANPR_KIVO) {
    if (user.isEmpty()) return Usage(QStringLiteral("missing user: give --user U"));
    if (password.isEmpty())
      return Usage(QStringLiteral("missing password: give --password-file F or pipe it on standard input"));
  }

  if (!RunSearch()) return CliExitFailed;
  if (SelectTarget() < 0) return CliExitFailed;

  const int failures = FUI.Failures();
  const int refusals = FUI.Refusals();
  const QString path = file.absoluteFilePath();
  switch (FCore.FDevice.ANPRType) {
    case ANPR_KORDEX_V2:
      FCore.FUpdateFileV2 = path;
      if (!FCore.ControlStates().UpdateV2Enabled)
        return Failed(QStringLiteral("cannot read the update file %1").arg(FOptions.File));
      FCore.btnUpdateV2Click();
      break;
    case ANPR_KIVO:
      FCore.FUpdateFileKIVO = path;
      FCore.SetUser(user);
      FCore.SetPassword(password);
      FCore.btnUpdateKIVOClick();
      break;
    case ANPR_KORDEX:
      return Failed(QStringLiteral("%1 is a KORDEX camera, whose firmware is updated on its web page http://%2")
                        .arg(CameraName(), FCore.FDevice.IPAddress));
    default:
      return Failed(QStringLiteral("the family of %1 is not known").arg(CameraName()));
  }
  if (FUI.Refusals() > refusals) FUI.Note(QStringLiteral("update: nothing was updated"));
  return FailedSince(failures, refusals) ? CliExitFailed : CliExitOK;
}
