/*
 * Carries out a parsed command line through the discovery core and turns each outcome into an exit
 * status. Run stores the options, sets whether cameras are followed, starts the core as the
 * window's start does, then dispatches. search, set-ip, update and reboot share one path:
 * ChooseFamilyAndInterface, a search, then SelectTarget to pin one row of the device table, whose
 * device the core then acts on. Tables and per-camera lines go to the output device; notes and
 * errors go through the terminal interface. Usage returns the wrong-command-line status, Failed
 * the failed-operation status.
 */
#include "cli/UCliCommands.h"

#include "cli/UCliFormat.h"
#include "cli/UTerminalUserInterface.h"
#include "core/UCameraBackEnd.h"
#include "base/UText.h"
#include "core/UDiscoveryCore.h"
#include "core/UTableExport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <algorithm>

namespace {

// The shortest round of search --wait-for.
constexpr qint64 kMinRoundMs = 1000;

}  // namespace

// Holds references only: the core, the interface and the output device must outlive this object.
TCliCommands::TCliCommands(TDiscoveryCore& core, TTerminalUserInterface& ui, QIODevice& out)
    : FCore(core), FUI(ui), FOut(out) {}

int TCliCommands::Run(const TCliOptions& options) {
  FOptions = options;
  // Set from --no-follow before any command runs, so set-ip, update and reboot all see it.
  FCore.SetFollowAfterCommand(!options.NoFollow);
  // Reads the settings and lists the interfaces, as the window's start does; an unreadable
  // settings file is shown and the defaults stand, as there.
  FCore.FormCreate();
  switch (options.Command) {
    case TCliCommand::Interfaces: return Interfaces();
    case TCliCommand::Search: return Search();
    case TCliCommand::SetIP: return SetIP();
    case TCliCommand::Update: return Update();
    case TCliCommand::Reboot: return Reboot();
    case TCliCommand::None: break;
  }
  // Only None reaches this line, and it gets the wrong-command-line status.
  return CliExitUsage;
}

// Prefixes the command's name, e.g. "reboot: ...", and returns the wrong-command-line status.
int TCliCommands::Usage(const QString& text) {
  FUI.Note(CliCommandName(FOptions.Command) + QStringLiteral(": ") + text);
  return CliExitUsage;
}

// Same prefix as Usage, but returns the failed-operation status.
int TCliCommands::Failed(const QString& text) {
  FUI.Note(CliCommandName(FOptions.Command) + QStringLiteral(": ") + text);
  return CliExitFailed;
}

// Picks the wording from TargetKind so the message names the camera the way the user typed it.
QString TCliCommands::CameraName() const {
  return (FOptions.TargetKind == TCliTargetKind::MAC
              ? QCoreApplication::translate("TCliCommands", "the camera with the MAC address %1")
              : QCoreApplication::translate("TCliCommands", "the camera with the IP address %1"))
      .arg(FOptions.Target);
}

int TCliCommands::Interfaces() {
  QString out;
  // One address a line, in the core's order. Nothing is written until the whole text is built.
  for (const TNetworkInterface& nic : FCore.Interfaces()) out += nic.IPAddress + QLatin1Char('\n');
  FOut.write(out.toUtf8());
  return CliExitOK;
}

bool TCliCommands::ChooseFamilyAndInterface(const QList<std::int32_t>& served) {
  // The core's note is shown only when --interface was not given, because only then does the
  // settings' interface stand.
  if (FOptions.Interface.isEmpty() && !FCore.InterfaceNote().isEmpty()) FUI.Note(FCore.InterfaceNote());
  if (FOptions.Interface == QLatin1String(CliAllInterfaces)) {
    // "all" was stored in this exact spelling by the parser, so exact comparison is enough here.
    FCore.SelectNIC(QLatin1String(AllNetworks));
  } else if (!FOptions.Interface.isEmpty()) {
    int row = -1;
    // Finds the first interface row whose address equals the given text exactly. If none matches,
    // it is a command-line mistake and returns the wrong-command-line status, not a failure.
    for (int i = 0; i < FCore.Interfaces().size() && row < 0; ++i)
      if (FCore.Interfaces()[i].IPAddress == FOptions.Interface) row = i;
    if (row < 0) {
      Usage(QCoreApplication::translate("TCliCommands", "no interface of this PC has the address %1 (see 'vistello-cli interfaces')")
                .arg(FOptions.Interface));
      return false;
    }
    FCore.SelectInterface(row);
  }
  // The window's family when the command serves it, else every family.
  std::int32_t family = FOptions.Family.value_or(FCore.Family());
  // An explicit --family was already checked against served by the parser. Without one, the
  // settings' family stands only if the command serves it; otherwise ANPR_ANY searches every
  // family.
  if (!FOptions.Family && !served.contains(family)) family = ANPR_ANY;
  FCore.SelectFamily(family);
  return true;
}

