#include "window/UBusy.h"

#include "base/UText.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

TFormBusy::TFormBusy(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("FormBusy"));
  setWindowTitle(tr("Please wait . . ."));
  // Room for whole lines of the SSH tools' output and a line of progress under them.
  setFixedSize(640, 360);
  setModal(false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(40, 16, 40, 16);
  LabelPrompt = new QLabel(this);
  LabelPrompt->setObjectName(QStringLiteral("LabelPrompt"));
  MemoProgress = new QPlainTextEdit(this);
  MemoProgress->setObjectName(QStringLiteral("MemoProgress"));
  MemoProgress->setReadOnly(true);
  MemoProgress->setFrameShape(QFrame::NoFrame);
  MemoProgress->setLineWrapMode(QPlainTextEdit::NoWrap);
  MemoProgress->setFocusPolicy(Qt::NoFocus);
  MemoProgress->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  MemoProgress->setMinimumSize(560, 180);
  LabelProgress = new QLabel(this);
  LabelProgress->setObjectName(QStringLiteral("LabelProgress"));
  LabelProgress->setTextFormat(Qt::PlainText);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setFixedSize(560, 25);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setTextVisible(false);
  layout->addWidget(LabelPrompt);
  layout->addWidget(MemoProgress, 1);
  layout->addWidget(LabelProgress);
  layout->addWidget(ProgressBar1);

  Timer1 = new QTimer(this);
  Timer1->setInterval(25);
  connect(Timer1, &QTimer::timeout, this, &TFormBusy::OnTimer1);
}

void TFormBusy::ShowBusy(const QString& prompt) {
  LabelPrompt->setText(prompt);
  MemoProgress->clear();
  LabelProgress->clear();
  FLastLine.clear();
  // A new command: nothing is known of its progress yet.
  if (FMeasured) {
    FMeasured = false;
    ProgressBar1->setTextVisible(false);
    if (isVisible()) Timer1->start();
  }
  // Centred on the main window, where the user looks, when it is shown; else on the screen.
  if (!isVisible()) {
    const QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    if (owner != nullptr && owner->isVisible())
      move(owner->frameGeometry().center() - rect().center());
    else if (QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr)
      move(screen->availableGeometry().center() - rect().center());
  }
  show();
}

void TFormBusy::HideBusy() { close(); }

void TFormBusy::AppendProgress(const QString& text) {
  // A tool's output may hold the camera's texts: its lines stay, what would steer them shows.
  for (const QString& line : SafeLines(text)) MemoProgress->appendPlainText(line);
  MemoProgress->ensureCursorVisible();
}

void TFormBusy::ShowProgress(const TProgressReading& reading) {
  const QString text = ProgressText(reading);
  // Steps, camera stages and the finished upload also stay in the lines, as headings of what
  // follows them; the upload's readings on the way only show under them.
  if (IsMilestone(reading) && text != FLastLine) {
    AppendProgress(text);
    FLastLine = text;
  }
  LabelProgress->setText(text);
  const int percent = ProgressPercent(reading);
  if (percent < 0) return;  // the bar keeps what it showed
  FMeasured = true;
  Timer1->stop();
  ProgressBar1->setTextVisible(true);
  ProgressBar1->setValue(percent);
}

void TFormBusy::OnTimer1() {
  const int position = ProgressBar1->value();
  if (position < ProgressBar1->maximum())
    ProgressBar1->setValue(std::min(position + 2, ProgressBar1->maximum()));
  else
    ProgressBar1->setValue(0);
}

void TFormBusy::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!FCursorSet) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FCursorSet = true;
  }
  // A window shown again while a reading holds the bar keeps it.
  if (!FMeasured) {
    Timer1->start();
    ProgressBar1->setValue(25);
  }
}

void TFormBusy::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  if (FCursorSet) {
    QApplication::restoreOverrideCursor();
    FCursorSet = false;
  }
  Timer1->stop();
}
