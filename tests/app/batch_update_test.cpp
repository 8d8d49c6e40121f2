// The state a row shows for each reading of its camera's update, and a failure's reason.
#include "core/UBatchUpdate.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct StatusCase {
  const char* name;
  TProgressReading reading;
  QString status;
};

TEST(BatchUpdateTest, EachReadingBecomesTheRowsState) {
  const std::vector<StatusCase> cases = {
      {"upload under way", TProgressReading::Upload(42, 100, 500), "uploading 42 %"},
      {"upload of unknown size", TProgressReading::Upload(42, 0, 500), "uploading"},
      {"camera stage with percent", TProgressReading::CameraStage("flash", 60), "installing 60 % 'flash'"},
      {"camera stage without percent", TProgressReading::CameraStage("verify", -1), "installing 'verify'"},
      // A camera's text never draws rows of its own in the table.
      {"camera stage with a line break", TProgressReading::CameraStage("fl\nash\x1b[2J", 5), "installing 5 % 'fl\\u000Aash\\u001B[2J'"},
      {"step of a sequence", TProgressReading::SequenceStep(3, 7, "status"), "step 3 of 7: status"},
  };
  for (const StatusCase& c : cases) EXPECT_EQ(BatchStatusText(c.reading), c.status) << c.name;
}

TEST(BatchUpdateTest, AReasonIsOneLineWithoutTheLogsName) {
  EXPECT_EQ(BatchReason("Error: failed to update OS\n\nLog: /tmp/x.log"), "Error: failed to update OS");
  EXPECT_EQ(BatchReason("ANPR KIVO: failed to login:\nAccess denied"), "ANPR KIVO: failed to login: Access denied");
}

// The row changes only when its text does: the upload reports every write.
TEST(BatchUpdateTest, ARepeatedStateIsPassedOnOnceAndTheLastErrorIsTheReason) {
  QStringList states;
  TBatchJobInterface ui([&](const QString& status) { states << status; }, [](TUserInterface::TRisk*, const QString&) { return false; });
  ui.ShowProgress(TProgressReading::Upload(1, 1000, 1));
  ui.ShowProgress(TProgressReading::Upload(2, 1000, 2));
  ui.ShowProgress(TProgressReading::Upload(500, 1000, 3));
  // The state is told, never read from the wording of a prompt.
  ui.ShowBusy("Waiting for the camera 00:11:22:33:44:55 to answer (up to 120 s) . . .");
  EXPECT_EQ(states, (QStringList{"uploading 0 %", "uploading 50 %"}));
  ui.Rebooting();
  EXPECT_EQ(states, (QStringList{"uploading 0 %", "uploading 50 %", "rebooting"}));
  EXPECT_TRUE(ui.Reason().isEmpty());
  ui.ShowError("first");
  ui.ShowError("Error: the camera did not answer\n\nLog: /tmp/y.log");
  EXPECT_EQ(ui.Reason(), "Error: the camera did not answer");
}

}  // namespace
