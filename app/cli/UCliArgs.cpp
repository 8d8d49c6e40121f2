/*
 * Turns the arguments after the program name into one TCliOptions record, or one error line,
 * without touching the network. ParseCliArguments takes an optional leading command word from
 * kCommands, then walks the rest. Each option is looked up in the Options table, checked against
 * the command, given its value from '=' or from the next argument, and handed to Apply. Every
 * other argument is collected as a word. After the loop, TakeWords reads the words as the command
 * needs them, and CheckCombination checks the options that depend on each other. The help texts,
 * command and family names and address checks sit here too, so messages and parsing use the same
 * spellings.
 */
#include "cli/UCliArgs.h"

#include "base/UText.h"
#include "base/UTypes.h"
#include "core/UCameraBackEnd.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <algorithm>
#include <array>

namespace {

// Pairs each typed command word with its enum value. ParseCliArguments and CliCommandName both
// search kCommands, so typing and printing a command always use one spelling.
struct TCommandName {
  TCliCommand Command;
  const char* Name;
};

// None has no row, so a leading word can never select it, and CliCommandName(None) finds nothing
// and returns an empty text.
constexpr std::array<TCommandName, 5> kCommands{{{TCliCommand::Interfaces, "interfaces"},
                                                 {TCliCommand::Search, "search"},
                                                 {TCliCommand::SetIP, "set-ip"},
                                                 {TCliCommand::Update, "update"},
                                                 {TCliCommand::Reboot, "reboot"}}};

// Which commands take an option, and whether it takes a value.
struct TOptionShape {
  // Compared exactly, case included, with the part of the argument before any '='.
  const char* Name;
  // When true, the value comes from "--name=value" or from the next argument; when false, an '='
  // is an error.
  bool TakesValue;
  // The commands that accept the option; None in the list lets --help and -h stand without a
  // command.
  std::initializer_list<TCliCommand> Commands;
};

// A function-local static, so the table is built on first use and then shared; the declared size
// 20 must equal the number of rows written.
const std::array<TOptionShape, 20>& Options() {
  using C = TCliCommand;
  static const std::array<TOptionShape, 20> options{{
      {"--family", true, {C::Search, C::SetIP, C::Update, C::Reboot}},
      {"--interface", true, {C::Search, C::SetIP, C::Update, C::Reboot}},
      {"--format", true, {C::Search}},
      {"--ip", true, {C::SetIP}},
      {"--netmask", true, {C::SetIP}},
      {"--gateway", true, {C::SetIP}},
      {"--dhcp", false, {C::SetIP}},
      {"--hostname", true, {C::SetIP}},
      {"--reboot", false, {C::SetIP}},
      {"--user", true, {C::Update}},
      {"--password-file", true, {C::Update}},
      {"--yes", false, {C::Update, C::Reboot}},
      {"--accept-new-host-key", false, {C::Update}},
      {"--force", false, {C::SetIP}},
      {"--all", false, {C::Update}},
      {"--no-follow", false, {C::SetIP, C::Update, C::Reboot}},
      {"--wait-for", false, {C::Search}},
      {"--timeout", true, {C::Search}},
      {"--help", false, {C::None, C::Interfaces, C::Search, C::SetIP, C::Update, C::Reboot}},
      {"-h", false, {C::None, C::Interfaces, C::Search, C::SetIP, C::Update, C::Reboot}},
  }};
  return options;
}

// Linear search by exact name; an unknown name gives nullptr, which ParseCliArguments reports as
// an unknown option.
const TOptionShape* FindOption(const QString& name) {
  for (const TOptionShape& option : Options())
    if (name == QLatin1String(option.Name)) return &option;
  return nullptr;
}

// True only when the command is in the option's list; for example --format with set-ip gives
// false, reported as "unknown option --format for set-ip".
bool Serves(const TOptionShape& option, TCliCommand command) {
  for (TCliCommand c : option.Commands)
    if (c == command) return true;
  return false;
}

// The families each command serves: the search all of them, set-ip those whose network
// settings the program changes, update those whose firmware it sends.

// "A, B or C"; "A and B" with the conjunction "and".
QString Listed(QStringList items, const QString& conjunction) {
  // items is taken by value, so popping its last element leaves the caller's list untouched. One
  // item comes back alone; {"--netmask", "--gateway"} with "and" gives "--netmask and --gateway";
  // three give "A, B and C".
  const QString last = items.takeLast();
  return items.isEmpty() ? last : items.join(QStringLiteral(", ")) + QLatin1Char(' ') + conjunction + QLatin1Char(' ') + last;
}

// Turns each family value into its command-line name, as CliFamilyName spells it, then joins them
// with Listed.
QString FamilyList(const QList<std::int32_t>& families, const QString& conjunction) {
  QStringList names;
  for (std::int32_t family : families) names << CliFamilyName(family);
  return Listed(names, conjunction);
}

// Tests only the Unicode category Cc, so a newline, tab or escape fails; format characters such as
// bidirectional controls are of another category and pass.
bool HasControlCharacter(const QString& text) {
  for (QChar c : text)
    if (c.category() == QChar::Other_Control) return true;
  return false;
}

// The single quotes show where the word begins and ends, so an empty word or one with spaces stays
// visible in the message.
QString Quoted(const QString& text) { return QLatin1Char('\'') + text + QLatin1Char('\''); }

// Shared by set-ip and search --wait-for, which accept only a MAC address, so both give the same
// wording.
QString NotAMACAddress(const QString& word) {
  return QCoreApplication::translate("CliArgs", "%1 is not a MAC address (six pairs of hexadecimal digits, like 00:1A:2B:3C:4D:5E)")
      .arg(Quoted(word));
}

// Sets the option's value into the record; gives an error text or an empty one.
QString Apply(TCliOptions& o, const QString& name, const QString& value) {
  // Names reach Apply only after FindOption and Serves accepted them, so no branch checks the
  // command again. A name matching no branch falls through to the empty, successful result. Flags
  // get an empty value.
  if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
    o.Help = true;
  } else if (name == QLatin1String("--family")) {
    // The window's row text, with a '-' for the blank so that it needs no quoting.
    const int family = ANPRTypeFromText(value.toUpper().replace(QLatin1Char('-'), QLatin1Char(' ')));
    // The families this command accepts; their names fill the error message in this list's order.
    const QList<std::int32_t> served = CliFamiliesOf(o.Command);
    // A negative value from ANPRTypeFromText marks an unknown text. The value is upper-cased
    // first, so the family can be typed in any letter case.
    if (family < 0)
      return QCoreApplication::translate("CliArgs", "unknown family %1 (%2)").arg(Quoted(value), FamilyList(served, QCoreApplication::translate("CliArgs", "or", "A, B or C")));
    // A known family that this command does not serve, such as one whose cameras the program
    // cannot reboot, given to reboot.
    if (!served.contains(family))
      return QCoreApplication::translate("CliArgs", "the family %1 is not one of this command's (%2)")
          .arg(CliFamilyName(family), FamilyList(served, QCoreApplication::translate("CliArgs", "or", "A, B or C")));
    // Set only after both checks pass; a later --family overwrites an earlier one, since every
    // call assigns anew.
    o.Family = family;
  } else if (name == QLatin1String("--interface")) {
    // "all" in any letter case is stored as the constant's own spelling, because
    // ChooseFamilyAndInterface compares Interface with CliAllInterfaces exactly.
    if (value.compare(QLatin1String(CliAllInterfaces), Qt::CaseInsensitive) == 0)
      o.Interface = QLatin1String(CliAllInterfaces);
    else if (!IsCliIPv4Address(value))
      return QCoreApplication::translate("CliArgs", "%1 is not an IPv4 address or 'all' for --interface").arg(Quoted(value));
    else
      o.Interface = value;
  } else if (name == QLatin1String("--format")) {
    // Lower-cased, so "JSON" and "json" both select TCliFormat::JSON.
    const QString f = value.toLower();
    if (f == QLatin1String("table")) o.Format = TCliFormat::Table;
    else if (f == QLatin1String("csv")) o.Format = TCliFormat::CSV;
    else if (f == QLatin1String("json")) o.Format = TCliFormat::JSON;
    else return QCoreApplication::translate("CliArgs", "unknown format %1 (table, csv or json)").arg(Quoted(value));
  } else if (name == QLatin1String("--ip") || name == QLatin1String("--netmask") ||
             name == QLatin1String("--gateway")) {
    // One address check serves all three options, and the error names the option, e.g. "'1.2.3' is
    // not an IPv4 address for --ip".
    if (!IsCliIPv4Address(value))
      return QCoreApplication::translate("CliArgs", "%1 is not an IPv4 address for %2").arg(Quoted(value), name);
    (name == QLatin1String("--ip") ? o.IP : name == QLatin1String("--netmask") ? o.NetMask : o.Gateway) = value;
  } else if (name == QLatin1String("--dhcp")) {
    o.DHCP = true;
  } else if (name == QLatin1String("--hostname")) {
    // The window's field holds one line; a line break would reach the camera's file.
    if (HasControlCharacter(value)) return QCoreApplication::translate("CliArgs", "the host name must not hold control characters");
    // An empty value still sets the optional, so "--hostname=" counts as given, unlike leaving the
    // option out.
    o.HostName = value;
  } else if (name == QLatin1String("--reboot")) {
    o.Reboot = true;
  } else if (name == QLatin1String("--user")) {
    // An empty value can only come from "--user=" or an empty next argument; it is refused, so a
    // set User is never empty.
    if (value.isEmpty()) return QCoreApplication::translate("CliArgs", "--user needs a name");
    o.User = value;
  } else if (name == QLatin1String("--password-file")) {
    // Refused for the same reason as --user; an empty PasswordFile is how the rest of the program
    // tells that no file was given.
    if (value.isEmpty()) return QCoreApplication::translate("CliArgs", "--password-file needs a file");
    o.PasswordFile = value;
  } else if (name == QLatin1String("--yes")) {
    o.Yes = true;
  } else if (name == QLatin1String("--accept-new-host-key")) {
    o.AcceptNewHostKey = true;
  } else if (name == QLatin1String("--force")) {
    o.Force = true;
  } else if (name == QLatin1String("--all")) {
    o.All = true;
  } else if (name == QLatin1String("--no-follow")) {
    o.NoFollow = true;
  } else if (name == QLatin1String("--wait-for")) {
    o.WaitFor = true;
  } else if (name == QLatin1String("--timeout")) {
    // toInt reports failure for anything but an integer, e.g. "10s" or "1.5". Together with the
    // range 1 to CliMaxTimeoutSeconds, only whole seconds up to a day pass.
    bool number = false;
    const int seconds = value.toInt(&number);
    if (!number || seconds < 1 || seconds > CliMaxTimeoutSeconds)
      return QCoreApplication::translate("CliArgs", "%1 is not a number of seconds from 1 to %2 for --timeout").arg(Quoted(value)).arg(CliMaxTimeoutSeconds);
    o.TimeoutSeconds = seconds;
  }
  // An empty text means the option was applied.
  return {};
}

