// The terminal seam: the window's words on standard error, line by line as they come, and
// questions answered Yes only when the command line said so.
#include "cli/UTerminalUserInterface.h"
#include "cli/UProgressThrottle.h"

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
  t.UI.AppendProgress(QStringLiteral("ok\x1b]0;title\a\x1b[2J \u202Eexe.gpj\u2028done"));
  EXPECT_EQ(t.Text(), "  ok\\u001B]0;title\\u0007\\u001B[2J \\u202Eexe.gpj\\u2028done\n");
}

// The throttle over a made-up clock: upload lines (frequent) at most one per 100 ms, each newer
// one replacing the one that waits, which comes out before the next other line or at the end;
// other lines at once, and no line twice in a row.
TEST(CliProgressThrottle, OneLinePerChangeAtMostTenUploadLinesASecond) {
  TProgressThrottle throttle(100);
  const struct {
    const char* line;
    bool frequent;
    qint64 ms;
    QStringList written;
  } steps[] = {
      {"up 1", true, 0, {"up 1"}},
      {"up 2", true, 30, {}},
      {"up 3", true, 60, {}},  // replaces "up 2", which is never written
      {"up 4", true, 100, {"up 4"}},
      {"up 5", true, 150, {}},
      {"camera: copy 10 %", false, 160, {"up 5", "camera: copy 10 %"}},
      {"camera: copy 10 %", false, 170, {}},
      {"camera: flash 60 %", false, 175, {"camera: flash 60 %"}},
      {"up 6", true, 180, {}},
      {"up 6", true, 400, {"up 6"}},
      {"up 6", true, 600, {}},
      {"up 7", true, 650, {"up 7"}},
      {"up 8", true, 700, {}},
  };
  for (const auto& step : steps)
    EXPECT_EQ(throttle.Offer(step.line, step.frequent, step.ms), step.written) << step.line << " at " << step.ms;
  EXPECT_EQ(throttle.Flush(), QStringList{"up 8"});  // the last reading is never lost
  EXPECT_EQ(throttle.Flush(), QStringList{});
}

TEST(CliTerminalTest, ProgressReadingsAreLinesAndTheLastUploadLineComesAtTheEnd) {
  Terminal t(true);
  t.UI.ShowBusy("Update busy. This will take few minutes");
  t.UI.ShowProgress(TProgressReading::Upload(0, 1000, 0));
  // Within the interval of the line before: held back, then written when the busy window closes.
  t.UI.ShowProgress(TProgressReading::Upload(1000, 1000, 0));
  EXPECT_FALSE(t.Text().contains("Uploading 100 %")) << t.Text().toStdString();
  t.UI.HideBusy();
  t.UI.ShowBusy("Update busy. This will take several minutes");
  t.UI.ShowProgress(TProgressReading::SequenceStep(1, 7, "log-in"));
  t.UI.ShowProgress(TProgressReading::CameraStage("\x1b[2J", 3));
  EXPECT_EQ(t.Text(),
            "Update busy. This will take few minutes\n"
            "  Uploading 0 % (0 B of 1000 B)\n"
            "  Uploading 100 % (1000 B of 1000 B)\n"
            "Update busy. This will take several minutes\n"
            "  Step 1 of 7: log-in\n"
            "  Camera: \\u001B[2J 3 %\n");
}

}  // namespace