// True only when the core reports the search done; any other outcome ends the command as failed.
bool TCliCommands::RunSearch() { return FCore.Search().IsDone(); }

int TCliCommands::Search() {
  if (!ChooseFamilyAndInterface(CliFamiliesOf(TCliCommand::Search))) return CliExitUsage;
  if (FOptions.WaitFor) return WaitFor();
  if (!RunSearch()) return CliExitFailed;
  // The table is built from the whole device table in the format chosen by --format.
  FOut.write(FormatTable(DeviceTableRows(FCore.DeviceTable()), FOptions.Format).toUtf8());
  return CliExitOK;
}

int TCliCommands::WaitFor() {
  QStringList missing;
  // Drops repeats that SameMAC treats as equal, so one camera typed twice is waited for and
  // reported once.
  for (const QString& mac : FOptions.WaitForMACs)
    if (std::none_of(missing.begin(), missing.end(), [&](const QString& m) { return SameMAC(m, mac); })) missing << mac;
  const int seconds = FOptions.TimeoutSeconds.value_or(CliWaitForSeconds);
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    // Each round is a whole search, its answer window included.
    const qint64 roundStart = clock.elapsed();
    if (!RunSearch()) return CliExitFailed;
    // A MAC leaves the list once any search has shown it, so each camera needs to answer in only
    // one round, not in the last.
    missing.removeIf([this](const QString& mac) { return !RowsOf({mac, TCliTargetKind::MAC}).isEmpty(); });
    // The time is checked only after a whole search, so at least one search always runs, and the
    // last round can end past the limit.
    if (missing.isEmpty() || clock.elapsed() >= qint64(seconds) * 1000) break;
    FUI.Note(QCoreApplication::translate("TCliCommands", "search: not seen yet after %1 s of up to %2 s: %3")
                 .arg(clock.elapsed() / 1000)
                 .arg(seconds)
                 .arg(missing.join(QStringLiteral(", "))));
    // A round that ended at once (no answer window to wait for) does not make the rounds spin.
    if (const qint64 took = clock.elapsed() - roundStart; took < kMinRoundMs) FUI.WaitForEvents(int(kMinRoundMs - took));
  }
  // The last search's table is printed even when the time ran out, followed by the names of the
  // cameras not seen.
  FOut.write(FormatTable(DeviceTableRows(FCore.DeviceTable()), FOptions.Format).toUtf8());
  if (missing.isEmpty()) return CliExitOK;
  return Failed(QCoreApplication::translate("TCliCommands", "not seen within %1 s: %2").arg(seconds).arg(missing.join(QStringLiteral(", "))));
}

// MAC addresses are compared with SameMAC, IP addresses as exact text; every matching row index is
// returned.
QList<int> TCliCommands::RowsOf(const TCliTarget& target) const {
  const TDeviceTableModel& table = FCore.DeviceTable();
  QList<int> rows;
  for (int row = 0; row < table.rowCount(); ++row) {
    if (target.Kind == TCliTargetKind::MAC ? SameMAC(table.Cell(row, colMACADDR), target.Address)
                                           : table.Cell(row, colIPADDR) == target.Address)
      rows << row;
  }
  return rows;
}

// Gives the one matching row and selects it in the core, or -1 after reporting why. SetIP, Update
// and Reboot read FCore.Device() only after this succeeded.
int TCliCommands::SelectTarget() {
  const TDeviceTableModel& table = FCore.DeviceTable();
  const QList<int> rows = RowsOf({FOptions.Target, FOptions.TargetKind});
  if (rows.isEmpty()) {
    // The message names the family and interface actually searched, which may differ from the
    // command line after the ANPR_ANY fallback.
    Failed(QCoreApplication::translate("TCliCommands", "%1 did not answer the search (family %2, interface %3)")
               .arg(CameraName(), CliFamilyName(FCore.Family()), FCore.NetworkIF()));
    return -1;
  }
  if (rows.size() > 1) {
    // A MAC address given matches without regard to letter case, so it may match several rows.
    Failed((FOptions.TargetKind == TCliTargetKind::MAC
                ? QCoreApplication::translate("TCliCommands", "%1 cameras have the MAC address %2; name the camera by its IP address")
                : QCoreApplication::translate("TCliCommands", "%1 cameras have the IP address %2; name the camera by its MAC address"))
               .arg(rows.size())
               .arg(FOptions.Target));
    return -1;
  }
  // Two devices answering as the camera's MAC: whichever answered first holds the row, and its
  // family must not decide what is refused; no command reaches either of them.
  if (const QString refusal = FCore.ConflictRefusal(table.ReadDevice(rows.first())); !refusal.isEmpty()) {
    FUI.ShowError(refusal);
    return -1;
  }
  // Selecting the row sets what FCore.Device() and FCore.Panel() return to the callers.
  FCore.SelectDevice(rows.first());
  return rows.first();
}

