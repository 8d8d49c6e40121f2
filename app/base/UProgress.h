// One reading of a long command's progress, as the busy window and the terminal show it: the
// back-ends say what they know, and the text and the bar's value are made here, once.
#pragma once

#include <QString>
#include <QtGlobal>

struct TProgressReading final {
  enum TKind {
    prUpload,       // the update file on its way to the camera
    prCameraStage,  // the camera's own account of its installation
    prStep,         // a step of a sequence of the program's own
  };
  TKind Kind = prStep;
  qint64 BytesSent = 0;   // upload: bytes on their way so far
  qint64 BytesTotal = 0;  // upload: bytes in all; 0 when not known
  qint64 ElapsedMs = 0;   // upload: time since its first reading, for the rate; 0 when not known
  int Percent = -1;       // camera stage: the camera's percentage; -1 when it gave none
  QString Stage;          // camera stage: its text; step: the step's name
  int Step = 0;           // step: its number in the sequence, from 1
  int Steps = 0;          // step: the length of the sequence

  static TProgressReading Upload(qint64 sent, qint64 total, qint64 elapsedMs);
  static TProgressReading CameraStage(const QString& stage, int percent);
  static TProgressReading SequenceStep(int step, int steps, const QString& name);
};

// The reading as one line, for example "Uploading 42 % (1.2 of 2.9 MiB, 3.4 MiB/s)",
// "Camera: flash 60 %" or "Step 3 of 7: status". A camera's text is shown as SafeText shows it.
QString ProgressText(const TProgressReading& reading);

// Whether the reading is worth a line of its own in a record of the command: a step, a camera
// stage, the upload's last reading; not the upload's readings on the way, one for every write.
bool IsMilestone(const TProgressReading& reading);

// The value of a 0 to 100 bar for the reading, or -1 when the reading gives none.
int ProgressPercent(const TProgressReading& reading);

// A byte count in the unit that suits it: "512 B", "1.5 KiB", "2.9 MiB", "1.1 GiB".
QString ByteCountText(qint64 bytes);
