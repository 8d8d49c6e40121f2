// A progress reading as one line and as a bar's value: the busy window and the terminal both
// show these, so their words and numbers are checked here once.
#include "base/UProgress.h"

#include <gtest/gtest.h>

namespace {

// The upload's third argument acts as elapsed milliseconds: 3 MiB in 2000 ms is 1.5 MiB/s, and
// 1072 B in 10 ms is 104.7 KiB/s. Percentages are cut, not rounded: 3 of 8 MiB is 37.5 and shows
// 37, and 52 of 1072 is 4.85 and shows 4. A step's bar counts the steps before it, so step 3 of 7
// gives 2*100/7 = 28 and step 7 gives 85. With no total or no sequence the bar is -1, and a bar
// above 100 is held at 100 while a camera's text keeps its own number.
TEST(Progress, TextAndBarOfEachKind) {
  const struct {
    const char* name;
    TProgressReading reading;
    const char* text;
    int percent;
  } cases[] = {
      {"upload with its rate", TProgressReading::Upload(3 << 20, 8 << 20, 2000),
       "Uploading 37 % (3.0 MiB of 8.0 MiB, 1.5 MiB/s)", 37},
      {"upload done", TProgressReading::Upload(1072, 1072, 10), "Uploading 100 % (1.0 KiB of 1.0 KiB, 104.7 KiB/s)",
       100},
      {"upload's first reading: no rate yet", TProgressReading::Upload(52, 1072, 0), "Uploading 4 % (52 B of 1.0 KiB)",
       4},
      {"upload of unknown size", TProgressReading::Upload(600, 0, 0), "Uploading (600 B)", -1},
      {"upload that overshoots its total", TProgressReading::Upload(2000, 1000, 0),
       "Uploading 100 % (2.0 KiB of 1000 B)", 100},
      {"camera stage", TProgressReading::CameraStage("flash", 60), "Camera: flash 60 %", 60},
      {"camera stage without percent", TProgressReading::CameraStage("upload refused: error 12", -1),
       "Camera: upload refused: error 12", -1},
      {"camera text with control characters", TProgressReading::CameraStage("a\r\n\x1b[2Jb", 5),
       "Camera: a\\u000D\\u000A\\u001B[2Jb 5 %", 5},
      {"camera percent above 100", TProgressReading::CameraStage("x", 250), "Camera: x 250 %", 100},
      {"first step", TProgressReading::SequenceStep(1, 7, "log-in"), "Step 1 of 7: log-in", 0},
      {"status step", TProgressReading::SequenceStep(3, 7, "status"), "Step 3 of 7: status", 28},
      {"last step", TProgressReading::SequenceStep(7, 7, "start"), "Step 7 of 7: start", 85},
      {"step of no sequence", TProgressReading::SequenceStep(0, 0, "x"), "Step 0 of 0: x", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ProgressText(c.reading).toStdString(), c.text);
    EXPECT_EQ(ProgressPercent(c.reading), c.percent);
  }
}

TEST(Progress, MilestonesAreStepsStagesAndTheFinishedUpload) {
  EXPECT_FALSE(IsMilestone(TProgressReading::Upload(0, 1000, 0)));
  EXPECT_FALSE(IsMilestone(TProgressReading::Upload(999, 1000, 0)));
  EXPECT_FALSE(IsMilestone(TProgressReading::Upload(1000, 0, 0)));  // no total: never known to be finished
  // An upload counts as a milestone only once its total is known and reached; steps and camera
  // stages always count.
  EXPECT_TRUE(IsMilestone(TProgressReading::Upload(1000, 1000, 0)));
  EXPECT_TRUE(IsMilestone(TProgressReading::CameraStage("copy", 10)));
  EXPECT_TRUE(IsMilestone(TProgressReading::SequenceStep(1, 7, "log-in")));
}

// Below 1024 the count stays in bytes; from 1024 up it shows one decimal in the largest unit
// reached, so (5 << 30) / 2 is 2.5 GiB. A negative count stays in bytes.
TEST(Progress, ByteCounts) {
  const struct {
    qint64 bytes;
    const char* text;
  } cases[] = {{0, "0 B"}, {1023, "1023 B"}, {1024, "1.0 KiB"}, {1536, "1.5 KiB"},
               {64ll << 20, "64.0 MiB"}, {(5ll << 30) / 2, "2.5 GiB"}, {-1, "-1 B"}};
  for (const auto& c : cases) EXPECT_EQ(ByteCountText(c.bytes).toStdString(), c.text) << c.bytes;
}

}  // namespace
