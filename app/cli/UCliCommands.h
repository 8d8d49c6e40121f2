// vistello-cli's commands: each sets the core's family and interface as the user would in the
// window, then runs the core's command with the values of the command line, and takes its
// exit status from the command's outcome.
#pragma once

#include "cli/UCliArgs.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class QIODevice;
class TDiscoveryCore;
class TTerminalUserInterface;

inline constexpr int CliExitOK = 0;
inline constexpr int CliExitFailed = 1;
inline constexpr int CliExitUsage = 2;

class TCliCommands final {
 public:
  // Tables go to out; everything else through the seam to standard error.
  TCliCommands(TDiscoveryCore& core, TTerminalUserInterface& ui, QIODevice& out);

  // Runs the command on the core; gives the exit status. The settings are read, never written.
  int Run(const TCliOptions& options);

  // The first line of standard input, or nothing when it is a terminal (a password typed there
  // would show).
  std::function<std::optional<QByteArray>()> StandardInputLine;

 private:
  int Interfaces();
  int Search();
  // Searches again and again until every camera of --wait-for has answered or its time is up.
  int WaitFor();
  int SetIP();
  int Update();
  int Reboot();
  // Several cameras, or every one of the family, from the file after the search.
  int UpdateBatch(const QString& file, const QString& user, const QString& password);
  // The rows the camera named matches.
  QList<int> RowsOf(const TCliTarget& target) const;
  // Family and interface onto the core; false after a usage message.
  bool ChooseFamilyAndInterface(const QList<std::int32_t>& served);
  bool ReadPassword(QString& password);
  // The search of the chosen family; false when it failed.
  bool RunSearch();
  // The row of the camera named on the command line, selected; -1 after a message.
  int SelectTarget();
  int Usage(const QString& text);
  int Failed(const QString& text);
  QString CameraName() const;

  TDiscoveryCore& FCore;
  TTerminalUserInterface& FUI;
  QIODevice& FOut;
  TCliOptions FOptions;
};