// A camera named by its MAC or IP address; gives an error text or an empty one.
QString TakeTarget(const QString& word, TCliTarget& target) {
  // Tried as a MAC address first, then as an IPv4 address. The MAC pattern needs hexadecimal pairs
  // with ':' or '-', so no word fits both kinds. The address is kept as typed.
  if (IsCliMACAddress(word)) target.Kind = TCliTargetKind::MAC;
  else if (IsCliIPv4Address(word)) target.Kind = TCliTargetKind::IP;
  else
    return QCoreApplication::translate("CliArgs", "%1 is neither a MAC address (like 00:1A:2B:3C:4D:5E) nor an IPv4 address").arg(Quoted(word));
  target.Address = word;
  return {};
}

// update: the cameras (none with --all), then the file.
QString TakeUpdateWords(TCliOptions& o, const QStringList& words) {
  // With --all the cameras come from the search, so exactly one word, the file, may follow; a
  // second word is reported by the first one.
  if (o.All) {
    if (words.isEmpty()) return QCoreApplication::translate("CliArgs", "missing the update file");
    if (words.size() > 1) return QCoreApplication::translate("CliArgs", "unexpected argument %1: --all names no camera").arg(Quoted(words[0]));
    o.File = words[0];
    return {};
  }
  if (words.isEmpty()) return QCoreApplication::translate("CliArgs", "missing the camera's MAC or IP address");
  const qsizetype cameras = std::max<qsizetype>(1, words.size() - 1);
  for (qsizetype i = 0; i < cameras; ++i) {
    TCliTarget target;
    if (const QString error = TakeTarget(words[i], target); !error.isEmpty()) return error;
    o.Targets << target;
  }
  // Targets holds at least one camera here, since the loop ran once and returned on any error.
  // Target and TargetKind copy the first, for the single-camera path and CameraName.
  o.Target = o.Targets.first().Address;
  o.TargetKind = o.Targets.first().Kind;
  // Reached only with one word: a valid camera address and no file after it.
  if (words.size() < 2) return QCoreApplication::translate("CliArgs", "missing the update file");
  o.File = words.last();
  return {};
}

