/*
 * Builds progress readings from the back-ends' figures and turns each into a bar value, a line of
 * text and a milestone decision. Each reader switches on Kind and uses only that kind's fields.
 */
#include "base/UProgress.h"

#include "base/UText.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>

TProgressReading TProgressReading::Upload(qint64 sent, qint64 total, qint64 elapsedMs) {
  TProgressReading reading;
  reading.Kind = prUpload;
  // Negative figures are clamped to 0, so the percent and rate below never work with negative
  // numbers.
  reading.BytesSent = std::max<qint64>(sent, 0);
  reading.BytesTotal = std::max<qint64>(total, 0);
  reading.ElapsedMs = std::max<qint64>(elapsedMs, 0);
  return reading;
}

TProgressReading TProgressReading::CameraStage(const QString& stage, int percent) {
  TProgressReading reading;
  reading.Kind = prCameraStage;
  reading.Stage = stage;
  reading.Percent = percent;
  return reading;
}

TProgressReading TProgressReading::SequenceStep(int step, int steps, const QString& name) {
  TProgressReading reading;
  reading.Kind = prStep;
  reading.Step = step;
  reading.Steps = steps;
  reading.Stage = name;
  return reading;
}

QString ByteCountText(qint64 bytes) {
  static const char* const units[] = {"KiB", "MiB", "GiB", "TiB"};
  // Below one KiB the count is shown exactly, with no decimal.
  if (bytes < 1024) return QStringLiteral("%1 B").arg(bytes);
  double value = static_cast<double>(bytes);
  int unit = -1;
  // unit starts at -1 so the first division lands on KiB, and the cap keeps TiB for anything
  // larger: 3040870 bytes become 2969.6 KiB, then 2.9 MiB.
  while (value >= 1024 && unit < 3) {
    value /= 1024;
    ++unit;
  }
  return QStringLiteral("%1 %2").arg(value, 0, 'f', 1).arg(QLatin1String(units[unit]));
}

bool IsMilestone(const TProgressReading& reading) {
  // An upload whose total is unknown is never a milestone, since its end cannot be recognised.
  return reading.Kind != TProgressReading::prUpload ||
         (reading.BytesTotal > 0 && reading.BytesSent >= reading.BytesTotal);
}

int ProgressPercent(const TProgressReading& reading) {
  switch (reading.Kind) {
    case TProgressReading::prUpload:
      if (reading.BytesTotal <= 0) return -1;
      // The min keeps a count past the total at 100; integer division truncates, so 1500 of 4000
      // bytes gives 37.
      return static_cast<int>(std::min<qint64>(reading.BytesSent, reading.BytesTotal) * 100 / reading.BytesTotal);
    case TProgressReading::prCameraStage:
      // A camera percentage above 100 fills the bar, while the text still shows the camera's own
      // number.
      return reading.Percent < 0 ? -1 : std::min(reading.Percent, 100);
    case TProgressReading::prStep:
      // The steps that are behind: the running one is not done yet.
      if (reading.Steps <= 0 || reading.Step <= 0) return -1;
      // Step 3 of 7 gives 2 * 100 / 7 = 28; a step number past the length is capped at 100.
      return std::min(reading.Step - 1, reading.Steps) * 100 / reading.Steps;
  }
  // Reached only for a Kind value outside the enumeration.
  return -1;
}

QString ProgressText(const TProgressReading& reading) {
  switch (reading.Kind) {
    case TProgressReading::prUpload: {
      QStringList details;
      details << (reading.BytesTotal > 0
                      ? QCoreApplication::translate("Progress", "%1 of %2").arg(ByteCountText(reading.BytesSent), ByteCountText(reading.BytesTotal))
                      : ByteCountText(reading.BytesSent));
      if (reading.ElapsedMs > 0)
        details << ByteCountText(reading.BytesSent * 1000 / reading.ElapsedMs) + QStringLiteral("/s");
      const int percent = ProgressPercent(reading);
      // Without a known total the head carries no percentage.
      const QString head = percent < 0 ? QCoreApplication::translate("Progress", "Uploading") : QCoreApplication::translate("Progress", "Uploading %1 %").arg(percent);
      return head + QStringLiteral(" (") + details.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    case TProgressReading::prCameraStage: {
      QString text = QCoreApplication::translate("Progress", "Camera:");
      if (!reading.Stage.isEmpty()) text += QLatin1Char(' ') + SafeText(reading.Stage);
      if (reading.Percent >= 0) text += QStringLiteral(" %1 %").arg(reading.Percent);
      return text;
    }
    case TProgressReading::prStep:
      return QCoreApplication::translate("Progress", "Step %1 of %2: %3").arg(reading.Step).arg(reading.Steps).arg(reading.Stage);
  }
  return {};
}
