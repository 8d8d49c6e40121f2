// SSH settings of a KIVO update, and the command lines of the PuTTY tools that carry it out.
#pragma once

#include "base/UTypes.h"

#include <QString>
#include <cstdint>

struct TPuttyInfo final {
  QString Host;        // the camera's host name or IPv4 address
  QString ToolFolder;  // folder of plink and pscp, ending with a path separator
  QString User;
  QString Password;
};

enum TProtocolVersion : std::uint8_t { pvDefault, pvSSH1, pvSSH2 };

// Copies a file to a camera (pscp) or runs one shell command on it (plink), and keeps what
// the tool wrote during its last run.
class TPutty final {
 public:
  QString PuttyPath;  // folder of the tools; the tool's file name is appended directly
  QString RemoteHost;
  std::int32_t RemotePort = 22;
  QString RemoteFile;
  QString LocalFile;
  QString Username;
  QString Password;
  QString Options;  // further switches, inserted unchanged
  TProtocolVersion ProtocolVersion = pvDefault;
  QString PrivateKeyFile;

  // Throws std::runtime_error "Cannot find file <path>" when no file is there.
  static void CheckToolFile(const QString& path);

  QString UploadToolPath() const;
  QString CommandToolPath() const;
  QString UploadCommandLine() const;
  QString RunCommandLine(const QString& command) const;

  // Each checks its tool file first (and throws as CheckToolFile does), answers a host-key
  // question with "y", and gives the result of the run: true when the tool ended in time with
  // exit status 0, and wrote something to standard output or nothing to standard error.
  bool UploadFile(std::uint32_t timeoutMs, const TOutputCallback& callback);
  bool RunCommand(const QString& command, std::uint32_t timeoutMs, const TOutputCallback& callback);

  // What the tool wrote to standard output and to standard error during its last run.
  const QString& GetOutput() const;
  const QString& GetErrorOutput() const;
  // The tool's exit status in its last run (plink's is the remote command's), or -1 when it
  // did not start or did not end by itself.
  int GetExitStatus() const;

 private:
  QString CommonSwitches() const;
  bool Run(const QString& commandLine, std::uint32_t timeoutMs, const TOutputCallback& callback);

  QString FOutput;
  QString FErrorOutput;
  int FExitStatus = -1;
};
