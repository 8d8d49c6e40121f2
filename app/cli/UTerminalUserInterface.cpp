/*
 * Carries the core's boxes, questions and progress to standard error through WriteLines, and
 * counts the failures and refusals that Failures and Refusals report. Progress passes through the
 * throttle, and HideBusy writes the upload line it still holds. The clock started in the
 * constructor gives the throttle its milliseconds.
 */
#include "cli/UTerminalUserInterface.h"

#include "cli/UCliFormat.h"
#include "base/UText.h"

#include <QFileDevice>
#include <QIODevice>

TTerminalUserInterface::TTerminalUserInterface(QIODevice& err, bool answerYes, const QString& yesOption)
    : FErr(err), FAnswerYes(answerYes), FYesOption(yesOption) {
  FClock.start();
}

// A box's text may hold line breaks (the KIVO update puts the tool's error output after a
// carriage return); each becomes a line of its own, and camera texts cannot steer the terminal.
void TTerminalUserInterface::WriteLines(const QString& text, const QString& indent) {
  QString out;
  // All lines go out in one write, each with the indent before it.
  for (const QString& line : SafeLines(text)) out += indent + line + QLatin1Char('\n');
  FErr.write(out.toUtf8());
  // Lines are read as they come, also through a pipe.
  if (auto* file = qobject_cast<QFileDevice*>(&FErr)) file->flush();
}

void TTerminalUserInterface::ShowError(const QString& text) {
  // Every error box counts, whatever its text, unlike ShowMessage.
  ++FFailures;
  WriteLines(text);
}

void TTerminalUserInterface::ShowInformation(const QString& text) { WriteLines(text); }

void TTerminalUserInterface::ShowMessage(const QString& text) {
  // Every error's text begins with the word, in English or in the user's language.
  if (text.startsWith(QLatin1String("Error")) || text.startsWith(tr("Error", "the first word of every error message")))
    ++FFailures;
  WriteLines(text);
}

bool TTerminalUserInterface::Confirm(const QString& text) {
  if (FAnswerYes) {
    WriteLines(tr("%1 Yes (%2)").arg(text, FYesOption));
    return true;
  }
  // Counted in Refusals; the question is still written, with the answer and the option that would
  // have given Yes.
  ++FRefusals;
  WriteLines(tr("%1 No (%2 answers Yes)").arg(text, FYesOption));
  return false;
}

bool TTerminalUserInterface::ConfirmRisk(TRisk risk, const QString& text) {
  const bool hostKey = risk == TRisk::NewHostKey;
  const QString option = hostKey ? QStringLiteral("--accept-new-host-key") : QStringLiteral("--force");
  // Each risk has its own flag: a new host key needs AcceptNewHostKey, any other risk needs Force.
  if (hostKey ? AcceptNewHostKey : Force) {
    WriteLines(tr("%1 Yes (%2)").arg(text, option));
    return true;
  }
  ++FRefusals;
  WriteLines(tr("%1 No (%2 answers Yes)").arg(text, option));
  return false;
}

void TTerminalUserInterface::ShowBusy(const QString& prompt) { WriteLines(prompt); }

void TTerminalUserInterface::HideBusy() {
  // Only a held upload line comes out here; with none waiting, nothing is written.
  for (const QString& line : FThrottle.Flush()) WriteLines(line, QStringLiteral("  "));
}

void TTerminalUserInterface::AppendProgress(const QString& text) {
  // Blank text is dropped, and the rest is written trimmed.
  if (!text.trimmed().isEmpty()) WriteLines(text.trimmed(), QStringLiteral("  "));
}

void TTerminalUserInterface::ShowProgress(const TProgressReading& reading) {
  // Only upload readings wait for the interval; any other kind is written at once, after a held
  // upload line.
  const bool frequent = reading.Kind == TProgressReading::prUpload;
  for (const QString& line : FThrottle.Offer(ProgressText(reading), frequent, FClock.elapsed()))
    WriteLines(line, QStringLiteral("  "));
}

QString TTerminalUserInterface::ChooseFile(const QString& title, const QString&, const QString&) {
  ++FRefusals;
  Note(tr("no file dialog in a terminal (%1); the file is given on the command line").arg(title));
  return {};
}

void TTerminalUserInterface::OpenWebPage(const QString& url) {
  ++FRefusals;
  Note(tr("no browser in a terminal; the camera's page is %1").arg(url));
}

bool TTerminalUserInterface::AskNewDevice(TNetWorkInfo& info) {
  ++FRefusals;
  // Reset before the refusal, so nothing in info survives the No.
  info.Reset();
  Note(tr("no add-device dialog in a terminal"));
  return false;
}

void TTerminalUserInterface::Note(const QString& text) { WriteLines(QStringLiteral("vistello-cli: ") + text); }
