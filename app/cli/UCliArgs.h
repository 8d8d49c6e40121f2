// The command line of vistello-cli: what each command takes, read into one record with no
// look at the network, so every mistake is reported before anything reaches a camera.
#pragma once

#include <QString>
#include <QList>
#include <QStringList>
#include <cstdint>
#include <optional>

// The value of --interface that searches every interface that is up.
inline constexpr char CliAllInterfaces[] = "all";

// How long search --wait-for searches by default: about a camera's reboot time.
inline constexpr int CliWaitForSeconds = 120;
// The longest --timeout: a day.
inline constexpr int CliMaxTimeoutSeconds = 86400;

enum class TCliCommand { None, Interfaces, Search, SetIP, Update, Reboot };
enum class TCliFormat { Table, CSV, JSON };
enum class TCliTargetKind { MAC, IP };

// A camera named on the command line.
struct TCliTarget final {
  QString Address;
  TCliTargetKind Kind = TCliTargetKind::MAC;
  bool operator==(const TCliTarget&) const = default;
};

struct TCliOptions final {
  TCliCommand Command = TCliCommand::None;
  bool Help = false;
  std::optional<std::int32_t> Family;  // the family value; absent: the settings' family
  QString Interface;                   // empty: the settings' interface; "all": every one that is up
  TCliFormat Format = TCliFormat::Table;
  QString Target;                      // set-ip: a MAC address; update, reboot: a MAC or an IPv4 address
  TCliTargetKind TargetKind = TCliTargetKind::MAC;
  QList<TCliTarget> Targets;           // update: every camera named, the first being Target
  bool All = false;                    // update: every camera of the family found
  QString IP, NetMask, Gateway;        // empty when not given
  bool DHCP = false;
  std::optional<QString> HostName;
  bool Reboot = false;
  QString File;
  std::optional<QString> User;
  QString PasswordFile;
  bool Yes = false;
  bool AcceptNewHostKey = false;
  bool Force = false;  // set-ip: send an address that the checks found taken
  bool NoFollow = false;  // set-ip, update, reboot: the camera is not waited for once it went away
  bool WaitFor = false;   // search: again and again until each camera named has answered
  QStringList WaitForMACs;  // search --wait-for: the cameras' MAC addresses, as given
  std::optional<int> TimeoutSeconds;  // search --wait-for: how long at most; unset: CliWaitForSeconds
};

struct TCliParseResult final {
  TCliOptions Options;
  QString Error;  // one line; empty when the arguments are sound
  bool Ok() const { return Error.isEmpty(); }
};

// The arguments after the program name.
TCliParseResult ParseCliArguments(const QStringList& arguments);

// The option that answers the command's questions Yes: set-ip's one question is the KORDEX
// reboot, update's are "Update now?", reboot's "Reboot now?".
QString CliYesOption(TCliCommand command);
bool CliAnswersYes(const TCliOptions& options);

// The help of one command, or of the tool for TCliCommand::None.
QString CliHelpText(TCliCommand command);

// The name by which the command is typed; empty for None.
QString CliCommandName(TCliCommand command);

// The families a command serves, as the capability table says; search also takes ANPR_ANY.
QList<std::int32_t> CliFamiliesOf(TCliCommand command);

// The family text of the command line (ALL, KORDEX, KORDEX-V2, KIVO) for a family value.
QString CliFamilyName(std::int32_t family);

// A MAC address as six pairs of hexadecimal digits separated by ':' or '-'.
bool IsCliMACAddress(const QString& text);
// An IPv4 address as four decimal parts of 0 to 255.
bool IsCliIPv4Address(const QString& text);
