/*
 * Serves the logic's user-interface calls with Qt. Messages and questions go through one modal,
 * plain-text message box, so each call returns only when the user closes it. Busy and progress
 * calls pass on to the busy window, and file choice uses Qt's open-file dialog with the program's
 * filter pairs rewritten. New devices are asked for through the add-device window. Both windows
 * are set after start-up; until then busy calls do nothing and AskNewDevice answers false.
 */
#include "window/UQtUserInterface.h"

#include "window/UAddDevice.h"
#include "window/UBusy.h"
#include "base/UTypes.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace {

// Message texts carry camera names and tool output, so they are never read as rich text.
QMessageBox::StandardButton Box(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) {
  QMessageBox box(icon, QLatin1String(ApplicationTitle), text, buttons, parent);
  box.setTextFormat(Qt::PlainText);
  // ConfirmRisk passes No here, so pressing Enter declines.
  if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
  // exec returns the clicked standard button as an int, which is cast back.
  return QMessageBox::StandardButton(box.exec());
}

}  // namespace

void TQtUserInterface::ShowError(const QString& text) {
  Box(FParent, QMessageBox::Critical, text, QMessageBox::Ok);
}

void TQtUserInterface::ShowInformation(const QString& text) {
  Box(FParent, QMessageBox::Information, text, QMessageBox::Ok);
}

void TQtUserInterface::ShowMessage(const QString& text) {
  Box(FParent, QMessageBox::NoIcon, text, QMessageBox::Ok);
}

bool TQtUserInterface::Confirm(const QString& text) {
  // Any answer but Yes counts as no.
  return Box(FParent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool TQtUserInterface::ConfirmRisk(TRisk, const QString& text) {
  // The risk kind is not used.
  return Box(FParent, QMessageBox::Warning, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
         QMessageBox::Yes;
}

void TQtUserInterface::ShowBusy(const QString& prompt) {
  if (FBusy != nullptr) FBusy->ShowBusy(prompt);
}

void TQtUserInterface::HideBusy() {
  if (FBusy != nullptr) FBusy->HideBusy();
}

void TQtUserInterface::AppendProgress(const QString& text) {
  if (FBusy != nullptr) FBusy->AppendProgress(text);
}

void TQtUserInterface::ShowProgress(const TProgressReading& reading) {
  if (FBusy != nullptr) FBusy->ShowProgress(reading);
}

QString TQtUserInterface::QtFilter(const QString& pairs) {
  const QStringList parts = pairs.split(QLatin1Char('|'));
  QStringList filters;
  // Items are read two at a time, so a trailing description without a pattern is dropped. An empty
  // string gives no filter at all.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    // Qt reads the patterns from the parentheses of the description, so they are written
    // there from the pattern part; "*.*" means any file, also one without an extension.
    QString description = parts[i].trimmed();
    const qsizetype open = description.lastIndexOf(QLatin1Char('('));
    // "Firmware (*.bin)|*.bin" gives description "Firmware" and then "Firmware (*.bin)" again. A
    // description that starts with "(" is kept whole, since open must be above 0.
    if (open > 0 && description.endsWith(QLatin1Char(')'))) description = description.left(open).trimmed();
    QString pattern = parts[i + 1].trimmed();
    // "All files|*.*" becomes "All files (*)".
    if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
    filters.append(QStringLiteral("%1 (%2)").arg(description, pattern));
  }
  return filters.join(QStringLiteral(";;"));
}

QString TQtUserInterface::ChooseFile(const QString& title, const QString& filter,
                                     const QString& initialFolder) {
  return QFileDialog::getOpenFileName(FParent, title, initialFolder, QtFilter(filter));
}

// Where no browser can be started the link would otherwise do nothing at all.
void TQtUserInterface::OpenWebPage(const QString& url) {
  if (!QDesktopServices::openUrl(QUrl(url)))
    ShowError(tr("No web browser could be started.\nOpen %1 in a browser yourself.")
                  .arg(url));
}

bool TQtUserInterface::AskNewDevice(TNetWorkInfo& info) {
  // Without the window the caller gets a reset info and false.
  if (FAddDevice == nullptr) {
    info.Reset();
    return false;
  }
  return FAddDevice->Execute(info);
}