int TCliCommands::SetIP() {
  // Checked before the search, and only when --family names a family without host names; with
  // ANPR_ANY the camera's family is checked again below.
  if (FOptions.HostName && FOptions.Family && !CapabilitiesOf(*FOptions.Family).HostName)
    return Usage(QCoreApplication::translate("TCliCommands", "a KORDEX V2 camera's host name is not set here; leave out --hostname"));
  if (!ChooseFamilyAndInterface(CliFamiliesOf(TCliCommand::SetIP))) return CliExitUsage;
  if (!RunSearch()) return CliExitFailed;
  if (SelectTarget() < 0) return CliExitFailed;

  // The camera's settings as the panel shows them, with what the command line changes.
  const TNetWorkInfo& camera = FCore.Device();
  // Starts from the panel's values, so any field not given keeps what the camera reported.
  TNetworkSettings settings = FCore.Panel().Settings();
  // DHCP is always taken from the command line: leaving out --dhcp sets a fixed address.
  settings.DHCP = FOptions.DHCP;
  if (!FOptions.IP.isEmpty()) settings.IPAddress = FOptions.IP;
  if (!FOptions.NetMask.isEmpty()) settings.NetMask = FOptions.NetMask;
  if (!FOptions.Gateway.isEmpty()) settings.Gateway = FOptions.Gateway;
  if (FOptions.HostName) settings.HostName = *FOptions.HostName;

  const TFamilyCapabilities& can = CapabilitiesOf(camera.ANPRType);
  // Checked first: such a camera is refused with its address, before the general "cannot be set"
  // check.
  if (can.WebPageSettings)
    return Failed(QCoreApplication::translate("TCliCommands", "%1 is a KIVO camera, whose network settings are changed on its web page "
                                 "http://%2")
                      .arg(CameraName(), camera.IPAddress));
  // An address the camera reported out of range, and not replaced here, is not sent back.
  const TSettingsPanel& shown = FCore.Panel();
  // True when the user gave no value and the panel's four parts are not all valid. E.g. a netmask
  // part reported as "300" with no --netmask refuses the command, while giving --netmask replaces
  // it.
  const auto kept = [](const QString& given, const std::array<QString, 4>& parts) {
    return given.isEmpty() && !std::all_of(parts.begin(), parts.end(), IsValidAddressPart);
  };
  const bool invalid = kept(FOptions.IP, shown.IP) || kept(FOptions.NetMask, shown.NM) ||
                       kept(FOptions.Gateway, shown.GW);
  if (!can.NetworkSettings || camera.MACAddress.isEmpty() || invalid)
    return Failed(QCoreApplication::translate("TCliCommands", "the network settings of %1 cannot be set").arg(CameraName()));
  // Catches a camera without host-name support found by a search of every family, which the check
  // before the search could not know.
  if (FOptions.HostName && !can.HostName)
    return Failed(QCoreApplication::translate("TCliCommands", "%1 is a %2 camera, whose host name is not set here; leave out --hostname")
                      .arg(CameraName(), ANPRTypeTexts().value(camera.ANPRType)));

  // A refused reboot question leaves the new settings written: not a failure.
  return FCore.ApplyNetworkSettings(camera, settings).IsDone() ? CliExitOK : CliExitFailed;
}

// Tries the file first, whose empty first line is a usage error. Otherwise it reads standard input
// only when the StandardInputLine hook is set. That path always succeeds and may leave the
// password empty, for Update to judge.
bool TCliCommands::ReadPassword(QString& password) {
  if (!FOptions.PasswordFile.isEmpty()) {
    QFile file(FOptions.PasswordFile);
    if (!file.open(QIODevice::ReadOnly)) {
      Usage(QCoreApplication::translate("TCliCommands", "cannot read the password file %1: %2").arg(FOptions.PasswordFile, file.errorString()));
      return false;
    }
    password = FirstLine(file.readAll());
    if (password.isEmpty()) {
      Usage(QCoreApplication::translate("TCliCommands", "missing password: the first line of %1 is empty").arg(FOptions.PasswordFile));
      return false;
    }
    return true;
  }
  if (StandardInputLine) password = FirstLine(StandardInputLine().value_or(QByteArray()));
  return true;
}

