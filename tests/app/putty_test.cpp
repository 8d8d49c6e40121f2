// The command lines of the SSH tools, and what a run reports, through stand-in tools.
#include "kivo/UExecute.h"
#include "kivo/UPutty.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace {

// Every test starts from this TPutty and changes only what it checks. PuttyPath ends in its
// separator because the tool name is appended to it as it stands: "/opt/putty/" + "plink" gives
// the "/opt/putty/plink" expected below.
TPutty Camera() {
  TPutty putty;
  putty.PuttyPath = QStringLiteral("/opt/putty/");
  putty.RemoteHost = QStringLiteral("192.168.1.50");
  putty.Username = QStringLiteral("admin");
  putty.PasswordFile = QStringLiteral("/run/me/pw");
  return putty;
}

// With port, key, protocol, options and host key left unset, no switch for them appears. plink
// gets -l, -pwfile, -ssh and the host, then the command in quotes. pscp gets no -ssh and takes the
// remote side as host:"file", with only the file quoted.
TEST(TPutty, CommandLinesWithTheDefaults) {
  TPutty putty = Camera();
  EXPECT_EQ(putty.RunCommandLine("systemctl is-active anprServer"),
            QStringLiteral(R"("/opt/putty/plink" -l admin -pwfile "/run/me/pw" -ssh 192.168.1.50 "systemctl is-active anprServer")"));
  putty.LocalFile = QStringLiteral("/home/me/update.sh");
  putty.RemoteFile = QStringLiteral("/tmp/kivo.sh");
  EXPECT_EQ(putty.UploadCommandLine(),
            QStringLiteral(R"("/opt/putty/pscp" -l admin -pwfile "/run/me/pw" "/home/me/update.sh" 192.168.1.50:"/tmp/kivo.sh")"));
}

// Fixes the order of every switch: -P, -l, -pwfile, -hostkey, -i and the protocol, then Options.
// After them come -ssh and the host for plink, or the two files for pscp.
TEST(TPutty, CommandLinesWithEverySwitch) {
  TPutty putty = Camera();
  putty.RemotePort = 2222;
  putty.PrivateKeyFile = QStringLiteral("/keys/camera.ppk");
  putty.ProtocolVersion = pvSSH2;
  // Options goes in verbatim and unquoted, so "-v -batch" reaches the tool as two arguments.
  putty.Options = QStringLiteral("-v -batch");
  putty.HostKey = QStringLiteral("SHA256:oY5a3WwXHDuoq2yU7Vle+Rgnf4qOLTQNpdyBKSOEFF4");
  EXPECT_EQ(putty.RunCommandLine("ls"),
            QStringLiteral(R"("/opt/putty/plink" -P 2222 -l admin -pwfile "/run/me/pw" -hostkey SHA256:oY5a3WwXHDuoq2yU7Vle+Rgnf4qOLTQNpdyBKSOEFF4 -i "/keys/camera.ppk" -2 -v -batch -ssh 192.168.1.50 "ls")"));
  // pvSSH1 turns -2 into -1. Clearing user, password file and host key drops their switches
  // entirely rather than leaving empty values behind them.
  putty.ProtocolVersion = pvSSH1;
  putty.Username.clear();
  putty.PasswordFile.clear();
  putty.HostKey.clear();
  putty.LocalFile = QStringLiteral("a.sh");
  putty.RemoteFile = QStringLiteral("/tmp/a.sh");
  EXPECT_EQ(putty.UploadCommandLine(),
            QStringLiteral(R"("/opt/putty/pscp" -P 2222 -i "/keys/camera.ppk" -1 -v -batch "a.sh" 192.168.1.50:"/tmp/a.sh")"));
}

