// The built vistello-cli in a network namespace of its own with one lab adapter and no camera:
// what it prints, its exit status, and the settings it reads and leaves alone.
#include "CliProgram.h"

#include <cstdlib>

namespace {

// Combines the gtest fixture with TCliProgram, whose Cli, WriteFile, ReadFile, Folder, Path and
// Locale members the tests below use.
class CliProcessTest : public ::testing::Test, public TCliProgram {
 protected:
  CliProcessTest() {
    EXPECT_EQ(std::system("ip link add cp0 type veth peer name cp0p && ip addr add 198.18.7.1/24 dev cp0 && "
                          "ip link set cp0 up && ip link set cp0p up >/dev/null"),
              0);
  }

  // Lists every entry, hidden ones included, without . and .., joined by single spaces. The result
  // is compared against a sorted, space-joined list, so an empty folder gives "".
  static std::string Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(' ').toStdString();
  }
  // What the folder holds before the program runs.
  QStringList Shipped() const {
    // These are the program and the home folder, with the library's soname put first when the
    // build defines NOLMAK_LIBRARY.
    QStringList names{"home", "vistello-cli"};
#ifdef NOLMAK_LIBRARY
    names.prepend(NOLMAK_SONAME);
#endif
    return names;
  }
};

TEST_F(CliProcessTest, Interfaces) {
  // Exactly two lines are expected, the first being the address the fixture gave cp0.
  const TCliResult r = Cli({"interfaces"});
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Out, "198.18.7.1\n99.99.99.99\n");
  EXPECT_EQ(r.Err, "");
}

TEST_F(CliProcessTest, HelpOfTheToolAndOfEachCommand) {
  // Covers the top-level help, each command's --help, and the short -h form once through search.
  for (const QStringList& line : {QStringList{"--help"}, QStringList{"interfaces", "--help"}, QStringList{"search", "-h"},
                                  QStringList{"set-ip", "--help"}, QStringList{"update", "--help"}}) {
    const TCliResult r = Cli(line);
    EXPECT_EQ(r.Status, 0) << line.join(' ').toStdString();
    // Only the first line is pinned, so a change in the help body does not break this test.
    EXPECT_TRUE(r.Out.startsWith("Usage: vistello-cli")) << r.Out.toStdString();
    EXPECT_EQ(r.Err, "");
  }
}

TEST_F(CliProcessTest, UsageErrorsExitTwoWithOneLineAndSearchNothing) {
  // This gives the last case a readable file, so its only remaining fault is the missing password.
  WriteFile("fw.sh", "#!/bin/sh\n");
  const struct {
    QStringList Line;
    const char* Error;
  } cases[] = {
      {{}, "vistello-cli: no command given (see 'vistello-cli --help')"},
      {{"search", "--family", "KORDEX3"}, "vistello-cli: search: unknown family 'KORDEX3' (ALL, KORDEX, KORDEX-V2 or KIVO)"},
      {{"set-ip", "00:11:22:33:44", "--dhcp"},
       "vistello-cli: set-ip: '00:11:22:33:44' is not a MAC address (six pairs of hexadecimal digits, like "
       "00:1A:2B:3C:4D:5E)"},
      {{"search", "--interface", "198.18.9.9"},
       "vistello-cli: search: no interface of this PC has the address 198.18.9.9 (see 'vistello-cli interfaces')"},
      {{"update", "198.18.7.50", "missing.sh", "--family", "KIVO"},
       "vistello-cli: update: cannot read the update file missing.sh: no such file"},
      {{"update", "198.18.7.50", "FOLDER/fw.sh", "--family", "KIVO", "--user", "root"},
       "vistello-cli: update: missing password: give --password-file F or pipe it on standard input"},
  };
  for (const auto& c : cases) {
    // The line is copied because the case is const and replaceInStrings edits in place.
    QStringList line = c.Line;
    line.replaceInStrings("FOLDER", Folder.path());
    const TCliResult r = Cli(line);
    EXPECT_EQ(r.Status, 2) << line.join(' ').toStdString();
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, QString(c.Error) + "\n");  // one line, and no busy prompt of a search
  }
}

TEST_F(CliProcessTest, SearchOfKIVOWithoutCamerasIsAnEmptyTableInEachFormat) {
  const struct {
    const char* Format;
    const char* Out;
  } cases[] = {
      {"table", "SN  ANPR type  Hostname  DHCP  IP address  Netmask  Gateway  MAC address  Description  Network  Firmware\n"},
      {"csv", "SN,ANPR type,Hostname,DHCP,IP address,Netmask,Gateway,MAC address,Description,Network,Firmware\n"},
      {"json", "[]\n"},
  };
  for (const auto& c : cases) {
    // An interface is given explicitly, so the fixture's address is used and no saved setting
    // changes which interface is searched.
    const TCliResult r = Cli({"search", "--family", "KIVO", "--interface", "198.18.7.1", "--format", c.Format});
    EXPECT_EQ(r.Status, 0) << c.Format << ": " << r.Err.toStdString();
    EXPECT_EQ(r.Out, c.Out);
    // The busy prompt goes to stderr, so stdout holds only the header, or "[]" for json.
    EXPECT_EQ(r.Err, "Searching for cameras . . .\n");
  }
}

