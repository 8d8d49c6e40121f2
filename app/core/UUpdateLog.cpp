/*
 * Keeps a timestamped record of one camera's update in a file only its owner can open, and passes
 * every user-interface call on to the wrapped interface. The constructor finds the log folder,
 * creates a fresh file named after the camera and the start time, and writes a first line. When no
 * file can be made, FFile stays closed, Write does nothing, and the update still runs. Errors and
 * information messages also show the log's path to the user.
 */
#include "core/UUpdateLog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

QString UpdateLogFolder() {
#ifdef Q_OS_WIN
  const QString state = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
  return QDir(state).filePath(QStringLiteral("logs"));
#else
  QString state = qEnvironmentVariable("XDG_STATE_HOME");
  // An empty or relative XDG_STATE_HOME is not used; ~/.local/state under the home folder is taken
  // instead.
  if (!QDir::isAbsolutePath(state)) state = QDir::home().filePath(QStringLiteral(".local/state"));
  return QDir(state).filePath(QStringLiteral("vistello"));
#endif
}

TUpdateLog::TUpdateLog(TUserInterface& ui, const QString& macAddress, const QString& secret)
    : FUI(ui), FSecret(secret) {
  const QString folder = UpdateLogFolder();
  // If the folder cannot be made, FPath stays empty and every later Write returns at once.
  if (!QDir().mkpath(folder)) return;
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // The MAC address as the camera gave it, with only the characters a file name can hold.
  QString camera = macAddress;
  // Each run of other characters becomes one dash, so "00:1a:2b" gives "00-1a-2b"; only an empty
  // address needs the fallback below.
  camera.replace(QRegularExpression(QStringLiteral("[^0-9A-Za-z]+")), QStringLiteral("-"));
  if (camera.isEmpty()) camera = QStringLiteral("camera");
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  // Up to 100 names are tried: the plain one, then suffixes -1 to -99. Two updates of one camera
  // in the same second therefore get separate files. If every try fails, FPath stays empty.
  for (int n = 0; n < 100 && FPath.isEmpty(); ++n) {
    const QString name = QStringLiteral("update-%1-%2%3.log")
                             .arg(camera, stamp, n == 0 ? QString() : QStringLiteral("-%1").arg(n));
    const QString path = QDir(folder).filePath(name);
#ifdef Q_OS_WIN
    if (QFileInfo::exists(path)) continue;
    FFile.setFileName(path);
    if (!FFile.open(QIODevice::WriteOnly | QIODevice::NewOnly)) continue;
#else
    // Made with mode 0600 and never an existing file: the log is the user's alone.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) continue;
    // When QFile does not take the descriptor, it is closed here so that it does not leak.
    if (!FFile.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
      ::close(fd);
      continue;
    }
#endif
    FPath = path;
  }
  Write(QCoreApplication::translate("UpdateLog", "Update of the camera %1").arg(macAddress));
}

void TUpdateLog::Write(const QString& text) {
  if (!FFile.isOpen()) return;
  QString line = text;
  // The password is replaced before any text reaches the disk.
  if (!FSecret.isEmpty()) line.replace(FSecret, QStringLiteral("********"));
  // Carriage returns become line breaks and empty pieces are dropped, so "a\r\nb" is written as
  // two lines, each with its own timestamp.
  line.replace(u'\r', u'\n');
  const QString stamp = QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
  QString out;
  for (const QString& part : line.split(u'\n', Qt::SkipEmptyParts)) out += stamp + u' ' + part + u'\n';
  FFile.write(out.toUtf8());
  FFile.flush();
}

QString TUpdateLog::Named(const QString& text) const {
  return FPath.isEmpty() ? text : text + QStringLiteral("\n\nLog: ") + FPath;
}

void TUpdateLog::ShowError(const QString& text) {
  Write(text);
  FUI.ShowError(Named(text));
}

void TUpdateLog::ShowInformation(const QString& text) {
  Write(text);
  FUI.ShowInformation(Named(text));
}

void TUpdateLog::ShowMessage(const QString& text) {
  Write(text);
  // Only errors and information messages add the log path; plain messages are logged without it.
  FUI.ShowMessage(text);
}

bool TUpdateLog::Confirm(const QString& text) {
  const bool yes = FUI.Confirm(text);
  // The user's answer is logged after the question, so the file shows what was decided.
  Write((yes ? QCoreApplication::translate("UpdateLog", "%1 Yes") : QCoreApplication::translate("UpdateLog", "%1 No")).arg(text));
  return yes;
}

bool TUpdateLog::ConfirmRisk(TRisk risk, const QString& text) {
  const bool yes = FUI.ConfirmRisk(risk, text);
  Write((yes ? QCoreApplication::translate("UpdateLog", "%1 Yes") : QCoreApplication::translate("UpdateLog", "%1 No")).arg(text));
  return yes;
}

void TUpdateLog::ShowBusy(const QString& prompt) {
  Write(prompt);
  FUI.ShowBusy(prompt);
}

void TUpdateLog::HideBusy() { FUI.HideBusy(); }

void TUpdateLog::AppendProgress(const QString& text) {
  Write(text);
  FUI.AppendProgress(text);
}

void TUpdateLog::ShowProgress(const TProgressReading& reading) {
  if (IsMilestone(reading)) Write(ProgressText(reading));
  FUI.ShowProgress(reading);
}

QString TUpdateLog::ChooseFile(const QString& title, const QString& filter, const QString& initialFolder) {
  return FUI.ChooseFile(title, filter, initialFolder);
}

void TUpdateLog::OpenWebPage(const QString& url) { FUI.OpenWebPage(url); }

bool TUpdateLog::AskNewDevice(TNetWorkInfo& info) { return FUI.AskNewDevice(info); }

void TUpdateLog::ProcessPendingEvents() { FUI.ProcessPendingEvents(); }

void TUpdateLog::WaitForEvents(int maxMs) { FUI.WaitForEvents(maxMs); }
