#include "kivo/UPutty.h"

#include "kivo/UExecute.h"

#include <QFileInfo>

#include <stdexcept>

namespace {

#ifdef Q_OS_WIN
const QString UploadTool = QStringLiteral("PSCP.EXE");
const QString CommandTool = QStringLiteral("PLINK.EXE");
#else
const QString UploadTool = QStringLiteral("pscp");
const QString CommandTool = QStringLiteral("plink");
#endif

QString Quoted(const QString& text) { return u'"' + text + u'"'; }

// A host as one whole argument; an empty one stays empty, as the tools expect nothing there.
QString HostArgument(const QString& host) { return host.isEmpty() ? host : QuoteArgument(host); }

// The single answer to a tool's question whether to trust a host key it has not stored.
const QString HostKeyAnswer = QStringLiteral("y");

}  // namespace

void TPutty::CheckToolFile(const QString& path) {
  if (!QFileInfo(path).isFile())
    throw std::runtime_error("Cannot find file " + path.toLocal8Bit().toStdString());
}

QString TPutty::UploadToolPath() const { return PuttyPath + UploadTool; }
QString TPutty::CommandToolPath() const { return PuttyPath + CommandTool; }

// User name, password and host are quoted when they hold blanks or double quotes, so each
// reaches the tool as one whole argument; plain values stand as they are.
QString TPutty::CommonSwitches() const {
  QString line;
  if (RemotePort != 22) line += QStringLiteral(" -P ") + QString::number(RemotePort);
  if (!Username.isEmpty()) line += QStringLiteral(" -l ") + QuoteArgument(Username);
  if (!Password.isEmpty()) line += QStringLiteral(" -pw ") + QuoteArgument(Password);
  if (!PrivateKeyFile.isEmpty()) line += QStringLiteral(" -i ") + QuotedArgument(PrivateKeyFile);
  if (ProtocolVersion == pvSSH1) line += QStringLiteral(" -1");
  if (ProtocolVersion == pvSSH2) line += QStringLiteral(" -2");
  if (!Options.isEmpty()) line += u' ' + Options;
  return line;
}

QString TPutty::UploadCommandLine() const {
  // File names stand in quotes as documented, with a quote or a final backslash inside escaped,
  // so that a name with a double quote stays one argument.
  return Quoted(UploadToolPath()) + CommonSwitches() + u' ' + QuotedArgument(LocalFile) + u' ' +
         HostArgument(RemoteHost) + u':' + QuotedArgument(RemoteFile);
}

QString TPutty::RunCommandLine(const QString& command) const {
  return Quoted(CommandToolPath()) + CommonSwitches() + QStringLiteral(" -ssh ") +
         HostArgument(RemoteHost) + u' ' + Quoted(command);
}

bool TPutty::UploadFile(std::uint32_t timeoutMs, const TOutputCallback& callback) {
  CheckToolFile(UploadToolPath());
  return Run(UploadCommandLine(), timeoutMs, callback);
}

bool TPutty::RunCommand(const QString& command, std::uint32_t timeoutMs,
                        const TOutputCallback& callback) {
  CheckToolFile(CommandToolPath());
  // The command being run is reported before its output.
  if (callback) callback(CommandToolPath() + u' ' + command, QString());
  return Run(RunCommandLine(command), timeoutMs, callback);
}

// plink gives the remote command's exit status as its own: a command that fails on the camera
// fails the run even when it wrote to standard output.
bool TPutty::Run(const QString& commandLine, std::uint32_t timeoutMs,
                 const TOutputCallback& callback) {
  FExitStatus = -1;
  const bool written =
      RunProcess(commandLine, FOutput, FErrorOutput, timeoutMs, callback, HostKeyAnswer, &FExitStatus);
  return written && FExitStatus == 0;
}

const QString& TPutty::GetOutput() const { return FOutput; }
const QString& TPutty::GetErrorOutput() const { return FErrorOutput; }
int TPutty::GetExitStatus() const { return FExitStatus; }