// The messages follow the locale, and the settings' language overrides it; what scripts read,
// the table and its column titles, stays English.
TEST_F(CliProcessTest, MessagesInTheChosenLanguageTableInEnglish) {
  // The cases pin the precedence: a setting of es overrides a de locale. An it locale or an
  // unknown language such as tlh falls back to English.
  const struct {
    const char* Locale;
    const char* Setting;  // [options] language, or none
    const char* Error;
  } cases[] = {
      {"de_DE.UTF-8", nullptr, "vistello-cli: search: unbekanntes Format 'xml' (table, csv oder json)"},
      {"fr_FR.UTF-8", nullptr, "vistello-cli: search: format 'xml' inconnu (table, csv ou json)"},
      {"es_ES.UTF-8", nullptr, "vistello-cli: search: formato 'xml' desconocido (table, csv o json)"},
      {"de_DE.UTF-8", "es", "vistello-cli: search: formato 'xml' desconocido (table, csv o json)"},
      {"de_DE.UTF-8", "en", "vistello-cli: search: unknown format 'xml' (table, csv or json)"},
      {"de_DE.UTF-8", "tlh", "vistello-cli: search: unknown format 'xml' (table, csv or json)"},
      {"it_IT.UTF-8", nullptr, "vistello-cli: search: unknown format 'xml' (table, csv or json)"},
  };
  for (const auto& c : cases) {
    Locale = c.Locale;
    // A null setting writes an empty file, so no language from the previous case carries over.
    WriteFile("vistello.ini", c.Setting ? QByteArray("[options]\nlanguage=") + c.Setting + "\n" : QByteArray());
    const TCliResult r = Cli({"search", "--format", "xml"});
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Err, QString::fromUtf8(c.Error) + "\n") << c.Locale << " " << (c.Setting ? c.Setting : "");
  }
  // After the loop, a successful search in German shows the prompt translated while the csv header
  // stays English.
  Locale = "de_DE.UTF-8";
  WriteFile("vistello.ini", "");
  const TCliResult r = Cli({"search", "--family", "KIVO", "--interface", "198.18.7.1", "--format", "csv"});
  EXPECT_EQ(r.Status, 0) << r.Err.toStdString();
  EXPECT_EQ(r.Out, "SN,ANPR type,Hostname,DHCP,IP address,Netmask,Gateway,MAC address,Description,Network,Firmware\n");
  EXPECT_EQ(r.Err, "Kameras werden gesucht . . .\n");
}

TEST_F(CliProcessTest, ReadsTheSettingsBesideItAndWritesNothing) {
  // A family the window keeps and an interface that is gone: the window would rewrite both.
  const QByteArray settings = "[options]\nanpr_type=1\nnetwork_if=198.18.99.1\n";
  WriteFile("vistello.ini", settings);
  const TCliResult r = Cli({"set-ip", "00:11:22:33:44:55", "--dhcp"});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(r.Err, "vistello-cli: The interface 198.18.99.1 chosen last is not on this PC: 198.18.7.1 is used instead\n"
                   "Searching for cameras . . .\n"
                   "vistello-cli: set-ip: the camera with the MAC address 00:11:22:33:44:55 did not answer the search "
                   "(family KORDEX, interface 198.18.7.1)\n");
  // The bytes must match exactly, which proves the fallback was not saved.
  EXPECT_EQ(ReadFile("vistello.ini"), settings);
  // Besides the shipped files only vistello.ini may exist, and home must stay empty, so the
  // program writes no file anywhere there.
  QStringList expected = Shipped() << "vistello.ini";
  expected.sort();
  EXPECT_EQ(Entries(Folder.path()), expected.join(' ').toStdString());
  EXPECT_EQ(Entries(Path("home")), "");
}

#ifdef NOLMAK_LIBRARY
TEST_F(CliProcessTest, WithoutTheCameraLibraryOnlyTheHelpRuns) {
  // ASSERT stops the test if the library cannot be removed, since the rest would then test
  // nothing.
  ASSERT_TRUE(QFile::remove(Folder.filePath(NOLMAK_SONAME)));
  const TCliResult r = Cli({"interfaces"});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Out, "");
  EXPECT_TRUE(r.Err.startsWith("The camera library " NOLMAK_SONAME " is neither beside the program")) << r.Err.toStdString();
  // Help still exits 0 without the library.
  EXPECT_EQ(Cli({"--help"}).Status, 0);
}
#endif

TEST_F(CliProcessTest, PasswordOnStandardInput) {
  WriteFile("fw.sh", "#!/bin/sh\n");
  const QStringList line{"update", "198.18.7.50", Folder.filePath("fw.sh"), "--family", "KIVO", "--user", "root"};
  const TCliResult r = Cli(line, "s3cret\n");
  // Exit 1 rather than 2 shows the password read from stdin satisfied the usage checks.
  EXPECT_EQ(r.Status, 1);  // past every check; then no camera answers
  // endsWith is used because the search prompt comes before the final line.
  EXPECT_TRUE(r.Err.endsWith("the camera with the IP address 198.18.7.50 did not answer the search (family KIVO, "
                             "interface 198.18.7.1)\n"))
      << r.Err.toStdString();
  // Empty stdin counts as a missing password and is again a usage error.
  EXPECT_EQ(Cli(line, "").Status, 2);
}

}  // namespace