// Splitting the built line back with SplitCommandLine shows what the tool would receive. Values
// with blanks, quotes and backslashes are checked to arrive unchanged, as one argument each.
TEST(TPutty, UserPasswordAndHostReachTheToolWhole) {
  TPutty putty = Camera();
  putty.Username = QStringLiteral("service user");
  // A blank, a double quote, a backslash inside and one at the very end, where it stands right
  // before a closing quote.
  putty.PasswordFile = QStringLiteral(R"(/tmp/pa ss"wo\rd\)");
  putty.RemoteHost = QStringLiteral("camera one");
  const QStringList run = SplitCommandLine(putty.RunCommandLine("ls"));
  EXPECT_EQ(run, QStringList({"/opt/putty/plink", "-l", putty.Username, "-pwfile", putty.PasswordFile, "-ssh",
                              putty.RemoteHost, "ls"}));
  putty.LocalFile = QStringLiteral("/u/update.sh");
  putty.RemoteFile = QStringLiteral("/tmp/kivo.sh");
  // mid(5) skips tool, -l, user, -pwfile and password file, leaving the two file arguments. The
  // host and the quoted remote file join into the single argument "camera one:/tmp/kivo.sh".
  EXPECT_EQ(SplitCommandLine(putty.UploadCommandLine()).mid(5),
            QStringList({"/u/update.sh", "camera one:/tmp/kivo.sh"}));
  // Quotes inside the name, a lone quote, and a Windows path ending in a backslash.
  for (const char* file : {R"(/u/my "new" update.sh)", R"(/u/a"b)", R"(C:\u\update dir\)"}) {
    putty.LocalFile = QString::fromUtf8(file);
    EXPECT_EQ(SplitCommandLine(putty.UploadCommandLine()).mid(5),
              QStringList({putty.LocalFile, "camera one:/tmp/kivo.sh"}));
  }
}

TEST(TPutty, MissingToolFileIsAnErrorBeforeAnythingRuns) {
  QTemporaryDir folder;
  // Only plink exists in the folder, and it is empty; pscp is missing altogether.
  QFile(folder.filePath("plink")).open(QIODevice::WriteOnly);
  TPutty putty = Camera();
  // The tool path is PuttyPath with the name appended and no separator added. Here it therefore
  // names a file beside the folder rather than the plink inside it, as the expected message shows.
  putty.PuttyPath = folder.path();  // without its final separator
  int calls = 0;
  try {
    // calls stays at zero: the file check throws before the callback hears of any run.
    putty.RunCommand("ls", 1000, [&](const QString&, const QString&) { ++calls; });
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(QString::fromLocal8Bit(e.what()), "Cannot find file " + folder.path() + "plink");
  }
  // Without pscp the upload fails the same way.
  EXPECT_THROW(putty.UploadFile(1000, {}), std::runtime_error);
  EXPECT_EQ(calls, 0);
  // Given its full path, the file passes the check even though it is empty.
  EXPECT_NO_THROW(TPutty::CheckToolFile(folder.filePath("plink")));
}

