// vistello-cli's commands on the program core, each case in a network namespace of its own
// whose adapters have lab addresses: defaults from Vistello's settings, which are never
// written, the family and interface each command searches with, and every check that must
// stop a command before anything reaches the network.
#include "CliFolder.h"
#include "RecordingUserInterface.h"
#include "cli/UCliCommands.h"
#include "cli/UTerminalUserInterface.h"
#include "core/UDiscoveryCore.h"

#include <QBuffer>
#include <QDir>
#include <QSignalSpy>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

void Shell(const std::string& command) { ASSERT_EQ(std::system((command + " >/dev/null").c_str()), 0) << command; }

class CliCommandsTest : public ::testing::Test, public TCliFolder {
 protected:
  CliCommandsTest() {
    TestCoreApplication();
    // Two adapters of the PC, in the lab's range; nothing answers on them.
    Shell("ip link add ct0 type veth peer name ct0p && ip addr add 198.18.7.1/24 dev ct0 && ip link set ct0 up && ip link set ct0p up");
    Shell("ip link add ct1 type veth peer name ct1p && ip addr add 198.18.8.1/24 dev ct1 && ip link set ct1 up && ip link set ct1p up");
    WriteFile("fw.gpg", "firmware");
    QString error;
    EXPECT_TRUE(Library.Load(error)) << error.toStdString();
  }

  // Runs the command line as vistello-cli would; gives the exit status.
  int Command(const QString& line) {
    const TCliParseResult parsed = ParseCliArguments(line.split(' ', Qt::SkipEmptyParts));
    EXPECT_TRUE(parsed.Ok()) << parsed.Error.toStdString();
    Out.setData({});
    Err.setData({});
    Out.open(QIODevice::WriteOnly);
    Err.open(QIODevice::WriteOnly);
    UI = std::make_unique<TTerminalUserInterface>(Err, CliAnswersYes(parsed.Options),
                                                  CliYesOption(parsed.Options.Command));
    Core = std::make_unique<TDiscoveryCore>(*UI, Path("vistello.ini"), Folder.path());
    Core->UseNolmakLibrary(Library);
    QSignalSpy running(Core.get(), &TDiscoveryCore::CommandRunningChanged);
    TCliCommands commands(*Core, *UI, Out);
    commands.StandardInputLine = [this]() {
      ++StandardInputReads;
      return StandardInput;
    };
    const int status = commands.Run(parsed.Options);
    CommandsRun = int(running.count()) / 2;
    Out.close();
    Err.close();
    return status;
  }
  QString OutText() const { return QString::fromUtf8(Out.data()); }
  QString ErrText() const { return QString::fromUtf8(Err.data()); }

  TNolmakLibrary Library;
  QBuffer Out, Err;
  std::unique_ptr<TTerminalUserInterface> UI;
  std::unique_ptr<TDiscoveryCore> Core;
  std::optional<QByteArray> StandardInput;
  int StandardInputReads = 0;
  int CommandsRun = 0;
};

TEST_F(CliCommandsTest, InterfacesAsTheWindowListsThem) {
  EXPECT_EQ(Command("interfaces"), 0);
  EXPECT_EQ(OutText(), "198.18.7.1\n198.18.8.1\n99.99.99.99\n");
  EXPECT_EQ(ErrText(), "");
}

