// vistello-cli: Vistello's commands from a terminal, on the program core, for scripts and for
// machines without a display. Reads Vistello's settings for its defaults and never writes them.
#include "cli/UCliArgs.h"
#include "cli/UCliCommands.h"
#include "cli/UTerminalUserInterface.h"
#include "kivo/UExecute.h"
#include "kivo/UPutty.h"
#include "kordexv2/UNolmakLibrary.h"
#include "core/UDiscoveryCore.h"
#include "core/ULanguage.h"
#include "core/USettingsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define dup _dup
#define dup2 _dup2
#else
#include <unistd.h>
#endif

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // An interrupted tool run ends the SSH tool and removes its password file first; a killed
  // run could not, and its folder goes now.
  StopChildProcessesOnSignals();
  TToolSession::RemoveLeftBehind();
  // The same name as the window's, so the settings fall back to the same configuration folder.
  QCoreApplication::setApplicationName(QStringLiteral("Vistello"));
  // Vistello's settings file: beside the vistello program that lies beside this tool, else in
  // the user's configuration folder, exactly where the window finds it. Its language, else the
  // system's, is that of the messages; the table's column titles, the per-camera lines' words
  // and the exit statuses stay as they are, for scripts.
  const QString folder = QCoreApplication::applicationDirPath();
  const QString settingsPath = SettingsFilePath(QDir(folder).filePath(QStringLiteral("vistello")));
  UseLanguage(StoredLanguage(settingsPath));

  // Standard output carries the table and nothing else, so that scripts can read it: the camera
  // library prints its report and diagnostic lines to standard output, so that descriptor is
  // pointed at standard error and the table goes to a copy of the real one.
  QFile out, err;
  std::fflush(stdout);
  const int table = dup(1);
  if (table >= 0 && dup2(2, 1) >= 0) {
    // Unbuffered like standard error, so the library's lines keep their place among the tool's.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    out.open(table, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle);
  } else {
    out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered);
  }
  err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);

  const TCliParseResult parsed = ParseCliArguments(QCoreApplication::arguments().mid(1));
  const TCliOptions& options = parsed.Options;
  const QString command = CliCommandName(options.Command);
  if (!parsed.Ok()) {
    const QString hint = options.Command == TCliCommand::None ? QCoreApplication::translate("CliMain", " (see 'vistello-cli --help')")
                                                               : QString();
    err.write(QStringLiteral("vistello-cli: %1%2%3\n")
                  .arg(command.isEmpty() ? QString() : command + QStringLiteral(": "), parsed.Error, hint)
                  .toUtf8());
    return CliExitUsage;
  }
  if (options.Help) {
    out.write(CliHelpText(options.Command).toUtf8());
    return CliExitOK;
  }

  // The KORDEX V2 family works through the camera library; like Vistello, the tool does not
  // start without it.
  TNolmakLibrary library;
  QString error;
  if (!library.Load(error)) {
    err.write((error + QLatin1Char('\n')).toUtf8());
    return CliExitFailed;
  }

  TTerminalUserInterface ui(err, CliAnswersYes(options), CliYesOption(options.Command));
  ui.AcceptNewHostKey = options.AcceptNewHostKey;
  ui.Force = options.Force;
  TDiscoveryCore core(ui, settingsPath, folder);
  core.UseNolmakLibrary(library);
  TCliCommands commands(core, ui, out);
  commands.StandardInputLine = []() -> std::optional<QByteArray> {
    if (isatty(0)) return std::nullopt;
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) return std::nullopt;
    return in.readLine();
  };
  const int status = commands.Run(options);
  EndBySignalReceived();
  return status;
}