// search --wait-for: the cameras' MAC addresses.
QString TakeWaitForWords(TCliOptions& o, const QStringList& words) {
  // Each word must be a MAC address, since RowsOf is later asked only for MAC rows; IP addresses
  // are refused.
  if (words.isEmpty()) return QCoreApplication::translate("CliArgs", "--wait-for needs the MAC address of at least one camera");
  for (const QString& word : words) {
    if (!IsCliMACAddress(word)) return NotAMACAddress(word);
    o.WaitForMACs << word;
  }
  return {};
}

// Dispatches on the command. Update and search --wait-for read lists of words; the other commands
// take a fixed count of words.
QString TakeWords(TCliOptions& o, const QStringList& words) {
  if (o.Command == TCliCommand::Update) return TakeUpdateWords(o, words);
  if (o.Command == TCliCommand::Search && o.WaitFor) return TakeWaitForWords(o, words);
  // set-ip and reboot take exactly one word, the camera; interfaces and a plain search take none.
  const qsizetype wanted = o.Command == TCliCommand::SetIP || o.Command == TCliCommand::Reboot ? 1 : 0;
  // The first word past the count is named: "reboot A B" reports 'B', and "interfaces X" reports
  // 'X'.
  if (words.size() > wanted) return QCoreApplication::translate("CliArgs", "unexpected argument %1").arg(Quoted(words[wanted]));
  if (o.Command == TCliCommand::SetIP) {
    // set-ip finds its camera only by MAC address, so an IPv4 address is refused here, unlike
    // reboot.
    if (words.isEmpty()) return QCoreApplication::translate("CliArgs", "missing the camera's MAC address");
    if (!IsCliMACAddress(words[0])) return NotAMACAddress(words[0]);
    o.Target = words[0];
    o.TargetKind = TCliTargetKind::MAC;
  } else if (o.Command == TCliCommand::Reboot) {
    if (words.isEmpty()) return QCoreApplication::translate("CliArgs", "missing the camera's MAC or IP address");
    TCliTarget target;
    if (const QString error = TakeTarget(words[0], target); !error.isEmpty()) return error;
    o.Target = target.Address;
    o.TargetKind = target.Kind;
  }
  return {};
}