// An interface chosen last that no adapter has (the fixed entry, or one that went away) would
// make every search fail: the first real adapter is used, and the user is told which.
TEST_F(CliCommandsTest, AChosenInterfaceThatIsGoneGivesWayToTheFirstRealOne) {
  const struct {
    const char* stored;
    const char* used;
    const char* note;
  } cases[] = {
      {"99.99.99.99", "198.18.7.1", "vistello-cli: The interface 99.99.99.99 chosen last is not on this PC: 198.18.7.1 is used instead\n"},
      {"198.18.9.1", "198.18.7.1", "vistello-cli: The interface 198.18.9.1 chosen last is not on this PC: 198.18.7.1 is used instead\n"},
      {"198.18.8.1", "198.18.8.1", ""},
      {"All networks", "All networks", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    WriteFile("vistello.ini", QByteArray("[options]\r\nanpr_type=2\r\nnetwork_if=") + c.stored + "\r\n");
    EXPECT_EQ(Command("search"), 0);
    EXPECT_EQ(Core->NetworkIF(), c.used);
    EXPECT_TRUE(ErrText().startsWith(c.note)) << ErrText().toStdString();
    if (!*c.note) EXPECT_FALSE(ErrText().contains("chosen last")) << ErrText().toStdString();
  }
}

TEST_F(CliCommandsTest, SearchTakesTheSettingsDefaultsAndNeverWritesThem) {
  // The window would replace the stored family bits and the user on close; the tool must not.
  const QByteArray settings =
      "[options]\r\nanpr_type=131\r\nnetwork_if=198.18.8.1\r\n; a note\r\n[update_kivo]\r\nusername=tech\r\n";
  WriteFile("vistello.ini", settings);
  EXPECT_EQ(Command("search --format csv"), 0);
  EXPECT_EQ(Core->Family(), ANPR_KIVO);  // 131 keeps its low seven bits, as in the window
  EXPECT_EQ(Core->NetworkIF(), "198.18.8.1");
  EXPECT_EQ(CommandsRun, 1);
  EXPECT_EQ(OutText(), "SN,ANPR type,Hostname,DHCP,IP address,Netmask,Gateway,MAC address,Description,Network,Firmware\n");
  EXPECT_EQ(ErrText(), "Searching for cameras . . .\n");
  EXPECT_EQ(ReadFile("vistello.ini"), settings);
  EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"fw.gpg", "vistello.ini"}));

  EXPECT_EQ(Command("search --family KORDEX-V2 --interface 198.18.7.1"), 0);
  EXPECT_EQ(Core->Family(), ANPR_KORDEX_V2);
  EXPECT_EQ(Core->NetworkIF(), "198.18.7.1");
  EXPECT_EQ(ReadFile("vistello.ini"), settings);

  EXPECT_EQ(Command("search --family KIVO --interface all"), 0);
  EXPECT_TRUE(Core->SearchesAllNetworks());
  EXPECT_EQ(ReadFile("vistello.ini"), settings);
}

TEST_F(CliCommandsTest, EachCommandSearchesTheSettingsFamilyWhenItServesItElseEvery) {
  const struct {
    int Stored;
    const char* Line;
    int Searched;
  } cases[] = {
      {3, "set-ip 00:11:22:33:44:55 --dhcp", ANPR_ANY},
      {1, "set-ip 00:11:22:33:44:55 --dhcp", ANPR_KORDEX},
      {2, "set-ip 00:11:22:33:44:55 --dhcp", ANPR_KORDEX_V2},
      {2, "set-ip 00:11:22:33:44:55 --dhcp --family KORDEX", ANPR_KORDEX},
      {1, "update 198.18.7.50 FW --user tech", ANPR_ANY},
      {2, "update 198.18.7.50 FW", ANPR_KORDEX_V2},
      {3, "update 198.18.7.50 FW --user tech", ANPR_KIVO},
      {0, "update 198.18.7.50 FW --family KORDEX-V2", ANPR_KORDEX_V2},
  };
  StandardInput = "secret\n";
  for (const auto& c : cases) {
    WriteFile("vistello.ini", QByteArray("[options]\nanpr_type=") + QByteArray::number(c.Stored) + "\nnetwork_if=198.18.7.1\n");
    const QString line = QString(c.Line).replace("FW", Path("fw.gpg"));
    EXPECT_EQ(Command(line), 1) << c.Line;
    EXPECT_EQ(Core->Family(), c.Searched) << c.Line;
    EXPECT_EQ(CommandsRun, 1) << c.Line;
    // No camera answers in this namespace: the last line says so, with what was searched.
    const QString target = line.section(' ', 1, 1);
    EXPECT_TRUE(ErrText().endsWith(QStringLiteral(": %1 did not answer the search (family %2, interface 198.18.7.1)\n")
                                       .arg(target.contains(':') ? "the camera with the MAC address " + target
                                                                 : "the camera with the IP address " + target,
                                            CliFamilyName(c.Searched))))
        << c.Line << ": " << ErrText().toStdString();
  }
}

