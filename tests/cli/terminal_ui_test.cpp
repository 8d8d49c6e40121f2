// The terminal seam: the window's words on standard error, line by line as they come, and
// questions answered Yes only when the command line said so.
#include "cli/UTerminalUserInterface.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

struct Terminal {
  explicit Terminal(bool yes, const QString& option = "--yes") : UI(Err, yes, option) { Err.open(QIODevice::WriteOnly); }
  QString Text() const { return QString::fromUtf8(Err.data()); }
  QBuffer Err;
  TTerminalUserInterface UI;
};

TEST(CliTerminalTest, BoxesInTheWindowsWordsAndWhichOnesAreFailures) {
  Terminal t(false);
  t.UI.ShowBusy("Update busy. This will take several minutes");
  t.UI.AppendProgress("  /usr/bin/plink -batch cam test login && echo ok \r\n");
  t.UI.AppendProgress("   ");  // an empty progress line shows nothing, as in the window
  t.UI.HideBusy();
  t.UI.ShowInformation("Update finished. Device is restarting ...");
  EXPECT_EQ(t.UI.Failures(), 0);
  t.UI.ShowError("ANPR KIVO: failed to login:\rFATAL ERROR: Network error: Connection refused");
  EXPECT_EQ(t.UI.Failures(), 1);
  // A failed KORDEX reboot is a plain box in the window, yet a failure.
  t.UI.ShowMessage("Error: failed to reboot device (errcode=5)");
  t.UI.ShowMessage("Reboot requested.");
  EXPECT_EQ(t.UI.Failures(), 2);
  EXPECT_EQ(t.Text(),
            "Update busy. This will take several minutes\n"
            "  /usr/bin/plink -batch cam test login && echo ok\n"
            "Update finished. Device is restarting ...\n"
            "ANPR KIVO: failed to login:\n"
            "FATAL ERROR: Network error: Connection refused\n"
            "Error: failed to reboot device (errcode=5)\n"
            "Reboot requested.\n");
}

TEST(CliTerminalTest, QuestionIsYesOnlyWithItsOptionAndTheRefusalIsSaid) {
  Terminal no(false, "--reboot");
  EXPECT_FALSE(no.UI.Confirm("Network settings changed. Reboot now?"));
  EXPECT_EQ(no.UI.Refusals(), 1);
  EXPECT_EQ(no.Text(), "Network settings changed. Reboot now? No (--reboot answers Yes)\n");

  Terminal yes(true);
  EXPECT_TRUE(yes.UI.Confirm("Update will take a few minutes. Update now?"));
  EXPECT_EQ(yes.UI.Refusals(), 0);
  EXPECT_EQ(yes.Text(), "Update will take a few minutes. Update now? Yes (--yes)\n");
}

TEST(CliTerminalTest, DialogsATerminalCannotShowAreRefused) {
  Terminal t(true);  // --yes answers questions, not dialogs
  EXPECT_EQ(t.UI.ChooseFile("TOVRA VISTELLO  -  Open gpg file", "*.gpg", "/tmp"), QString());
  TNetWorkInfo info;
  info.IPAddress = "198.18.0.5";
  EXPECT_FALSE(t.UI.AskNewDevice(info));
  EXPECT_EQ(info, TNetWorkInfo{});
  t.UI.OpenWebPage("http://198.18.0.5");
  EXPECT_EQ(t.UI.Refusals(), 3);
  EXPECT_EQ(t.UI.Failures(), 0);
  const QStringList lines = t.Text().split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3);
  for (const QString& line : lines) EXPECT_TRUE(line.startsWith("vistello-cli: no ")) << line.toStdString();
  EXPECT_TRUE(lines[2].endsWith("http://198.18.0.5"));
}

TEST(CliTerminalTest, CameraTextsCannotSteerTheTerminal) {
  Terminal t(false);
  t.UI.AppendProgress(QStringLiteral("ok\x1b]0;title\a\x1b[2J"));
  EXPECT_EQ(t.Text(), "  ok?]0;title??[2J\n");
}

}  // namespace