QString CheckCombination(const TCliOptions& o) {
  // Every camera of a batch is of one family: --all takes those of the family named.
  if (o.All && !o.Family) return QCoreApplication::translate("CliArgs", "--all needs --family (KORDEX-V2 or KIVO)");
  // Checked after every option is read, so "--timeout 30 --wait-for" and "--wait-for --timeout 30"
  // are both accepted.
  if (o.TimeoutSeconds && !o.WaitFor) return QCoreApplication::translate("CliArgs", "--timeout needs --wait-for");
  // Only set-ip without --dhcp needs the three addresses; every other command is done here.
  if (o.Command != TCliCommand::SetIP || o.DHCP) return {};
  // A fixed address needs all three; with DHCP the camera's own values fill what is not given.
  QStringList missing;
  if (o.IP.isEmpty()) missing << QStringLiteral("--ip");
  if (o.NetMask.isEmpty()) missing << QStringLiteral("--netmask");
  if (o.Gateway.isEmpty()) missing << QStringLiteral("--gateway");
  if (missing.isEmpty()) return {};
  // With only --ip given, missing is {"--netmask", "--gateway"}, and the message reads "a fixed
  // address needs --netmask and --gateway (or give --dhcp)".
  return QCoreApplication::translate("CliArgs", "a fixed address needs %1 (or give --dhcp)").arg(Listed(missing, QCoreApplication::translate("CliArgs", "and", "A, B and C")));
}

}  // namespace

