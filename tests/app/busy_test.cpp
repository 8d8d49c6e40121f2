#include "AppTestSupport.h"
#include "window/UBusy.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(FormBusy, ShowsPromptAndHourglassThenRestoresCursorAndStopsTimer) {
  TestApplication();
  TFormBusy busy;
  busy.ShowBusy("Searching for cameras . . .");
  busy.AppendProgress("copying\n");
  EXPECT_TRUE(busy.isVisible());
  EXPECT_EQ(busy.LabelPrompt->text(), "Searching for cameras . . .");
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  EXPECT_TRUE(busy.Timer1->isActive());
  EXPECT_EQ(busy.Timer1->interval(), 25);

  // Shown again: new prompt, no old lines, and the cursor is set only once.
  busy.ShowBusy("Update busy. This will take few minutes");
  EXPECT_EQ(busy.LabelPrompt->text(), "Update busy. This will take few minutes");
  EXPECT_TRUE(busy.MemoProgress->toPlainText().isEmpty());

  busy.HideBusy();
  EXPECT_FALSE(busy.isVisible());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(busy.Timer1->isActive());
}

TEST(FormBusy, IsCentredOnTheMainWindow) {
  TestApplication();
  QWidget main;
  main.setGeometry(40, 60, 900, 700);
  main.show();
  TFormBusy busy(&main);
  busy.ShowBusy("Searching for cameras . . .");
  const QPoint offset = busy.frameGeometry().center() - main.frameGeometry().center();
  // Within a window frame's width: the busy window is placed before it has its frame.
  EXPECT_LE(offset.manhattanLength(), 8) << offset.x() << "," << offset.y();
  busy.HideBusy();
}

TEST(FormBusy, BarSweepsFrom25InStepsOfTwo) {
  TestApplication();
  TFormBusy busy;
  busy.ShowBusy("wait");
  busy.Timer1->stop();  // ticks are driven by hand
  EXPECT_EQ(busy.ProgressBar1->value(), 25);
  for (int i = 0; i < 38; ++i) busy.OnTimer1();
  EXPECT_EQ(busy.ProgressBar1->value(), 100);
  busy.OnTimer1();
  EXPECT_EQ(busy.ProgressBar1->value(), 0);
  for (int i = 0; i < 49; ++i) busy.OnTimer1();
  EXPECT_EQ(busy.ProgressBar1->value(), 98);
  busy.OnTimer1();
  EXPECT_EQ(busy.ProgressBar1->value(), 100);
  busy.HideBusy();
}

TEST(FormBusy, EachProgressCallIsOneLine) {
  TestApplication();
  TFormBusy busy;
  busy.ShowBusy("wait");
  busy.AppendProgress("/usr/bin/plink test login && echo ok");
  busy.AppendProgress("ok");
  busy.AppendProgress("<b>not bold</b>");
  EXPECT_EQ(busy.MemoProgress->toPlainText(), "/usr/bin/plink test login && echo ok\nok\n<b>not bold</b>");
  busy.HideBusy();
}

// A reading with a percentage takes the bar from the sweep and shows its number; one without
// keeps what the bar showed; the next command starts with the sweep again.
TEST(FormBusy, ReadingsDriveTheBarAndTheLineUnderTheProgress) {
  TestApplication();
  TFormBusy busy;
  busy.ShowBusy("Update busy. This will take few minutes");
  EXPECT_TRUE(busy.Timer1->isActive());
  const struct {
    TProgressReading reading;
    const char* line;
    int bar;
  } steps[] = {
      {TProgressReading::Upload(256 << 10, 1 << 20, 500), "Uploading 25 % (256.0 KiB of 1.0 MiB, 512.0 KiB/s)", 25},
      {TProgressReading::Upload(1 << 20, 1 << 20, 1000), "Uploading 100 % (1.0 MiB of 1.0 MiB, 1.0 MiB/s)", 100},
      {TProgressReading::CameraStage("flash", 60), "Camera: flash 60 %", 60},
      {TProgressReading::CameraStage("no feedback", -1), "Camera: no feedback", 60},
  };
  for (const auto& step : steps) {
    busy.ShowProgress(step.reading);
    EXPECT_EQ(busy.LabelProgress->text().toStdString(), step.line);
    EXPECT_EQ(busy.ProgressBar1->value(), step.bar) << step.line;
    EXPECT_FALSE(busy.Timer1->isActive()) << step.line;
    EXPECT_TRUE(busy.ProgressBar1->isTextVisible()) << step.line;
  }

  // The finished upload and the camera's stages stay as lines; the upload on its way does not.
  EXPECT_EQ(busy.MemoProgress->toPlainText(),
            "Uploading 100 % (1.0 MiB of 1.0 MiB, 1.0 MiB/s)\nCamera: flash 60 %\nCamera: no feedback");

  busy.ShowBusy("Searching for cameras . . .");
  EXPECT_TRUE(busy.LabelProgress->text().isEmpty());
  EXPECT_TRUE(busy.Timer1->isActive());
  EXPECT_FALSE(busy.ProgressBar1->isTextVisible());
  // Nothing better than the sweep is known: it goes on.
  busy.ShowProgress(TProgressReading::CameraStage("waiting", -1));
  EXPECT_TRUE(busy.Timer1->isActive());
  busy.HideBusy();

  // Closed while measured and shown again: the sweep from 25, as for any new command.
  busy.ShowBusy("Update busy. This will take several minutes");
  busy.ShowProgress(TProgressReading::SequenceStep(3, 7, "status"));
  EXPECT_EQ(busy.LabelProgress->text(), "Step 3 of 7: status");
  EXPECT_EQ(busy.ProgressBar1->value(), 28);
  busy.HideBusy();
  busy.ShowBusy("Searching for cameras . . .");
  EXPECT_TRUE(busy.Timer1->isActive());
  EXPECT_EQ(busy.ProgressBar1->value(), 25);
  busy.HideBusy();
}

// The SSH tools' lines (each command with the tool's path, the copy tool's progress line) fit
// whole in the progress area, and several are in view.
TEST(FormBusy, ProgressAreaHoldsWholeToolLines) {
  TestApplication();
  TFormBusy busy;
  busy.ShowBusy("Update busy. This will take several minutes");
  const QStringList lines = {"/usr/lib/vistello/tools/plink systemctl stop anprServer 2> /dev/null",
                             "kivo.sh                   | 12 kB |  12.0 kB/s | ETA: 00:00:00 | 100%",
                             "/usr/lib/vistello/tools/plink systemctl is-active anprServer"};
  for (const QString& line : lines) busy.AppendProgress(line);
  const QFontMetrics metrics(busy.MemoProgress->font());
  for (const QString& line : lines)
    EXPECT_GE(busy.MemoProgress->viewport()->width(), metrics.horizontalAdvance(line)) << line.toStdString();
  EXPECT_GE(busy.MemoProgress->viewport()->height(), 5 * metrics.lineSpacing());
  busy.HideBusy();
}

}  // namespace