// Stand-in tools that print the arguments they were given, one per line.
class StandInTools : public ::testing::Test {
 protected:
  // Each tool is a shell script that prints every argument in brackets on a line of its own.
  // Blanks at the ends, empty arguments and argument boundaries all show in the output.
  void SetUp() override {
    for (const char* tool : {"plink", "pscp"}) {
      QFile file(Folder.filePath(tool));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("#!/bin/sh\nfor a; do printf '[%s]\\n' \"$a\"; done\n");
      file.close();
      // Owner execute lets the script be started as a program. The test that rewrites plink keeps
      // this mode, because rewriting an existing file does not change it.
      file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    Putty = Camera();
    // Appends the separator that the tool path needs, as the missing-tool test shows.
    Putty.PuttyPath = Folder.path() + u'/';
    // A blank in the password file path checks that it reaches the tool as one argument.
    Putty.PasswordFile = QStringLiteral("/run/two words");
  }
  QTemporaryDir Folder;
  TPutty Putty;
};

// The first report is PuttyPath, "plink" and the command joined by a blank, with none of the
// switches, so the password file path is not among them. GetOutput then holds the tool's whole
// standard output.
TEST_F(StandInTools, RunCommandReportsTheCommandFirstAndKeepsTheOutput) {
  QStringList seen;
  EXPECT_TRUE(Putty.RunCommand("test login && echo ok", 10000,
                               [&](const QString& out, const QString& err) { seen << out + err; }));
  ASSERT_FALSE(seen.isEmpty());
  EXPECT_EQ(seen.first(), Putty.PuttyPath + "plink test login && echo ok");
  // Each switch and value arrived as its own argument. The command, blanks and && included,
  // arrived as a single one with no quotes left.
  EXPECT_EQ(Putty.GetOutput(),
            "[-l]\n[admin]\n[-pwfile]\n[/run/two words]\n[-ssh]\n[192.168.1.50]\n[test login && echo ok]\n");
  EXPECT_EQ(Putty.GetErrorOutput(), QString());
}

// Success follows the exit status alone. Output was written, yet status 1 makes RunCommand return
// false, and the output is still kept.
TEST_F(StandInTools, ExitStatusOtherThanZeroFailsTheRunWhateverWasWritten) {
  QFile plink(Folder.filePath("plink"));
  ASSERT_TRUE(plink.open(QIODevice::WriteOnly | QIODevice::Truncate));
  plink.write("#!/bin/sh\necho partly done\nexit 1\n");
  plink.close();
  // An empty callback is accepted.
  EXPECT_FALSE(Putty.RunCommand("/tmp/kivo.sh", 10000, {}));
  EXPECT_EQ(Putty.GetOutput(), "partly done\n");
  EXPECT_EQ(Putty.GetExitStatus(), 1);
}

// pscp gets no -ssh. The local path with its blank, and host:remote, each arrive as one argument.
TEST_F(StandInTools, UploadFileRunsTheCopyTool) {
  Putty.LocalFile = QStringLiteral("/u/my update.sh");
  Putty.RemoteFile = QStringLiteral("/tmp/kivo.sh");
  EXPECT_TRUE(Putty.UploadFile(10000, {}));
  EXPECT_EQ(Putty.GetOutput(),
            "[-l]\n[admin]\n[-pwfile]\n[/run/two words]\n[/u/my update.sh]\n[192.168.1.50:/tmp/kivo.sh]\n");
}

// plink 0.78's error output on first contact, as it writes it to a pipe: what it tells of the
// key, its instructions and its question; then the same with the question shown as answered.
const QString KeyShown = QStringLiteral(
    "The host key is not cached for this server:\n"
    "  198.18.1.10 (port 22)\n"
    "You have no guarantee that the server is the computer you\n"
    "think it is.\n"
    "The server's ssh-ed25519 key fingerprint is:\n"
    "  ssh-ed25519 255 SHA256:nXjrBdo5S/FuTGM03jYYHvwF/4KfMikdBhZLiFV07kc\n");
// The question ends with a blank and no line break, as a prompt left waiting for an answer.
const QString FirstContact = KeyShown + QStringLiteral(
    "If you trust this host, enter \"y\" to add the key to Plink's\n"
    "cache and carry on connecting.\n"
    "If you want to carry on connecting just once, without adding\n"
    "the key to the cache, enter \"n\".\n"
    "If you do not trust this host, press Return to abandon the\n"
    "connection.\n"
    "Store key in cache? (y/n, Return cancels connection, i for more info) ");
// What the user is to see instead: the key's details stay, and the instructions and question
// collapse into one line naming the answer.
const QString FirstContactAnswered = KeyShown + QStringLiteral("Store key in cache: answered \"y\" by the program\n");

// The text is cut at every position, from before its first character to after its last. The break
// then lands inside the instructions, inside the question and at each of their ends, and the shown
// text has to be the same each time.
TEST(THostKeyQuestionFilter, TheAnsweredQuestionIsShownAsAnsweredWhereverTheTextIsCut) {
  const QString text = FirstContact + "Access denied\n";
  const QString expected = FirstContactAnswered + "Access denied\n";
  for (qsizetype cut = 0; cut <= text.size(); ++cut) {
    // A fresh filter for each cut, since a filter holds back text between Take calls until it can
    // tell what it is.
    THostKeyQuestionFilter filter(QStringLiteral("y"));
    QString shown = filter.Take(text.first(cut));
    shown += filter.Take(text.sliced(cut));
    // Finish hands out whatever was still held.
    EXPECT_EQ((shown + filter.Finish()).toStdString(), expected.toStdString()) << "cut at " << cut;
  }
  THostKeyQuestionFilter filter(QStringLiteral("y"));
  QString shown;
  for (const QChar c : text) shown += filter.Take(QString(c));
  EXPECT_EQ((shown + filter.Finish()).toStdString(), expected.toStdString()) << "one character at a time";
}

// Text that only starts like the instructions, or a question naming no key, passes through. A
// question naming a key is answered even without instructions. Instructions with no question are
// released at Finish, or once much more text has followed.
TEST(THostKeyQuestionFilter, OtherTextIsShownAsItComes) {
  const struct {
    const char* name;
    QStringList chunks;
    // E.g. "If yo" could still start the instructions, so Take gives "" and keeps it. The next
    // chunk shows the line differs, and both pieces come out together; Finish then has nothing
    // left.
    QStringList shown;  // by each chunk, then by the end of the run
  } cases[] = {
      {"the script's output", {"unpacking\n50%", " done\n"}, {"unpacking\n50%", " done\n", ""}},
      {"a line that begins like the instructions waits only until it differs",
       {"If yo", "u see this, reboot\n"}, {"", "If you see this, reboot\n", ""}},
      {"a question that names no key", {"Overwrite? (y/n) "}, {"Overwrite? (y/n) ", ""}},
      {"a question that names a key, alone", {"Update cached key? (y/n) ok\n"},
       {"Update cached key: answered \"y\" by the program\nok\n", ""}},
      {"instructions without their question by the end", {"If you trust this host, enter \"y\"\n"},
       {"", "If you trust this host, enter \"y\"\n"}},
      {"instructions without their question, and much more", {"If you trust this host\n", QString(5000, u'x')},
       {"", "If you trust this host\n" + QString(5000, u'x'), ""}},
      {"instructions, much more, then a question, all in one piece: nothing between is lost",
       {"If you trust this host\n" + QString(5000, u'x') + "\nOverwrite? (y/n) "},
       {"If you trust this host\n" + QString(5000, u'x') + "\nOverwrite? (y/n) ", ""}},
  };
  // Joining with '|' compares not only the text but also which call returned it, so text released
  // one call late fails the case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    THostKeyQuestionFilter filter(QStringLiteral("y"));
    QStringList shown;
    for (const QString& chunk : c.chunks) shown << filter.Take(chunk);
    shown << filter.Finish();
    EXPECT_EQ(shown.join(u'|').toStdString(), c.shown.join(u'|').toStdString());
  }
}