TCliParseResult ParseCliArguments(const QStringList& arguments) {
  TCliParseResult result;
  TCliOptions& o = result.Options;
  // Returns a copy of the result with Error set. The Options may already be partly filled, so
  // callers must check Ok() before using them.
  auto fail = [&result](const QString& error) {
    result.Error = error;
    return result;
  };

  qsizetype i = 0;
  // The command must be the first argument. One starting with '-' means no command here, and a
  // later word is not taken as one.
  if (!arguments.isEmpty() && !arguments[0].startsWith(QLatin1Char('-'))) {
    for (const TCommandName& c : kCommands)
      if (arguments[0] == QLatin1String(c.Name)) o.Command = c.Command;
    if (o.Command == TCliCommand::None) return fail(QCoreApplication::translate("CliArgs", "unknown command %1").arg(Quoted(arguments[0])));
    i = 1;
  }

  QStringList words;
  bool optionsEnded = false;
  for (; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    // Words are every argument after "--", any argument not starting with '-', and a lone "-".
    if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
      words << argument;
      continue;
    }
    if (argument == QLatin1String("--")) {
      optionsEnded = true;
      continue;
    }
    // Splits "--name=value" at the first '='. The value keeps any later '=', e.g.
    // "--password-file=a=b" gives "a=b".
    const qsizetype equals = argument.indexOf(QLatin1Char('='));
    const QString name = equals < 0 ? argument : argument.left(equals);
    // Caught before the table lookup, with or without a value, so it gets its own message instead
    // of "unknown option".
    if (name == QLatin1String("--password"))
      return fail(QCoreApplication::translate("CliArgs", "a password is never taken from the command line: "
                                 "give --password-file FILE or pipe it on standard input"));
    const TOptionShape* option = FindOption(name);
    // With no command, a known option gets "needs a command before it" and an unknown one "unknown
    // option". With a command, both get "unknown option ... for" that command.
    if (option == nullptr || !Serves(*option, o.Command)) {
      if (o.Command == TCliCommand::None) {
        if (option != nullptr) return fail(QCoreApplication::translate("CliArgs", "%1 needs a command before it").arg(name));
        return fail(QCoreApplication::translate("CliArgs", "unknown option %1").arg(name));
      }
      return fail(QCoreApplication::translate("CliArgs", "unknown option %1 for %2").arg(name, CliCommandName(o.Command)));
    }
    QString value;
    if (option->TakesValue) {
      if (equals >= 0) {
        value = argument.mid(equals + 1);
      } else if (i + 1 < arguments.size()) {
        // The next argument becomes the value even when it starts with '-': "--user -x" sets the
        // user "-x". The index moves past it, so the loop does not read it again.
        value = arguments[++i];
      } else {
        return fail(QCoreApplication::translate("CliArgs", "%1 needs a value").arg(name));
      }
    } else if (equals >= 0) {
      // A flag written with '=', such as "--yes=1", is refused rather than ignored.
      return fail(QCoreApplication::translate("CliArgs", "%1 takes no value").arg(name));
    }
    const QString error = Apply(o, name, value);
    if (!error.isEmpty()) return fail(error);
  }

  // Help returns before the words are read, so "reboot --help extra" succeeds; with no command,
  // Command stays None for the tool's general help.
  if (o.Help) return result;
  if (o.Command == TCliCommand::None) {
    // Words with no command arise only after a leading option: "-- search" ends the options at
    // once, and 'search' is then reported as an unknown command.
    if (!words.isEmpty()) return fail(QCoreApplication::translate("CliArgs", "unknown command %1").arg(Quoted(words[0])));
    return fail(QCoreApplication::translate("CliArgs", "no command given"));
  }
  // The words are read before the combination check, so a malformed address is reported before a
  // missing --ip.
  QString error = TakeWords(o, words);
  if (error.isEmpty()) error = CheckCombination(o);
  if (!error.isEmpty()) return fail(error);
  return result;
}