int TCliCommands::Update() {
  // The file is checked before any search, so a wrong path ends at once with the
  // wrong-command-line status and no camera is reached.
  const QFileInfo file(FOptions.File);
  QFile probe(FOptions.File);
  if (!file.exists()) return Usage(QCoreApplication::translate("TCliCommands", "cannot read the update file %1: no such file").arg(FOptions.File));
  if (!file.isFile()) return Usage(QCoreApplication::translate("TCliCommands", "cannot read the update file %1: not a file").arg(FOptions.File));
  if (!probe.open(QIODevice::ReadOnly))
    return Usage(QCoreApplication::translate("TCliCommands", "cannot read the update file %1: %2").arg(FOptions.File, probe.errorString()));
  // Opened only to prove it can be read; the update itself is given the absolute path.
  probe.close();
  if (!ChooseFamilyAndInterface(CliFamiliesOf(TCliCommand::Update))) return CliExitUsage;

  // Only a family whose update logs in needs the SSH login; a search of every family may
  // still find such a camera.
  const std::int32_t family = FCore.Family();
  const bool needsLogin = CapabilitiesOf(family).UpdateNeedsLogin;
  const QString user = FOptions.User.value_or(FCore.User());
  QString password;
  // The password is read when the family needs a login, when ANPR_ANY may find a camera that does,
  // or when a password file was given anyway.
  if (family == ANPR_ANY || needsLogin || !FOptions.PasswordFile.isEmpty()) {
    if (!ReadPassword(password)) return CliExitUsage;
  }
  if (needsLogin) {
    if (user.isEmpty()) return Usage(QCoreApplication::translate("TCliCommands", "missing user: give --user U"));
    if (password.isEmpty())
      return Usage(QCoreApplication::translate("TCliCommands", "missing password: give --password-file F or pipe it on standard input"));
  }

  if (!RunSearch()) return CliExitFailed;
  // Several targets or --all take the batch path with the credentials read above; a single camera
  // goes on here.
  if (FOptions.All || FOptions.Targets.size() > 1) return UpdateBatch(file.absoluteFilePath(), user, password);
  if (SelectTarget() < 0) return CliExitFailed;

  const TNetWorkInfo& camera = FCore.Device();
  const TFamilyCapabilities& can = CapabilitiesOf(camera.ANPRType);
  if (can.WebPageUpdate)
    return Failed(QCoreApplication::translate("TCliCommands", "%1 is a KORDEX camera, whose firmware is updated on its web page http://%2")
                      .arg(CameraName(), camera.IPAddress));
  if (!can.Update) return Failed(QCoreApplication::translate("TCliCommands", "the family of %1 is not known").arg(CameraName()));
  // The credentials reach the core only for a family whose update logs in.
  if (can.UpdateNeedsLogin) {
    FCore.SetUser(user);
    FCore.SetPassword(password);
  }
  const TOutcome outcome = FCore.UpdateFirmware(camera, file.absoluteFilePath());
  // A refused "Update now?" is reported, then counts as failed, since it is not done.
  if (outcome.Kind == TOutcome::Declined) FUI.Note(QCoreApplication::translate("TCliCommands", "update: nothing was updated"));
  return outcome.IsDone() ? CliExitOK : CliExitFailed;
}

