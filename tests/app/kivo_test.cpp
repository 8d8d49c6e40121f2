// KIVO answers read into camera records, the update's progress lines and the update's and
// the search's failures before anything reaches the network.
#include "kivo/UKIVO.h"

#include "RecordingUserInterface.h"
#include "core/UDiscoveryCore.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <stdexcept>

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
  Form.UDPRXUDPRead(QByteArrayLiteral("Model: X\nS/N: 1"), QHostAddress(QStringLiteral("127.0.0.2")));
  ASSERT_EQ(found.size(), 2) << "duplicates are the table's business";
  EXPECT_EQ(found[0], Kivo("127.0.0.2", 1, "", "X"));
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
                        QStringLiteral("secret")};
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
    Tool("plink",
         "for a; do cmd=$a; done\n"
         "printf '%s\\n' \"$cmd\" >>\"$here/log\"\n"
         "case $cmd in\n"
         "  'test login && echo ok') echo ok ;;\n"
         "  'systemctl is-active anprServer') s=$(cat \"$here/service\"); echo \"$s\"; [ \"$s\" = active ] || exit 3 ;;\n"
         "  /tmp/kivo.sh) . \"$here/camera/kivo.sh\" ;;\n"
         "esac\n");
    Tool("pscp",
         "for a; do last=$from; from=$a; done\n"
         "printf 'copy %s\\n' \"$last\" >>\"$here/log\"\n"
         "mkdir -p \"$here/camera\" && cp \"$last\" \"$here/camera/kivo.sh\"\n");
    Write("service", "active\n");
    Info = {QStringLiteral("198.18.1.10"), Folder.path() + u'/', QStringLiteral("kivo"), QStringLiteral("secret")};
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
    EXPECT_EQ(Form.UpdateDevice(Info, UpdateFile()), c.ok);
    EXPECT_EQ(c.ok ? UI.Informations : UI.Errors, QStringList({c.message}));
    EXPECT_TRUE((c.ok ? UI.Errors : UI.Informations).isEmpty());
    const QStringList expected = c.serviceHandled
                                     ? QStringList({Login, "copy " + UpdateFile(), Status, Stop, Chmod, Script, Start})
                                     : QStringList({Login, "copy " + UpdateFile(), Status, Chmod, Script});
    EXPECT_EQ(Log(), expected);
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
  core.FormCreate();
  core.SetToolFolder(Info.ToolFolder);
  core.SetUpdateFile(ANPR_KIVO, UpdateFile());
  core.SetUser(Info.User);
  core.SetPassword(Info.Password);
  core.AddOrUpdateDevice(Kivo(Info.Host, 1, "", "X2"));
  // The user picks another file as soon as the update lets events run.
  UI.ChosenFile = Folder.filePath("other.sh");
  QTimer::singleShot(0, &core, [&core] { core.ChooseUpdateFile(ANPR_KIVO); });
  core.UpdateFirmware(core.Device(), core.UpdateFile(ANPR_KIVO));
  EXPECT_EQ(Log().value(1), "copy " + UpdateFile());
  EXPECT_EQ(core.UpdateFile(ANPR_KIVO), UpdateFile());
  EXPECT_EQ(UI.Informations, QStringList({"Update finished. Device is restarting ..."}));
}

}  // namespace
