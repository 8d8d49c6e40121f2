// vistello-cli's command line: every mistake is a one-line usage error found before the core
// starts, and sound lines fill the record the commands run from.
#include "cli/UCliArgs.h"
#include "test_path.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

namespace {

// Splits on single spaces and drops empty pieces, so an empty line gives an empty list and no word
// can be empty or hold a space; tests that need such an argument, like an empty --hostname or
// "KORDEX V2", build the list by hand.
QStringList Words(const char* line) { return QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

// One command line, written as a single string for Words, and the exact error text
// ParseCliArguments must give for it.
struct UsageCase {
  std::string Line;
  std::string Error;
};

// Google Test prints a parameter with this in failure messages, so a failing case shows only its
// quoted line.
void PrintTo(const UsageCase& c, std::ostream* os) { *os << '"' << c.Line << '"'; }

// A case's name: its command line in letters and digits.
std::string CaseName(const ::testing::TestParamInfo<UsageCase>& info) {
  // Names must be unique and hold only letters, digits and underscores; the index prefix keeps two
  // lines that map to the same letters apart, and gives the empty line the name "0". For example,
  // case 2, "--family KIVO", becomes "2__family_KIVO".
  std::string name = std::to_string(info.index);
  // The cast matters because std::isalnum is undefined for negative values, which a plain char
  // takes for bytes above 127.
  for (char c : info.param.Line) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

class UsageErrorTest : public ::testing::TestWithParam<UsageCase> {};

// The whole error text is compared, so any change of wording in the parser must be made in the
// table below as well.
TEST_P(UsageErrorTest, IsOneLineThatSaysWhatIsWrong) {
  const TCliParseResult r = ParseCliArguments(Words(GetParam().Line.c_str()));
  EXPECT_EQ(r.Error.toStdString(), GetParam().Error) << GetParam().Line;
  // The program prints the error as one usage line, and a line break in it would split that line.
  EXPECT_FALSE(r.Error.contains(QLatin1Char('\n')));
}

// Appended after the quoted argument, as in "'00:11:22:33:44' is not a MAC address ...".
const char* kNotMAC = " is not a MAC address (six pairs of hexadecimal digits, like 00:1A:2B:3C:4D:5E)";

// A case's index comes from its place in this list, so inserting or moving a case renames the
// tests after it.
INSTANTIATE_TEST_SUITE_P(
    CliUsage, UsageErrorTest,
    ::testing::Values(
        UsageCase{"", "no command given"},
        UsageCase{"discover", "unknown command 'discover'"},
        UsageCase{"--family KIVO", "--family needs a command before it"},
        UsageCase{"--verbose", "unknown option --verbose"},
        UsageCase{"interfaces extra", "unexpected argument 'extra'"},
        UsageCase{"interfaces --family KIVO", "unknown option --family for interfaces"},
        UsageCase{"search --family", "--family needs a value"},
        UsageCase{"search --family KORDEX3", "unknown family 'KORDEX3' (ALL, KORDEX, KORDEX-V2 or KIVO)"},
        UsageCase{"search --format xml", "unknown format 'xml' (table, csv or json)"},
        UsageCase{"search --interface eth0", "'eth0' is not an IPv4 address or 'all' for --interface"},
        UsageCase{"search --ip 1.2.3.4", "unknown option --ip for search"},
        UsageCase{"search --dhcp=1", "unknown option --dhcp for search"},
        UsageCase{"search 00:11:22:33:44:55", "unexpected argument '00:11:22:33:44:55'"},
        UsageCase{"search --wait-for", "--wait-for needs the MAC address of at least one camera"},
        UsageCase{"search --wait-for 00:11:22:33:44:55 198.18.1.10", std::string("'198.18.1.10'") + kNotMAC},
        UsageCase{"search --wait-for=00:11:22:33:44:55", "--wait-for takes no value"},
        UsageCase{"search --timeout 60", "--timeout needs --wait-for"},
        UsageCase{"search --wait-for 00:11:22:33:44:55 --timeout 0",
                  "'0' is not a number of seconds from 1 to 86400 for --timeout"},
        UsageCase{"search --wait-for 00:11:22:33:44:55 --timeout 2m",
                  "'2m' is not a number of seconds from 1 to 86400 for --timeout"},
        UsageCase{"search --wait-for 00:11:22:33:44:55 --timeout 86401",
                  "'86401' is not a number of seconds from 1 to 86400 for --timeout"},
        UsageCase{"search --no-follow", "unknown option --no-follow for search"},
        UsageCase{"reboot 10.0.0.5 --wait-for", "unknown option --wait-for for reboot"},
        UsageCase{"set-ip", "missing the camera's MAC address"},
        UsageCase{"set-ip 00:11:22:33:44 --dhcp", std::string("'00:11:22:33:44'") + kNotMAC},
        UsageCase{"set-ip 00:11:22-33:44:55 --dhcp", std::string("'00:11:22-33:44:55'") + kNotMAC},
        UsageCase{"set-ip 00:11:22:33:44:5G --dhcp", std::string("'00:11:22:33:44:5G'") + kNotMAC},
        UsageCase{"set-ip 00:11:22:33:44:55", "a fixed address needs --ip, --netmask and --gateway (or give --dhcp)"},
        UsageCase{"set-ip 00:11:22:33:44:55 --ip 10.0.0.5 --gateway 10.0.0.1",
                  "a fixed address needs --netmask (or give --dhcp)"},
        UsageCase{"set-ip 00:11:22:33:44:55 --dhcp --ip 10.0.0.256", "'10.0.0.256' is not an IPv4 address for --ip"},
        UsageCase{"set-ip 00:11:22:33:44:55 --dhcp --netmask 255.255.0", "'255.255.0' is not an IPv4 address for --netmask"},
        UsageCase{"set-ip 00:11:22:33:44:55 --dhcp --gateway 1.2.3.-4", "'1.2.3.-4' is not an IPv4 address for --gateway"},
        UsageCase{"set-ip 00:11:22:33:44:55 --dhcp --family KIVO",
                  "the family KIVO is not one of this command's (KORDEX or KORDEX-V2)"},
        UsageCase{"set-ip 00:11:22:33:44:55 --dhcp --family ALL",
                  "the family ALL is not one of this command's (KORDEX or KORDEX-V2)"},
        UsageCase{"set-ip 00:11:22:33:44:55 --dhcp --reboot=yes", "--reboot takes no value"},
        UsageCase{"set-ip 00:11:22:33:44:55 --dhcp --yes", "unknown option --yes for set-ip"},
        UsageCase{"set-ip 00:11:22:33:44:55 --dhcp 00:11:22:33:44:66", "unexpected argument '00:11:22:33:44:66'"},
        UsageCase{"update", "missing the camera's MAC or IP address"},
        UsageCase{"update cam-7 fw.gpg",
                  "'cam-7' is neither a MAC address (like 00:1A:2B:3C:4D:5E) nor an IPv4 address"},
        UsageCase{"update 10.0.0.5", "missing the update file"},
        UsageCase{"update 10.0.0.5 fw.gpg --family KORDEX",
                  "the family KORDEX is not one of this command's (KORDEX-V2 or KIVO)"},
        UsageCase{"update 10.0.0.5 fw.sh --password secret",
                  "a password is never taken from the command line: give --password-file FILE or pipe it on "
                  "standard input"},
        UsageCase{"update 10.0.0.5 fw.sh --password=secret",
                  "a password is never taken from the command line: give --password-file FILE or pipe it on "
                  "standard input"},
        UsageCase{"update 10.0.0.5 fw.sh --user=", "--user needs a name"},
        UsageCase{"update 10.0.0.5 fw.sh --password-file", "--password-file needs a value"},
        UsageCase{"update 10.0.0.5 fw.sh --reboot", "unknown option --reboot for update"},
        UsageCase{"update 10.0.0.5 fw.sh --force", "unknown option --force for update"},
        UsageCase{"update 10.0.0.5 cam-7 fw.gpg",
                  "'cam-7' is neither a MAC address (like 00:1A:2B:3C:4D:5E) nor an IPv4 address"},
        UsageCase{"update --all fw.gpg", "--all needs --family (KORDEX-V2 or KIVO)"},
        UsageCase{"update --all --family KIVO", "missing the update file"},
        UsageCase{"update --all 10.0.0.5 fw.gpg --family KIVO", "unexpected argument '10.0.0.5': --all names no camera"},
        UsageCase{"reboot 10.0.0.5 --all", "unknown option --all for reboot"},
        UsageCase{"reboot", "missing the camera's MAC or IP address"},
        UsageCase{"reboot cam-7", "'cam-7' is neither a MAC address (like 00:1A:2B:3C:4D:5E) nor an IPv4 address"},
        UsageCase{"reboot 10.0.0.5 fw.gpg", "unexpected argument 'fw.gpg'"},
        UsageCase{"reboot 10.0.0.5 --family KIVO", "the family KIVO is not one of this command's (KORDEX or KORDEX-V2)"},
        UsageCase{"reboot 10.0.0.5 --force", "unknown option --force for reboot"}),
    CaseName);

// The value holds a carriage return, a line feed and a section header, and is passed as one
// argument because Words would split it at the space.
TEST(CliArgsTest, HostNameWithALineBreakIsRefused) {
  // A line break would add lines of its own to the camera's device.ini.
  const TCliParseResult r = ParseCliArguments(
      {"set-ip", "00:11:22:33:44:55", "--dhcp", "--hostname", "cam\r\n[Network ETH_IMX_0]"});
  // The whole message is compared, so the refusal must name control characters and nothing else.
  EXPECT_EQ(r.Error, "the host name must not hold control characters");
}

TEST(CliArgsTest, SetIPFillsTheRecord) {
  // Mixes both option forms, "--netmask=VALUE" and "--ip VALUE", with a hyphenated lowercase MAC
  // and a lowercase family.
  const TCliParseResult r =
      ParseCliArguments(Words("set-ip 00-1a-2b-3c-4d-5e --ip 198.18.0.20 --netmask=255.255.255.0 "
                              "--gateway 198.18.0.1 --hostname gate-2 --family kordex-v2 --interface 198.18.0.2 --reboot"));
  ASSERT_TRUE(r.Ok()) << r.Error.toStdString();
  const TCliOptions& o = r.Options;
  EXPECT_EQ(o.Command, TCliCommand::SetIP);
  // The target keeps the spelling it was given, hyphens and lowercase included.
  EXPECT_EQ(o.Target, "00-1a-2b-3c-4d-5e");
  EXPECT_EQ(o.IP, "198.18.0.20");
  EXPECT_EQ(o.NetMask, "255.255.255.0");
  EXPECT_EQ(o.Gateway, "198.18.0.1");
  EXPECT_FALSE(o.DHCP);
  EXPECT_EQ(o.HostName, QString("gate-2"));
  // kordex-v2 maps to 2, as KORDEX-V2 does in the search cases below.
  EXPECT_EQ(o.Family, 2);
  EXPECT_EQ(o.Interface, "198.18.0.2");
  EXPECT_TRUE(o.Reboot);
  // --force is off unless given; the next line shows set-ip takes it alongside --dhcp.
  EXPECT_FALSE(o.Force);
  EXPECT_TRUE(ParseCliArguments(Words("set-ip 00:11:22:33:44:55 --dhcp --force")).Options.Force);
}

TEST(CliArgsTest, RebootTakesAMACOrAnIPAndItsYes) {
  // A dotted quad target is classed as an IP address, and --yes is taken by reboot.
  const TCliParseResult r = ParseCliArguments(Words("reboot 198.18.0.20 --yes --family KORDEX"));
  ASSERT_TRUE(r.Ok()) << r.Error.toStdString();
  EXPECT_EQ(r.Options.Command, TCliCommand::Reboot);
  EXPECT_EQ(r.Options.TargetKind, TCliTargetKind::IP);
  EXPECT_EQ(r.Options.Target, "198.18.0.20");
  // CliAnswersYes reads the parsed options, and CliYesOption names the option that sets it for a
  // command; without --yes the answer is false.
  EXPECT_TRUE(CliAnswersYes(r.Options));
  EXPECT_EQ(CliYesOption(TCliCommand::Reboot), "--yes");
  EXPECT_FALSE(CliAnswersYes(ParseCliArguments(Words("reboot 00:11:22:33:44:55")).Options));
}

TEST(CliArgsTest, InterfaceAllInAnySpellingChoosesEveryInterface) {
  // Each casing of "all" is mapped to the one CliAllInterfaces value rather than kept as typed.
  for (const char* spelling : {"all", "ALL", "All"}) {
    const TCliParseResult r = ParseCliArguments({"search", "--interface", spelling});
    ASSERT_TRUE(r.Ok()) << spelling;
    EXPECT_EQ(r.Options.Interface, CliAllInterfaces) << spelling;
  }
}

TEST(CliArgsTest, DHCPNeedsNoAddressAndAnEmptyHostNameClearsIt) {
  // Built by hand, because Words would drop the empty host name word.
  const TCliParseResult r = ParseCliArguments({"set-ip", "00:11:22:33:44:55", "--dhcp", "--hostname", ""});
  ASSERT_TRUE(r.Ok()) << r.Error.toStdString();
  EXPECT_TRUE(r.Options.DHCP);
  EXPECT_TRUE(r.Options.IP.isEmpty());
  // QString's comparison treats a null and an empty string as equal, so this checks only that the
  // name is empty.
  EXPECT_EQ(r.Options.HostName, QString());
  // Without --family the options carry no family at all, not a default one.
  EXPECT_FALSE(r.Options.Family.has_value());  // the settings' family decides
}

TEST(CliArgsTest, UpdateTakesAMACOrAnIPAndAFileThatMayLookLikeAnOptionAfterTwoDashes) {
  // Everything after "--" is positional, so "-fw.sh" becomes the file instead of an unknown
  // option; the password comes from a file, never from the line.
  TCliParseResult r = ParseCliArguments(Words("update 198.18.0.20 --user root --password-file pw --yes -- -fw.sh"));
  ASSERT_TRUE(r.Ok()) << r.Error.toStdString();
  EXPECT_EQ(r.Options.TargetKind, TCliTargetKind::IP);
  EXPECT_EQ(r.Options.File, "-fw.sh");
  EXPECT_EQ(r.Options.User, QString("root"));
  EXPECT_EQ(r.Options.PasswordFile, "pw");
  EXPECT_TRUE(r.Options.Yes);

  // A MAC target sets TargetKind to MAC, and an explicit family is kept.
  r = ParseCliArguments(Words("update AA:BB:CC:DD:EE:FF fw.gpg --family KORDEX-V2"));
  ASSERT_TRUE(r.Ok());
  EXPECT_EQ(r.Options.TargetKind, TCliTargetKind::MAC);
  EXPECT_EQ(r.Options.Family, 2);
}

TEST(CliArgsTest, UpdateTakesSeveralCamerasBeforeTheFileOrAllOfAFamily) {
  // Every word before the last positional one is a camera and the last is the file; mixed MAC and
  // IP targets keep their order and their kinds.
  TCliParseResult r = ParseCliArguments(Words("update 198.18.0.20 AA:BB:CC:DD:EE:FF 198.18.0.21 fw.gpg"));
  ASSERT_TRUE(r.Ok()) << r.Error.toStdString();
  EXPECT_EQ(r.Options.Targets, (QList<TCliTarget>{{"198.18.0.20", TCliTargetKind::IP},
                                                  {"AA:BB:CC:DD:EE:FF", TCliTargetKind::MAC},
                                                  {"198.18.0.21", TCliTargetKind::IP}}));
  // Target mirrors the first of Targets, so code written for a single camera still finds one.
  EXPECT_EQ(r.Options.Target, "198.18.0.20") << "the first, as one camera alone gives it";
  EXPECT_EQ(r.Options.File, "fw.gpg");
  EXPECT_FALSE(r.Options.All);

  // --all names no camera, so Targets stays empty and the only positional word is the file.
  r = ParseCliArguments(Words("update --all fw.sh --family KIVO"));
  ASSERT_TRUE(r.Ok()) << r.Error.toStdString();
  EXPECT_TRUE(r.Options.All);
  EXPECT_TRUE(r.Options.Targets.isEmpty());
  EXPECT_EQ(r.Options.File, "fw.sh");
}

TEST(CliArgsTest, SearchFamiliesFormatsAndTheWindowsOwnFamilyText) {
  // Family numbers follow the order of the family list in the error texts: ALL 0, KORDEX 1,
  // KORDEX-V2 2, KIVO 3.
  const struct {
    QStringList Line;
    int Family;
    TCliFormat Format;
  } cases[] = {
      {{"search", "--family", "ALL"}, 0, TCliFormat::Table},
      {{"search", "--family", "kordex", "--format", "CSV"}, 1, TCliFormat::CSV},
      {{"search", "--family=KORDEX-V2", "--format=json"}, 2, TCliFormat::JSON},
      {{"search", "--family", "KORDEX V2"}, 2, TCliFormat::Table},
      {{"search", "--format", "table", "--family", "Kivo"}, 3, TCliFormat::Table},
  };
  // Family and format are read without regard to case, and "KORDEX V2" with a space in one
  // argument gives the same 2 as "KORDEX-V2"; without --format the format is Table.
  for (const auto& c : cases) {
    const TCliParseResult r = ParseCliArguments(c.Line);
    ASSERT_TRUE(r.Ok()) << c.Line.join(' ').toStdString() << ": " << r.Error.toStdString();
    EXPECT_EQ(r.Options.Family, c.Family) << c.Line.join(' ').toStdString();
    EXPECT_EQ(r.Options.Format, c.Format) << c.Line.join(' ').toStdString();
  }
}

// A script fires commands without following the cameras, then waits for them with a search.
TEST(CliArgsTest, NoFollowForTheCommandsThatFollowAndWaitForTakesMACsAndATimeout) {
  // Each line is parsed with --no-follow, and again with it cut out to show the option is off by
  // default.
  for (const char* line : {"set-ip 00:11:22:33:44:55 --dhcp --no-follow", "reboot 198.18.0.20 --yes --no-follow",
                           "update 198.18.0.20 fw.gpg --no-follow", "update --all fw.gpg --family KIVO --no-follow"}) {
    const TCliParseResult r = ParseCliArguments(Words(line));
    ASSERT_TRUE(r.Ok()) << line << ": " << r.Error.toStdString();
    EXPECT_TRUE(r.Options.NoFollow) << line;
    // QString::remove changes the temporary copy and returns it, so the line is parsed without the
    // option.
    EXPECT_FALSE(ParseCliArguments(Words(QString(line).remove(" --no-follow").toUtf8().constData())).Options.NoFollow) << line;
  }

  // The words after --wait-for are collected as MACs, each in the spelling given, until the next
  // option; with no --timeout no value is set.
  TCliParseResult r = ParseCliArguments(Words("search --wait-for 00:11:22:33:44:55 aa-bb-cc-dd-ee-ff --format csv"));
  ASSERT_TRUE(r.Ok()) << r.Error.toStdString();
  EXPECT_TRUE(r.Options.WaitFor);
  EXPECT_EQ(r.Options.WaitForMACs, (QStringList{"00:11:22:33:44:55", "aa-bb-cc-dd-ee-ff"}));
  EXPECT_EQ(r.Options.TimeoutSeconds, std::nullopt);
  EXPECT_EQ(r.Options.Format, TCliFormat::CSV);

  // The MAC comes before --wait-for here and is still collected, so positional MACs are gathered
  // wherever the option stands; 300 lies in the allowed range of 1 to 86400.
  r = ParseCliArguments(Words("search 00:11:22:33:44:55 --timeout=300 --wait-for"));
  ASSERT_TRUE(r.Ok()) << r.Error.toStdString();
  EXPECT_EQ(r.Options.WaitForMACs, QStringList{"00:11:22:33:44:55"});
  EXPECT_EQ(r.Options.TimeoutSeconds, 300);
}

// --help is accepted even where required arguments are missing, such as "set-ip --help" with no
// MAC.
TEST(CliArgsTest, HelpWinsOverMissingArgumentsAndEveryCommandHasOne) {
  for (const char* line : {"--help", "-h", "interfaces --help", "search -h", "set-ip --help", "update --help",
                           "reboot --help"}) {
    const TCliParseResult r = ParseCliArguments(Words(line));
    ASSERT_TRUE(r.Ok()) << line << ": " << r.Error.toStdString();
    EXPECT_TRUE(r.Options.Help) << line;
    // With no command the name is empty, and the help must then start with "Usage: vistello-cli
    // COMMAND".
    const QString name = CliCommandName(r.Options.Command);
    EXPECT_TRUE(CliHelpText(r.Options.Command).startsWith("Usage: vistello-cli " + (name.isEmpty() ? "COMMAND" : name)))
        << line;
  }
}

TEST(CliArgsTest, AddressForms) {
  // A leading zero within three digits, as in "010", is accepted, but "0004", a hex prefix or a
  // trailing space is refused.
  for (const char* good : {"0.0.0.0", "255.255.255.255", "198.18.0.1", "010.1.1.1"})
    EXPECT_TRUE(IsCliIPv4Address(good)) << good;
  for (const char* bad : {"", "1.2.3", "1.2.3.4.5", "1.2.3.256", "1..3.4", "a.b.c.d", "1.2.3.4 ", "0x1.2.3.4", "1.2.3.0004"})
    EXPECT_FALSE(IsCliIPv4Address(bad)) << bad;
  // Colons or hyphens, in either case, but always six pairs of two hexadecimal digits.
  for (const char* good : {"00:11:22:33:44:55", "aa-bb-cc-dd-ee-ff", "Aa:bB:00:11:22:33"})
    EXPECT_TRUE(IsCliMACAddress(good)) << good;
  for (const char* bad : {"", "00:11:22:33:44", "00:11:22:33:44:55:66", "0011.2233.4455", "00:11:22:33:44:5", "001122334455"})
    EXPECT_FALSE(IsCliMACAddress(bad)) << bad;
}

}  // namespace

namespace {

// What the shipped bash completion offers after "vistello-cli WORDS", the last word being the
// one completed.
QStringList Completion(const QStringList& words) {
  // Runs the real completion function in a fresh bash, not through an interactive shell.
  QProcess bash;
  // Inside -c, "bash" becomes $0, the completion file $1, then "vistello-cli" and the words; after
  // the shift COMP_WORDS is the program name plus the words and COMP_CWORD indexes the last one.
  // For the words {"search", "-"}, $# is 3 and COMP_CWORD is 2, the "-".
  QStringList arguments{QStringLiteral("-c"),
                        QStringLiteral("source \"$1\"; shift; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); "
                                       "_vistello_cli; printf '%s\\n' \"${COMPREPLY[@]}\""),
                        QStringLiteral("bash"), QString::fromUtf8(COMPLETION_FILE), QStringLiteral("vistello-cli")};
  bash.start(QStringLiteral("bash"), arguments + words);
  // Ten seconds is plenty for sourcing one script; a hang fails the expectation instead of
  // blocking the test.
  EXPECT_TRUE(bash.waitForFinished(10000));
  // printf puts each reply on its own line, and skipping empty pieces turns an empty COMPREPLY
  // into an empty list.
  QStringList offered = QString::fromUtf8(bash.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // Sorted so that comparisons do not depend on the order the completion offers words in.
  offered.sort();
  return offered;
}

// The first captures of the pattern's matches in a help text, sorted.
QStringList Listed(const QString& help, const char* pattern) {
  QStringList found;
  // The pattern must hold a capture group, since only group 1 of each match is kept.
  QRegularExpressionMatchIterator it = QRegularExpression(QString::fromLatin1(pattern)).globalMatch(help);
  while (it.hasNext()) found << it.next().captured(1);
  found.sort();
  return found;
}

}  // namespace

// The completion offers what the program's help names: every command, and for each command the
// options that its help names and its command line takes.
TEST(CliCompletion, OffersTheCommandsAndTheOptionsTheProgramTakes) {
  // Matches lines that start with two spaces, a lowercase word and two more spaces, as the command
  // list of the main help is laid out.
  const QStringList commands = Listed(CliHelpText(TCliCommand::None), "(?m)^  ([a-z][a-z-]*)  ");
  // Guards against a pattern that matches nothing, which would let every loop below pass with no
  // check at all.
  ASSERT_GE(commands.size(), 5) << CliHelpText(TCliCommand::None).toStdString();
  // Completing an empty first word must offer every command.
  const QStringList offered = Completion({QString()});
  for (const QString& command : commands) EXPECT_TRUE(offered.contains(command)) << command.toStdString();

  for (const QString& command : commands) {
    SCOPED_TRACE(command.toStdString());
    // --help is accepted with no other arguments, so this yields the command's value without
    // needing a valid target.
    const TCliCommand which = ParseCliArguments({command, QStringLiteral("--help")}).Options.Command;
    // An option counts as taken unless the parser calls it unknown; errors such as a missing value
    // still mean the command knows it.
    const auto takes = [&](const QString& option) {
      return !ParseCliArguments({command, option}).Error.contains(QStringLiteral("unknown option"));
    };
    // The options its help names that the command takes ("--interface all" may be named in prose).
    QStringList options{QStringLiteral("--help")};
    // Options that appear only in prose, or that the command refuses, are left out, and repeats
    // are dropped.
    for (const QString& option : Listed(CliHelpText(which), "(--[a-z][a-z-]*)"))
      if (takes(option) && !options.contains(option)) options << option;
    options.sort();
    const QStringList offered = Completion({command, QStringLiteral("-")});
    // Comparing the joined text gives a readable difference when the lists part ways.
    EXPECT_EQ(offered.join(u' ').toStdString(), options.join(u' ').toStdString());
    // Each option offered must also be one the command's line takes, so a stale completion entry
    // is named on its own.
    for (const QString& option : offered) EXPECT_TRUE(takes(option)) << option.toStdString();
  }
}