// total and failed count both the cameras refused here and those the core reports as ended, so the
// summary covers every camera named or found.
int TCliCommands::UpdateBatch(const QString& file, const QString& user, const QString& password) {
  const TDeviceTableModel& table = FCore.DeviceTable();
  int total = 0, failed = 0;
  // One line for each camera as it ends; what the search could not give ends here at once.
  const auto line = [this](const QString& camera, const QString& text) {
    FOut.write((SafeText(camera + QStringLiteral(": ") + text) + QLatin1Char('\n')).toUtf8());
  };
  QStringList refused;
  const auto refuse = [&](const QString& camera, const QString& text) {
    ++total;
    ++failed;
    line(camera, QStringLiteral("failed: ") + text);
    refused << camera + QStringLiteral(": ") + text;
  };
  QList<TNetWorkInfo> cameras;
  // Refuses cameras the program cannot update, then skips a repeat of the same MAC and IP, so a
  // camera named twice is updated once.
  const auto take = [&](int row) {
    const TNetWorkInfo camera = table.ReadDevice(row);
    const TFamilyCapabilities& can = CapabilitiesOf(camera.ANPRType);
    const QString name = camera.MACAddress + QLatin1Char(' ') + camera.IPAddress;
    if (can.WebPageUpdate) return refuse(name, QCoreApplication::translate("TCliCommands", "a KORDEX camera, whose firmware is updated on its web page"));
    if (!can.Update) return refuse(name, QCoreApplication::translate("TCliCommands", "its family is not known"));
    // A camera named twice goes once; two devices claiming one MAC address both go, and the
    // batch refuses each of them with the conflict.
    if (std::any_of(cameras.begin(), cameras.end(), [&](const TNetWorkInfo& c) {
          return SameMAC(c.MACAddress, camera.MACAddress) && c.IPAddress == camera.IPAddress;
        }))
      return;
    cameras << camera;
  };
  if (FOptions.All) {
    for (int row = 0; row < table.rowCount(); ++row) take(row);
  } else {
    for (const TCliTarget& target : FOptions.Targets) {
      const QList<int> rows = RowsOf(target);
      // A named camera that did not answer, or that matches several rows, is refused here and
      // never reaches the core.
      if (rows.isEmpty()) refuse(target.Address, QCoreApplication::translate("TCliCommands", "did not answer the search"));
      else if (rows.size() > 1) refuse(target.Address, QCoreApplication::translate("TCliCommands", "%1 cameras answer as it").arg(rows.size()));
      else take(rows.first());
    }
  }
  if (!cameras.isEmpty()) {
    // The first camera's family decides the login, since a batch is of one family.
    if (CapabilitiesOf(cameras.first().ANPRType).UpdateNeedsLogin) {
      FCore.SetUser(user);
      FCore.SetPassword(password);
    }
    // The handler captures local counters by reference, so it is disconnected right after
    // UpdateBatch returns, before those locals go out of scope.
    const QMetaObject::Connection ended = QObject::connect(
        &FCore, &TDiscoveryCore::BatchCameraEnded, [&](const QString& mac, const QString& address, bool done, const QString& text) {
          ++total;
          if (!done) ++failed;
          line(mac + QLatin1Char(' ') + address, text);
        });
    // The refused lines go to the core along with the cameras to update.
    const TOutcome outcome = FCore.UpdateBatch(cameras, file, refused);
    QObject::disconnect(ended);
    if (outcome.Kind == TOutcome::Declined) {
      FUI.Note(QCoreApplication::translate("TCliCommands", "update: nothing was updated"));
      return CliExitFailed;
    }
    // A batch refused as a whole (cameras of several families) names no camera.
    if (outcome.Kind == TOutcome::Failed && total == 0) return CliExitFailed;
  } else if (FOptions.All) {
    return Failed(QCoreApplication::translate("TCliCommands", "no %1 camera answered the search (interface %2)")
                      .arg(CliFamilyName(FCore.Family()), FCore.NetworkIF()));
  }
  // E.g. 3 cameras with 1 failure print "2 of 3 cameras updated, 1 failed" and give the failed
  // status.
  FOut.write(QStringLiteral("%1 of %2 cameras updated, %3 failed\n").arg(total - failed).arg(total).arg(failed).toUtf8());
  return failed == 0 ? CliExitOK : CliExitFailed;
}

int TCliCommands::Reboot() {
  if (!ChooseFamilyAndInterface(CliFamiliesOf(TCliCommand::Reboot))) return CliExitUsage;
  if (!RunSearch()) return CliExitFailed;
  if (SelectTarget() < 0) return CliExitFailed;
  const TNetWorkInfo& camera = FCore.Device();
  // A family without reboot support, or a row with no MAC address, is refused with the family's
  // name.
  if (!CapabilitiesOf(camera.ANPRType).Reboot || camera.MACAddress.isEmpty())
    return Failed(QCoreApplication::translate("TCliCommands", "%1 is a %2 camera, which is not rebooted here")
                      .arg(CameraName(), ANPRTypeTexts().value(camera.ANPRType)));
  const TOutcome outcome = FCore.Reboot(camera);
  // A refused "Reboot now?" is reported, then counts as failed, since it is not done.
  if (outcome.Kind == TOutcome::Declined) FUI.Note(QCoreApplication::translate("TCliCommands", "reboot: nothing was rebooted"));
  return outcome.IsDone() ? CliExitOK : CliExitFailed;
}