// A program that was killed leaves its tool folder with the password file behind: the next
// start removes it, and leaves alone what belongs to a program still running or is no such
// folder at all.
TEST(TToolSession, FoldersOfProgramsThatEndedAreRemovedAtTheNextStart) {
  // elsewhere lies outside TMPDIR and is reached only through the link case.
  QTemporaryDir temporary, elsewhere;
  const bool wasSet = qEnvironmentVariableIsSet("TMPDIR");
  const QByteArray before = qgetenv("TMPDIR");
  // Points TMPDIR at a folder of the test's own, where Open and RemoveLeftBehind are relied on to
  // work, so no real program's folder is touched.
  qputenv("TMPDIR", QFile::encodeName(temporary.path()));
  // Restores TMPDIR, or unsets it if it was not set before, on every way out of the test, a failed
  // ASSERT included.
  const auto restore = qScopeGuard([&] { wasSet ? qputenv("TMPDIR", before) : qunsetenv("TMPDIR"); });
  // A child that exits at once and is reaped with waitpid gives the number of a program known to
  // have ended.
  const pid_t ended = fork();
  // _exit ends the child without running exit handlers or anything of the test framework.
  if (ended == 0) _exit(0);
  waitpid(ended, nullptr, 0);
  const QString dead = QString::number(ended), alive = QString::number(getpid());
  const struct {
    const char* name;
    QString folder;
    // Makes a link in TMPDIR named like an ended program's folder, instead of a real folder.
    bool link;
    // Whether RemoveLeftBehind is to delete it.
    bool removed;
  } cases[] = {
      {"a program that ended", "vistello-tools-" + dead + "-a1B2c3", false, true},
      {"a program that runs", "vistello-tools-" + alive + "-a1B2c3", false, false},
      {"no process number", "vistello-tools-x" + dead + "-a1B2c3", false, false},
      {"another name", "vistello-" + dead + "-a1B2c3", false, false},
      {"a link to a folder", "vistello-tools-" + dead + "-link01", true, false},
  };
  for (const auto& c : cases) {
    // The link points at elsewhere, which holds "kept"; the final check shows removal did not go
    // through the link.
    if (c.link) {
      QFile kept(elsewhere.filePath("kept"));
      ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
      ASSERT_TRUE(QFile::link(elsewhere.path(), temporary.filePath(c.folder)));
    } else {
      ASSERT_TRUE(QDir(temporary.path()).mkdir(c.folder));
      // Each real folder gets a password file, so removing one means removing a folder that is not
      // empty.
      QFile password(temporary.filePath(c.folder + "/password"));
      ASSERT_TRUE(password.open(QIODevice::WriteOnly));
    }
  }
  // Open fills error with a message when it fails.
  TToolSession session;  // this program's own run, under way
  QString error;
  ASSERT_TRUE(session.Open(QStringLiteral("secret"), error)) << error.toStdString();
  // Its folder name carries this process's number, the same pattern as the "runs" case.
  EXPECT_TRUE(QFileInfo(session.Folder()).fileName().startsWith("vistello-tools-" + alive + "-"));

  // Runs after Open. The session's own folder bears a running process's number and stays, as the
  // next lines check.
  TToolSession::RemoveLeftBehind();
  for (const auto& c : cases) EXPECT_EQ(QFileInfo::exists(temporary.filePath(c.folder)), !c.removed) << c.name;
  EXPECT_TRUE(QFileInfo::exists(session.PasswordFile()));
  EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath("kept"))) << "followed the link";
}

}  // namespace
