// KIVO answers read into camera records, the update's progress lines and the update's and
// the search's failures before anything reaches the network.
#include "kivo/UKIVO.h"

#include "RecordingUserInterface.h"
#include "kivo/UExecute.h"
#include "kivo/UHostKeys.h"
#include "core/UDiscoveryCore.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TNetWorkInfo Kivo(const QString& ip, std::int32_t serial, const QString& mac, const QString& description) {
  TNetWorkInfo info;
  info.ANPRType = ANPR_KIVO;
  info.IPAddress = ip;
  info.SerialNumber = serial;
  info.MACAddress = mac;
  info.Description = description;
  return info;
}

TEST(ParseKIVOAnswer, LinesBecomeFields) {
  const QString ip = QStringLiteral("192.168.1.50");
  const struct {
    const char* name;
    QByteArray answer;
    TNetWorkInfo expected;
  } cases[] = {
      {"three lines", "S/N: 1234\r\nMAC: 00:11:22:33:44:55\r\nModel: X2",
       Kivo(ip, 1234, "00:11:22:33:44:55", "X2")},
      {"LF and CR breaks, final break, padding", "Model:\t X2 \nMAC:  AA:BB \rS/N:  -7 \r\n",
       Kivo(ip, -7, "AA:BB", "X2")},
      {"one line: the description as it is", "  KIVO at gate 3 ", Kivo(ip, 0, "", "  KIVO at gate 3 ")},
      {"one line with its break", "S/N: 99\r\n", Kivo(ip, 0, "", "S/N: 99\r\n")},
      {"serial that is no number", "S/N: 12ab\nModel: X", Kivo(ip, 0, "", "X")},
      {"serial beyond 32 bits", "S/N: 4294967296\nModel: X", Kivo(ip, 0, "", "X")},
      {"blank before a prefix", " S/N: 5\n MAC: AA\nModel: X", Kivo(ip, 0, "", "X")},
      {"prefixes are case-sensitive", "s/n: 5\nmac: AA\nmodel: X", Kivo(ip, 0, "", "")},
      {"a later line wins", "S/N: 1\nS/N: 2\nModel: A\nModel: B", Kivo(ip, 2, "", "B")},
      {"a zero byte ends the text", QByteArray("S/N: 1\nModel: A\0Model: B", 24), Kivo(ip, 1, "", "A")},
      {"only a zero byte", QByteArray("\0", 1), Kivo(ip, 0, "", "")},
      {"bytes above 127", "Model: Kam\xe9ra\nS/N: 3", Kivo(ip, 3, "", QString::fromLatin1("Kam\xe9ra"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseKIVOAnswer(c.answer, ip), c.expected);
  }
}

class KivoForm : public ::testing::Test {
 protected:
  KivoForm() { TestCoreApplication(); }
  TRecordingUserInterface UI;
  TFormKIVO Form{UI};
};

TEST_F(KivoForm, EmptyDatagramIsNoAnswer) {
  QList<TNetWorkInfo> found;
  Form.StartSearch(QStringLiteral("127.0.0.1"), 60000, [&](const TNetWorkInfo& i) { found << i; });
  Form.UDPRXUDPRead(QByteArray(), QHostAddress(QStringLiteral("127.0.0.2")));
  EXPECT_TRUE(found.isEmpty());
  Form.UDPRXUDPRead(QByteArrayLiteral("Model: X\nS/N: 1"), QHostAddress(QStringLiteral("127.0.0.2")));
  // The greeting goes more than once: the same answer from the same camera is one answer,
  // while the same text from another camera, or another text, is a new one.
  Form.UDPRXUDPRead(QByteArrayLiteral("Model: X\nS/N: 1"), QHostAddress(QStringLiteral("127.0.0.2")));
  Form.UDPRXUDPRead(QByteArrayLiteral("Model: X\nS/N: 1"), QHostAddress(QStringLiteral("127.0.0.3")));
  Form.UDPRXUDPRead(QByteArrayLiteral("Model: Y\nS/N: 1"), QHostAddress(QStringLiteral("127.0.0.2")));
  ASSERT_EQ(found.size(), 3);
  EXPECT_EQ(found[0], Kivo("127.0.0.2", 1, "", "X"));
  EXPECT_EQ(found[1], Kivo("127.0.0.3", 1, "", "X"));
  EXPECT_EQ(found[2], Kivo("127.0.0.2", 1, "", "Y"));
  Form.StopSearch();
  EXPECT_FALSE(Form.IsSearching());
}

TEST_F(KivoForm, SearchOnAnAddressThatIsNotHereIsAnErrorAndOpensNoWindow) {
  for (const char* address : {"198.51.100.7", "not an address", "::1"}) {
    SCOPED_TRACE(address);
    EXPECT_THROW(Form.StartSearch(QString::fromLatin1(address), 1500, {}), std::runtime_error);
    EXPECT_FALSE(Form.IsSearching());
  }
}

TEST_F(KivoForm, ProgressLineIsBothTextsTrimmedAndNothingWhenEmpty) {
  Form.AppendProgress(QStringLiteral("  pscp 100%\r\n"), QStringLiteral("\twarning \n"));
  Form.AppendProgress(QStringLiteral(" \r\n"), QString());
  Form.AppendProgress(QString(), QStringLiteral("only error\n"));
  EXPECT_EQ(UI.Progress, QStringList({"pscp 100%warning", "only error"}));
}

TEST_F(KivoForm, MissingToolFileEndsTheUpdateWithTheBusyWindowClosed) {
  QTemporaryDir folder;
  const TPuttyInfo info{QStringLiteral("198.18.1.10"), folder.path() + u'/', QStringLiteral("kivo"),
                        QStringLiteral("secret"), {}};
  try {
    Form.UpdateDevice(info, folder.filePath("update.sh"));
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(QString::fromLocal8Bit(e.what()), "Cannot find file " + folder.path() + "/plink");
  }
  EXPECT_EQ(UI.BusyPrompts, QStringList({"Update busy. This will take several minutes"}));
  EXPECT_EQ(UI.HideCount, 1);
  EXPECT_TRUE(UI.Errors.isEmpty());
  EXPECT_TRUE(UI.Informations.isEmpty());
}

// Stand-in tools for the update: plink runs the camera's side of each command from files in
// its folder (the service state, the update script's body), pscp copies the file, and both
// log what they were asked to do.
class KivoUpdate : public KivoForm {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Folder.isValid());
    // Both tools leave what any local user could see of them (their command line and their
    // environment) and what they found in the password file.
    const QByteArray exposed =
        "prev=; for a; do [ \"$prev\" = -pwfile ] && pw=$a; prev=$a; done\n"
        "tr '\\0' '\\n' </proc/$$/cmdline >>\"$here/exposed\"; tr '\\0' '\\n' </proc/$$/environ >>\"$here/exposed\"\n"
        "[ -n \"$pw\" ] && { printf '%s\\n' \"$pw\" >>\"$here/pwfiles\"; cat \"$pw\" >\"$here/password-seen\";\n"
        "  stat -c %a \"$pw\" \"$(dirname \"$pw\")\" >\"$here/modes\"; }\n";
    // A camera with a "hostkey" file shows that key: plink asks about it when none is given,
    // and refuses before log-in one given that is another.
    const QByteArray hostKey =
        "if [ -f \"$here/hostkey\" ]; then key=$(cat \"$here/hostkey\"); given=; prev=\n"
        "  for a; do [ \"$prev\" = -hostkey ] && given=$a; prev=$a; done\n"
        "  if [ -z \"$given\" ]; then echo \"The host key is not cached. ssh-ed25519 255 $key\" >&2\n"
        "    for a; do [ \"$a\" = -batch ] && exit 1; done\n"
        "  elif [ \"$given\" != \"$key\" ]; then echo 'host key does not match' >&2; exit 1; fi\n"
        "fi\n";
    Tool("plink", exposed + hostKey +
         "for a; do cmd=$a; done\n"
         "printf '%s\\n' \"$cmd\" >>\"$here/log\"\n"
         "case $cmd in\n"
         "  'test login && echo ok') echo ok ;;\n"
         "  'systemctl is-active anprServer') s=$(cat \"$here/service\"); echo \"$s\"; [ \"$s\" = active ] || exit 3 ;;\n"
         "  /tmp/kivo.sh) . \"$here/camera/kivo.sh\" ;;\n"
         "esac\n");
    Tool("pscp", exposed +
         "for a; do last=$from; from=$a; done\n"
         "printf 'copy %s\\n' \"$last\" >>\"$here/log\"\n"
         "mkdir -p \"$here/camera\" && cp \"$last\" \"$here/camera/kivo.sh\"\n");
    Write("service", "active\n");
    Info = {QStringLiteral("198.18.1.10"), Folder.path() + u'/', QStringLiteral("kivo"), QStringLiteral("secret"), {}};
  }
  void Write(const QString& name, const QByteArray& text) {
    QFile file(Folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
  }
  void Tool(const QString& name, const QByteArray& body) {
    Write(name, "#!/bin/sh\nhere=$(dirname \"$0\")\n" + body);
    QFile(Folder.filePath(name)).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  QStringList Log() {
    QFile file(Folder.filePath("log"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    lines.removeAll(QString());
    QFile::remove(file.fileName());
    return lines;
  }
  QString UpdateFile() const { return Folder.filePath("update.sh"); }
  // The program's core with the stand-in tools, the update file, the login and the camera
  // selected, as the user has them before "Update KIVO".
  void ReadyToUpdate(TDiscoveryCore& core, const TNetWorkInfo& camera) const {
    core.FormCreate();
    // The camera answers again at once after an update or a reboot.
    core.SetFollowSearch([](const TNetWorkInfo& camera, const QString&, const TDeviceCallback& sink) { sink(camera); });
    core.SetToolFolder(Info.ToolFolder);
    core.SetUpdateFile(ANPR_KIVO, UpdateFile());
    core.SetUser(Info.User);
    core.SetPassword(Info.Password);
    core.AddOrUpdateDevice(camera);
  }
  QByteArray Read(const QString& name) const {
    QFile file(Folder.filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QTemporaryDir Folder;
  TPuttyInfo Info;
};

const QString Login = QStringLiteral("test login && echo ok");
const QString Status = QStringLiteral("systemctl is-active anprServer");
const QString Stop = QStringLiteral("systemctl stop anprServer 2> /dev/null");
const QString Chmod = QStringLiteral("chmod +x /tmp/kivo.sh");
const QString Script = QStringLiteral("/tmp/kivo.sh");
const QString Start = QStringLiteral("systemctl start anprServer");

TEST_F(KivoUpdate, ScriptsExitStatusDecidesTheOutcome) {
  const struct {
    const char* name;
    QByteArray service, script;
    bool ok;
    QString message;
    bool serviceHandled;
  } cases[] = {
      {"script succeeds", "active", "echo installed\n", true, "Update finished. Device is restarting ...", true},
      {"script fails with output on both", "active", "echo half; echo 'disk full' >&2; exit 1\n", false,
       "ANPR KIVO: failed install update\ndisk full\n", true},
      {"script fails with standard output only", "active", "echo half; exit 2\n", false,
       "ANPR KIVO: failed install update\n", true},
      {"warnings on standard error, exit 0", "active", "echo done; echo warning >&2\n", true,
       "Update finished. Device is restarting ...", true},
      {"service inactive: its state comes with exit status 3", "inactive", "echo installed\n", true,
       "Update finished. Device is restarting ...", false},
      {"service inactive and the script fails", "inactive", "exit 1\n", false,
       "ANPR KIVO: failed install update\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write("service", c.service + "\n");
    Write("update.sh", c.script);
    UI.Errors.clear();
    UI.Informations.clear();
    UI.Readings.clear();
    EXPECT_EQ(Form.UpdateDevice(Info, UpdateFile()), c.ok);
    EXPECT_EQ(c.ok ? UI.Informations : UI.Errors, QStringList({c.message}));
    EXPECT_TRUE((c.ok ? UI.Errors : UI.Informations).isEmpty());
    const QStringList expected = c.serviceHandled
                                     ? QStringList({Login, "copy " + UpdateFile(), Status, Stop, Chmod, Script, Start})
                                     : QStringList({Login, "copy " + UpdateFile(), Status, Chmod, Script});
    EXPECT_EQ(Log(), expected);
    // The busy window names each step as it runs, in the sequence's numbering.
    const QStringList steps =
        c.serviceHandled ? QStringList({"Step 1 of 7: log-in", "Step 2 of 7: copy", "Step 3 of 7: status",
                                        "Step 4 of 7: stop", "Step 5 of 7: chmod", "Step 6 of 7: script",
                                        "Step 7 of 7: start"})
                         : QStringList({"Step 1 of 7: log-in", "Step 2 of 7: copy", "Step 3 of 7: status",
                                        "Step 5 of 7: chmod", "Step 6 of 7: script"});
    EXPECT_EQ(UI.Readings, steps);
  }
}

TEST_F(KivoUpdate, PasswordReachesTheToolsOnlyThroughAPrivateFileThatGoesAfterwards) {
  Write("update.sh", "echo installed\n");
  const QString marker = Folder.filePath("ran-on-the-pc");
  Info.Password = QStringLiteral(R"(pa ss "w'd $(touch %1) `touch %1`; touch %1)").arg(marker);
  const struct {
    const char* name;
    QByteArray script;
    std::uint32_t hangMs;
  } cases[] = {
      {"update succeeds", "echo installed\n", 0},
      {"update fails", "exit 1\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write("update.sh", c.script);
    QFile::remove(Folder.filePath("pwfiles"));
    QFile::remove(Folder.filePath("exposed"));
    Form.UpdateDevice(Info, UpdateFile());
    Log();
    EXPECT_EQ(QString::fromLocal8Bit(Read("password-seen")), Info.Password);
    EXPECT_EQ(Read("modes"), "600\n700\n");
    const QByteArray exposed = Read("exposed");
    EXPECT_FALSE(exposed.isEmpty());
    EXPECT_FALSE(exposed.contains("pa ss")) << exposed.constData();
    const QStringList files = QString::fromLocal8Bit(Read("pwfiles")).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(files.size(), 7) << "every tool run gets the file";
    EXPECT_EQ(files.count(files[0]), 7) << "one file for the one update";
    EXPECT_FALSE(QFileInfo::exists(files[0]));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(files[0]).absolutePath()));
  }
  EXPECT_FALSE(QFileInfo::exists(marker)) << "the password ran something";
}

// A stop signal while a tool runs (vistello-cli interrupted) ends the tool, and the update
// removes the password file before the program ends by that signal.
TEST_F(KivoUpdate, StopSignalEndsTheToolAndRemovesThePasswordFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Write("update.sh", "echo installed\n");
  Tool("plink", "prev=; for a; do [ \"$prev\" = -pwfile ] && pw=$a; prev=$a; done\n"
                "printf '%s\\n' \"$pw\" >\"$here/pwfiles\"; echo $$ >\"$here/pid\"\n"
                "exec sleep 30\n");
  const auto interrupted = [this] {
    StopChildProcessesOnSignals();
    QTimer::singleShot(500, [] { ::raise(SIGTERM); });
    try {
      Form.UpdateDevice(Info, UpdateFile());
    } catch (const TProcessesStopped&) {
      const QString file = QString::fromLocal8Bit(Read("pwfiles")).trimmed();
      const bool toolEnded = ::kill(Read("pid").trimmed().toInt(), 0) != 0;
      const bool removed = !file.isEmpty() && !QFileInfo::exists(QFileInfo(file).absolutePath());
      std::fprintf(stderr, "tool ended %d, folder removed %d, busy closed %d\n", toolEnded, removed, UI.HideCount);
      EndBySignalReceived();
    }
    std::_Exit(7);
  };
  EXPECT_EXIT(interrupted(), ::testing::KilledBySignal(SIGTERM), "tool ended 1, folder removed 1, busy closed 1");
}

// An update stopped by the user (vistello-cli interrupted, the window closed) after it stopped
// the camera's service starts the service again before it ends: once, and ended at a short
// bound when the camera does not answer. The stand-in plink stops the program when it reaches
// a command named in "hang", then hangs itself.
TEST_F(KivoUpdate, StoppedUpdateStartsTheServiceItStopped) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Write("update.sh", "echo installed\n");
  Tool("plink", "for a; do cmd=$a; done\n"
                "printf '%s\\n' \"$cmd\" >>\"$here/log\"\n"
                "if grep -qxF \"$cmd\" \"$here/hang\"; then kill -TERM $PPID; exec sleep 30; fi\n"
                "case $cmd in\n"
                "  'test login && echo ok') echo ok ;;\n"
                "  'systemctl is-active anprServer') s=$(cat \"$here/service\"); echo \"$s\"; [ \"$s\" = active ] || exit 3 ;;\n"
                "esac\n");
  const QString copy = "copy " + UpdateFile();
  const struct {
    const char* name;
    QByteArray service;
    QStringList hang;
    QStringList log;
  } cases[] = {
      {"while the script runs", "active", {Script}, {Login, copy, Status, Stop, Chmod, Script, Start}},
      {"while the service is stopped", "active", {Stop}, {Login, copy, Status, Stop, Start}},
      {"while the service is started, which hangs again", "active", {Start},
       {Login, copy, Status, Stop, Chmod, Script, Start, Start}},
      {"before the service was stopped", "active", {Status}, {Login, copy, Status}},
      {"with the service not running", "inactive", {Script}, {Login, copy, Status, Chmod, Script}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write("service", c.service + "\n");
    Write("hang", c.hang.join(u'\n').toUtf8() + "\n");
    const auto stopped = [&] {
      StopChildProcessesOnSignals();
      QElapsedTimer clock;
      clock.start();
      try {
        Form.UpdateDevice(Info, UpdateFile());
      } catch (const TProcessesStopped&) {
        const QStringList log = Log();
        // Well before the hanging tool's 30 s: the start after the stop has a bound of its own.
        std::fprintf(stderr, "log as expected %d, ended in time %d\n%s\n", log == c.log, clock.elapsed() < 20000,
                     qPrintable(log.join(u'|')));
        EndBySignalReceived();
      }
      std::_Exit(7);
    };
    EXPECT_EXIT(stopped(), ::testing::KilledBySignal(SIGTERM), "log as expected 1, ended in time 1");
  }
}

TEST_F(KivoUpdate, FileNameWithAQuoteReachesTheCopyToolWhole) {
  const QString odd = Folder.filePath(QStringLiteral(R"(my "new" update\.sh)"));
  QFile file(odd);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("echo installed\n");
  file.close();
  EXPECT_TRUE(Form.UpdateDevice(Info, odd));
  EXPECT_EQ(Log().value(1), "copy " + odd);
}

TEST_F(KivoUpdate, FileChosenWhileTheUpdateRunsChangesNothing) {
  Write("update.sh", "echo installed\n");
  Write("other.sh", "echo other\n");
  TDiscoveryCore core(UI, Folder.filePath("settings.ini"), Folder.path());
  ReadyToUpdate(core, Kivo(Info.Host, 1, "", "X2"));
  // The user picks another file as soon as the update lets events run.
  UI.ChosenFile = Folder.filePath("other.sh");
  QTimer::singleShot(0, &core, [&core] { core.ChooseUpdateFile(ANPR_KIVO); });
  core.UpdateFirmware(core.Device(), core.UpdateFile(ANPR_KIVO));
  EXPECT_EQ(Log().value(1), "copy " + UpdateFile());
  EXPECT_EQ(core.UpdateFile(ANPR_KIVO), UpdateFile());
  EXPECT_EQ(UI.Informations, QStringList({"Update finished. Device is restarting ..."}));
}

// The core holds each camera, by its MAC address, to the SSH host key it showed first, in the
// file beside the settings: a changed key is refused unless the user accepts it.
TEST_F(KivoUpdate, TheCoreRecordsTheCamerasHostKeyByMACBesideTheSettingsAndHoldsItToIt) {
  Write("update.sh", "echo installed\n");
  const QString first = QStringLiteral("SHA256:") + QString(43, u'A');
  const QString changed = QStringLiteral("SHA256:") + QString(43, u'B');
  Write("hostkey", first.toLatin1());
  const QString settings = Folder.filePath("settings.ini");
  TDiscoveryCore core(UI, settings, Folder.path());
  ReadyToUpdate(core, Kivo(Info.Host, 1, "00:50:c2:52:01:0b", "X2"));
  const THostKeys recorded(Folder.filePath("settings-hostkeys.ini"));
  ASSERT_EQ(recorded.Path(), HostKeyFilePath(settings));

  EXPECT_TRUE(core.UpdateFirmware(core.Device(), core.UpdateFile(ANPR_KIVO)).IsDone());
  EXPECT_EQ(recorded.Find("00:50:C2:52:01:0B"), first);
  EXPECT_TRUE(recorded.Find(Info.Host).isEmpty()) << "pinned to the camera, not its address";

  Write("hostkey", changed.toLatin1());
  Log();
  EXPECT_EQ(core.UpdateFirmware(core.Device(), core.UpdateFile(ANPR_KIVO)).Kind, TOutcome::Failed);
  ASSERT_EQ(UI.HostKeyQuestions.size(), 1);
  EXPECT_TRUE(UI.HostKeyQuestions[0].contains(first) && UI.HostKeyQuestions[0].contains(changed));
  EXPECT_TRUE(Log().isEmpty()) << "nothing runs on a camera whose key changed";
  EXPECT_EQ(UI.Errors.value(0).section(u'\n', 0, 0), "ANPR KIVO: the camera's SSH host key has changed");
  EXPECT_EQ(recorded.Find("00:50:C2:52:01:0B"), first);
}

// A key is the camera's however its MAC address is spelt: a device cannot get a new entry by
// spelling the camera's address in lower case.
TEST(HostKeys, OneCameraHasOneKeyWhateverTheSpellingOfItsMAC) {
  QTemporaryDir folder;
  const THostKeys keys(folder.filePath("settings-hostkeys.ini"));
  keys.Record("00:50:C2:52:01:0B", "the camera's key");
  EXPECT_EQ(keys.Find("00:50:c2:52:01:0b"), "the camera's key");
  EXPECT_EQ(keys.Find("00-50-C2-52-01-0B"), "the camera's key");
  keys.Record("00-50-c2-52-01-0b", "another key");
  EXPECT_EQ(keys.Find("00:50:C2:52:01:0B"), "another key") << "one entry, replaced";

  // A file written before the rule keeps its entries in the camera's own separators.
  QFile earlier(folder.filePath("earlier-hostkeys.ini"));
  ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
  earlier.write("[hostkeys]\n00-50-C2-52-01-0C=the earlier key\n");
  earlier.close();
  EXPECT_EQ(THostKeys(earlier.fileName()).Find("00-50-c2-52-01-0c"), "the earlier key");
}

// The jobs of a batch record the keys of their cameras at once: every key is kept.
TEST(HostKeys, KeysRecordedOnSeveralThreadsAtOnceAreAllKept) {
  QTemporaryDir folder;
  const THostKeys keys(folder.filePath("settings-hostkeys.ini"));
  constexpr int kThreads = 8, kEach = 20;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&keys, t] {
      for (int i = 0; i < kEach; ++i)
        keys.Record(QStringLiteral("00:50:C2:52:%1:%2").arg(t, 2, 10, QChar(u'0')).arg(i, 2, 10, QChar(u'0')),
                    QStringLiteral("key %1 %2").arg(t).arg(i));
    });
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kEach; ++i)
      EXPECT_EQ(keys.Find(QStringLiteral("00:50:C2:52:%1:%2").arg(t, 2, 10, QChar(u'0')).arg(i, 2, 10, QChar(u'0'))),
                QStringLiteral("key %1 %2").arg(t).arg(i));
}

// Each update keeps what the busy window showed, with times, in a file of the user's state
// folder that only the user may read; the final message names it, and the password is not in it.
TEST_F(KivoUpdate, EveryUpdateKeepsItsLogAndTheFinalMessageNamesIt) {
  Write("update.sh", "echo installed; echo 'the password is secret' >&2\n");
  TDiscoveryCore core(UI, Folder.filePath("settings.ini"), Folder.path());
  ReadyToUpdate(core, Kivo(Info.Host, 1, "00:50:C2:52:01:0A", "X2"));
  EXPECT_TRUE(core.UpdateFirmware(core.Device(), core.UpdateFile(ANPR_KIVO)).IsDone());
  core.SetKordexV2Update([](const QString&, const QString&) { return false; });
  core.AddOrUpdateDevice(Camera(ANPR_KORDEX_V2, "00:50:C2:00:00:07", "198.18.1.20"));
  EXPECT_EQ(core.UpdateFirmware(core.Device(), core.UpdateFile(ANPR_KORDEX_V2)).Kind, TOutcome::Failed);

  ASSERT_EQ(UI.LogFiles.size(), 2);
  const QString folder = qEnvironmentVariable("XDG_STATE_HOME") + QStringLiteral("/vistello/");
  const struct {
    QString name;
    QStringList lines;
    // The tool's two pipes are read as their bytes come, so its lines on standard output and
    // standard error may share a progress line or stand apart: only their text is certain.
    QStringList toolTexts;
  } logs[] = {
      {"update-00-50-C2-52-01-0A-",
       {"Update busy. This will take several minutes", "Update finished. Device is restarting ..."},
       {"installed", "the password is ********"}},
      {"update-00-50-C2-00-00-07-", {"Update busy. This will take few minutes", "Error: failed to update OS"}, {}},
  };
  for (int i = 0; i < 2; ++i) {
    const QString path = UI.LogFiles[i];
    SCOPED_TRACE(path.toStdString());
    EXPECT_TRUE(path.startsWith(folder + logs[i].name));
    EXPECT_EQ(QFile(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    for (const QString& line : logs[i].lines) EXPECT_TRUE(text.contains(u' ' + line + u'\n')) << text.toStdString();
    for (const QString& part : logs[i].toolTexts) EXPECT_TRUE(text.contains(part)) << text.toStdString();
    EXPECT_FALSE(text.contains(Info.Password)) << text.toStdString();
    EXPECT_TRUE(QDateTime::fromString(text.section(u' ', 0, 0), Qt::ISODateWithMs).isValid()) << "with times: " << text.toStdString();
  }
}

}  // namespace