// set-ip's only question is the reboot, so its Yes option is --reboot; update and reboot use
// --yes.
QString CliYesOption(TCliCommand command) {
  return command == TCliCommand::SetIP ? QStringLiteral("--reboot") : QStringLiteral("--yes");
}

// Reads the same flag that CliYesOption names for the command.
bool CliAnswersYes(const TCliOptions& options) {
  return options.Command == TCliCommand::SetIP ? options.Reboot : options.Yes;
}

// Scans kCommands; None has no row and gets an empty text.
QString CliCommandName(TCliCommand command) {
  for (const TCommandName& c : kCommands)
    if (c.Command == command) return QLatin1String(c.Name);
  return {};
}

QString CliFamilyName(std::int32_t family) {
  // The reverse of Apply's --family mapping, turning blanks into '-', so a printed name can be
  // typed back unquoted.
  return ANPRTypeTexts().value(family).replace(QLatin1Char(' '), QLatin1Char('-'));
}

bool IsCliMACAddress(const QString& text) {
  // The backreference \1 makes every separator equal the first. "00:1A:2B:3C:4D:5E" and
  // "00-1a-2b-3c-4d-5e" match, but mixed separators or twelve bare digits do not. The static
  // pattern is compiled once.
  static const QRegularExpression mac(
      QStringLiteral("^[0-9A-Fa-f]{2}([:-])[0-9A-Fa-f]{2}(\\1[0-9A-Fa-f]{2}){4}$"));
  return mac.match(text).hasMatch();
}

bool IsCliIPv4Address(const QString& text) {
  quint32 address = 0;
  // Only the success of ParseIPv4 is used; the parsed number is thrown away.
  return ParseIPv4(text, address);
}