TEST_F(CliCommandsTest, WrongInputStopsTheCommandBeforeAnythingIsSent) {
  QDir(Folder.path()).mkdir("folder");
  WriteFile("empty-password", "\n");
  WriteFile("vistello.ini", "[options]\nanpr_type=3\n");  // KIVO, no user stored
  const struct {
    const char* Line;
    const char* Error;
  } cases[] = {
      {"search --interface 198.18.9.1",
       "search: no interface of this PC has the address 198.18.9.1 (see 'vistello-cli interfaces')"},
      {"set-ip 00:11:22:33:44:55 --dhcp --interface 127.0.0.1",
       "set-ip: no interface of this PC has the address 127.0.0.1 (see 'vistello-cli interfaces')"},
      {"set-ip 00:11:22:33:44:55 --dhcp --hostname gate --family KORDEX-V2",
       "set-ip: a KORDEX V2 camera's host name is not set here; leave out --hostname"},
      {"update 198.18.7.50 DIR/nothing.sh --user tech", "update: cannot read the update file DIR/nothing.sh: no such file"},
      {"update 198.18.7.50 DIR/folder --user tech", "update: cannot read the update file DIR/folder: not a file"},
      {"update 198.18.7.50 DIR/fw.gpg --user tech --password-file DIR/none",
       "update: cannot read the password file DIR/none: No such file or directory"},
      {"update 198.18.7.50 DIR/fw.gpg --user tech --password-file DIR/empty-password",
       "update: missing password: the first line of DIR/empty-password is empty"},
      {"update 198.18.7.50 DIR/fw.gpg --user tech",
       "update: missing password: give --password-file F or pipe it on standard input"},
      {"update 198.18.7.50 DIR/fw.gpg", "update: missing user: give --user U"},
  };
  for (const auto& c : cases) {
    const QString line = QString(c.Line).replace("DIR", Folder.path());
    EXPECT_EQ(Command(line), 2) << c.Line;
    EXPECT_EQ(CommandsRun, 0) << c.Line;
    EXPECT_EQ(ErrText(), "vistello-cli: " + QString(c.Error).replace("DIR", Folder.path()) + "\n") << c.Line;
    EXPECT_EQ(OutText(), "");
  }
}

TEST_F(CliCommandsTest, PasswordComesFromItsFileOrStandardInputAndOnlyWhenACameraMayNeedIt) {
  WriteFile("password", "s3cret\nsecond line\n");
  WriteFile("vistello.ini", "[options]\nanpr_type=0\nnetwork_if=198.18.7.1\n[update_kivo]\nusername=tech\npassword=stored\n");
  // A KORDEX V2 update needs no login: standard input is left alone.
  EXPECT_EQ(Command("update 198.18.7.50 " + Path("fw.gpg") + " --family KORDEX-V2"), 1);
  EXPECT_EQ(StandardInputReads, 0);
  // Every family: a KIVO camera may answer, so the password is read before the search.
  EXPECT_EQ(Command("update 198.18.7.50 " + Path("fw.gpg")), 1);
  EXPECT_EQ(StandardInputReads, 1);
  EXPECT_EQ(Command("update 198.18.7.50 " + Path("fw.gpg") + " --family KIVO --password-file " + Path("password")), 1);
  EXPECT_EQ(StandardInputReads, 1);
  EXPECT_EQ(CommandsRun, 1);
  // The stored password is not a source: without one from the user a KIVO update stops.
  EXPECT_EQ(Command("update 198.18.7.50 " + Path("fw.gpg") + " --family KIVO"), 2);
  EXPECT_EQ(CommandsRun, 0);
}

}  // namespace
