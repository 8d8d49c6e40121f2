// The busy window that long commands show while they run.
#pragma once

#include "base/UProgress.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QTimer;

class TFormBusy final : public QDialog {
  Q_OBJECT
 public:
  explicit TFormBusy(QWidget* parent = nullptr);

  // Shows the window with the prompt and no progress lines; the main window stays usable.
  void ShowBusy(const QString& prompt);
  void HideBusy();
  // Adds one line of a running command's progress after the others.
  void AppendProgress(const QString& text);
  // Shows what the running command knows of its progress: its text under the lines (and, for a
  // milestone that changed, as one of the lines), and, when the reading gives a
  // percentage, that on the bar in place of the activity sweep, until the window is shown for
  // the next command.
  void ShowProgress(const TProgressReading& reading);
  // One step of the activity sweep.
  void OnTimer1();

  QLabel* LabelPrompt = nullptr;
  QPlainTextEdit* MemoProgress = nullptr;
  QLabel* LabelProgress = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QTimer* Timer1 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;  // FormShow
  void hideEvent(QHideEvent* event) override;  // FormClose, however the window is closed

 private:
  bool FCursorSet = false;
  bool FMeasured = false;  // the bar shows a reading's percentage, not the sweep
  QString FLastLine;       // the last reading added to the lines
};