// Each command has its own text; None, and anything not matched, falls through to the tool's
// general help after the switch.
QString CliHelpText(TCliCommand command) {
  switch (command) {
    case TCliCommand::Interfaces:
      return QCoreApplication::translate("CliArgs", 
          "Usage: vistello-cli interfaces\n"
          "\n"
          "Lists the PC's IPv4 interface addresses as Vistello's \"Network:\" list shows them,\n"
          "one a line; the last, 99.99.99.99, belongs to no interface. The list's last row,\n"
          "\"All networks\", is --interface all.\n");
    case TCliCommand::Search:
      return QCoreApplication::translate("CliArgs", 
          "Usage: vistello-cli search [--family ALL|KORDEX|KORDEX-V2|KIVO] [--interface ADDRESS|all]\n"
          "                           [--format table|csv|json] [--wait-for MAC... [--timeout SECONDS]]\n"
          "\n"
          "Searches for cameras as \"Search devices\" does and prints the device table, every\n"
          "column, on standard output; the column Network names the local interface each\n"
          "camera answered on.\n"
          "\n"
          "  --family F       the family to search; default: Vistello's chosen family\n"
          "  --interface A    the local IPv4 address to search from, or all: every interface\n"
          "                   that is up, at once; default: Vistello's\n"
          "  --format F       table (default; cells cut at 60 characters), csv (header of column\n"
          "                   titles; a cell that starts with = + - or @ gets a ' in front and\n"
          "                   quotes, so that a spreadsheet takes it for text), or json (an\n"
          "                   array of objects keyed by the column titles; whole texts)\n"
          "  --wait-for       search again and again until every camera whose MAC address is\n"
          "                   given (one or more words) has answered, then print the last\n"
          "                   search's table; exit status 1, naming the cameras not seen,\n"
          "                   when the time is up first\n"
          "  --timeout S      how long --wait-for searches at most, in seconds; default 120\n"
          "\n"
          "Control characters, bidirectional controls and line separators of camera texts are\n"
          "shown as escapes such as \\u202E in the table and CSV; JSON escapes them.\n"
          "Only the table goes to standard output; every other line goes to standard error.\n");
    case TCliCommand::SetIP:
      return QCoreApplication::translate("CliArgs", 
          "Usage: vistello-cli set-ip MAC --ip A.B.C.D --netmask A.B.C.D --gateway A.B.C.D\n"
          "                           [--dhcp] [--hostname NAME] [--family KORDEX|KORDEX-V2]\n"
          "                           [--interface ADDRESS] [--reboot] [--force] [--no-follow]\n"
          "\n"
          "Changes the network settings of a KORDEX or KORDEX V2 camera as \"Set IP\" does,\n"
          "after a search of its family finds the camera by its MAC address.\n"
          "\n"
          "  --ip, --netmask, --gateway   the fixed address; with --dhcp, any not given keep\n"
          "                               the camera's present values\n"
          "  --dhcp           the camera takes its address from DHCP\n"
          "  --hostname N     the camera's host name (KORDEX only); default: unchanged\n"
          "  --family F       the family to search; default: Vistello's chosen family when it\n"
          "                   is KORDEX or KORDEX-V2, else all\n"
          "  --interface A    the local IPv4 address to search from, or all; default: Vistello's\n"
          "  --reboot         answer Yes to \"Network settings changed. Reboot now?\" (KORDEX);\n"
          "                   without it the camera is not rebooted\n"
          "  --force          send a fixed address that the checks found taken (held by another\n"
          "                   camera of the search, answered at by a host, or outside the\n"
          "                   gateway's subnet); without it nothing is sent\n"
          "\n"
          "  --no-follow      end once the settings are sent (and the reboot with --reboot);\n"
          "                   the camera is not waited for\n"
          "\n"
          "Once the camera has moved it is followed until it answers at its new address;\n"
          "with --no-follow, 'vistello-cli search --wait-for MAC' checks later that it is back.\n");
    case TCliCommand::Update:
      return QCoreApplication::translate("CliArgs", 
          "Usage: vistello-cli update MAC-or-IP... FILE [--family KORDEX-V2|KIVO] [--interface ADDRESS]\n"
          "                           [--user U] [--password-file F] [--yes] [--accept-new-host-key]\n"
          "                           [--no-follow]\n"
          "       vistello-cli update --all FILE --family KORDEX-V2|KIVO [options]\n"
          "\n"
          "Updates a camera's firmware as \"Update OS\" (KORDEX V2) or \"Update KIVO\" does,\n"
          "after a search finds the camera by its MAC or IP address. Progress goes to\n"
          "standard error.\n"
          "\n"
          "  --family F         the family to search; default: Vistello's chosen family when it\n"
          "                     is KORDEX-V2 or KIVO, else all\n"
          "  --interface A      the local IPv4 address to search from, or all; default: Vistello's\n"
          "  --user U           the SSH user of a KIVO camera; default: Vistello's\n"
          "  --password-file F  the SSH password of a KIVO camera, the first line of F; without\n"
          "                     it, the first line of standard input when that is not a terminal\n"
          "  --yes              answer Yes to \"Update now?\"; without it nothing is updated\n"
          "  --accept-new-host-key  a KIVO camera whose SSH host key is not the one recorded:\n"
          "                     record its new key and update; without it the update is refused\n"
          "\n"
          "  --all              every camera of the family that answers the search\n"
          "  --no-follow        end once the update has run; the camera is not waited for\n"
          "\n"
          "The camera is then followed until it answers again; one that does not is a failure.\n"
          "With --no-follow, 'vistello-cli search --wait-for MAC...' checks later that it is back.\n"
          "Several cameras (or --all) are updated a few at once, as many as the settings'\n"
          "batch_updates (default 4); a line for each on standard output as it ends, then a\n"
          "summary. The exit status is 1 when any failed.\n");
    case TCliCommand::Reboot:
      return QCoreApplication::translate("CliArgs", 
          "Usage: vistello-cli reboot MAC-or-IP [--family KORDEX|KORDEX-V2] [--interface ADDRESS] [--yes]\n"
          "                           [--no-follow]\n"
          "\n"
          "Reboots a KORDEX or KORDEX V2 camera as the \"Reboot\" menu entry does, after a search\n"
          "finds it by its MAC or IP address, and follows it until it answers again; one that\n"
          "does not is a failure.\n"
          "\n"
          "  --family F       the family to search; default: Vistello's chosen family when it\n"
          "                   is KORDEX or KORDEX-V2, else all\n"
          "  --interface A    the local IPv4 address to search from; default: Vistello's\n"
          "  --yes            answer Yes to \"Reboot now?\"; without it nothing is rebooted\n"
          "  --no-follow      end once the camera has taken the reboot; it is not waited for,\n"
          "                   and 'vistello-cli search --wait-for MAC' checks later that it is back\n");
    // Leaves the switch so that the general help below is returned.
    case TCliCommand::None:
      break;
  }
  return QCoreApplication::translate("CliArgs", 
      "Usage: vistello-cli COMMAND [OPTIONS]\n"
      "\n"
      "Vistello's commands from a terminal, with Vistello's settings as defaults.\n"
      "\n"
      "Commands:\n"
      "  interfaces   list the PC's interface addresses\n"
      "  search       search for cameras and print the device table\n"
      "  set-ip       change a KORDEX or KORDEX V2 camera's network settings\n"
      "  update       update a KORDEX V2 or KIVO camera's firmware\n"
      "  reboot       reboot a KORDEX or KORDEX V2 camera\n"
      "\n"
      "'vistello-cli COMMAND --help' tells more. Exit status: 0 success, 1 failed operation,\n"
      "2 wrong command line.\n");
}

// Lists the families each command serves, as the capability table says.
QList<std::int32_t> CliFamiliesOf(TCliCommand command) {
  QList<std::int32_t> families;
  const auto add = [&families](const std::vector<TANPRType>& list) {
    for (TANPRType family : list) families << family;
  };
  switch (command) {
    // Search lists ANPR_ANY first, then SearchOrder, so "every family" heads the list that error
    // messages print.
    case TCliCommand::Search: families << ANPR_ANY; add(SearchOrder()); break;
    case TCliCommand::SetIP: add(FamiliesWith(&TFamilyCapabilities::NetworkSettings)); break;
    case TCliCommand::Update: add(FamiliesWith(&TFamilyCapabilities::Update)); break;
    case TCliCommand::Reboot: add(FamiliesWith(&TFamilyCapabilities::Reboot)); break;
    // interfaces and None serve no family; the list comes back empty.
    default: break;
  }
  return families;
}
