// SSH settings of a KIVO update, and the command lines of the PuTTY tools that carry it out.
#pragma once

#include "kivo/UExecute.h"
#include "base/UTypes.h"

#include <QString>
#include <QStringList>
#include <cstdint>

struct TPuttyInfo final {
  QString Host;        // the camera's host name or IPv4 address
  QString ToolFolder;  // folder of plink and pscp, ending with a path separator
  QString User;
  QString Password;
  QString MACAddress;  // the camera whose SSH host key is recorded; empty: by its host
};

enum TProtocolVersion : std::uint8_t { pvDefault, pvSSH1, pvSSH2 };

// A private folder (mode 0700) for the tool runs of one update: the password file the tools
// read (mode 0600), and their home, where they keep what they learn of host keys, so that
// nothing of it lands in the user's own cache. Removed with everything in it when the object
// goes, also when the update fails or is stopped. The folder's name carries the program's
// process number, so that the folder of a program that was killed can be told from one in use.
class TToolSession final {
 public:
  TToolSession();
  ~TToolSession();
  TToolSession(const TToolSession&) = delete;
  TToolSession& operator=(const TToolSession&) = delete;

  // Removes the user's tool folders whose program no longer runs (killed before it could
  // remove them), from the folder for temporary files; the program calls it when it starts.
  static void RemoveLeftBehind();

  // Writes the password file; false (with the reason in `error`) when the folder or the file
  // cannot be made.
  bool Open(const QString& password, QString& error);
  const QString& Folder() const { return FFolder; }
  QString PasswordFile() const;

 private:
  TChildSessionScope FStopWaits;  // first: a stop waits until the folder is gone
  QString FFolder;
};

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
  QString PasswordFile;  // a file that holds the password: it never stands on a command line
  QString HostKey;       // the camera's recorded host key; empty: the tool asks and is told "y"
  QString HomeFolder;    // the tools' home folder; empty: the user's own
  QString Options;       // further switches, inserted unchanged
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
  // The camera's host key as it shows it now, asked without a password and without trusting
  // it (nothing is run on the camera); empty when it cannot be reached.
  QString ReadHostKey(std::uint32_t timeoutMs);

  // What the tool wrote to standard output and to standard error during its last run.
  const QString& GetOutput() const;
  const QString& GetErrorOutput() const;
  // The tool's exit status in its last run (plink's is the remote command's), or -1 when it
  // did not start or did not end by itself.
  int GetExitStatus() const;
  // The host key fingerprint that the tool reported in its last run, when it asked whether to
  // trust it; else empty.
  const QString& GetReportedHostKey() const;

 private:
  QString CommonSwitches() const;
  QStringList Environment() const;
  bool Run(const QString& commandLine, std::uint32_t timeoutMs, const TOutputCallback& callback,
           const QString& input);

  QString FOutput;
  QString FErrorOutput;
  int FExitStatus = -1;
  QString FReportedHostKey;
};

// What a tool's error output shows of a run in which the program answers the tool's host-key
// question itself: PuTTY's instructions to the user and its question (from "If you trust this
// host" or "If you were expecting this change" to the choices "(y/n ...)") become one line that
// says what was answered, so that nothing reads as waiting for the user. A question on a line
// of its own, without the instructions, counts when the line names a key. Text that may be the
// start of such a question waits for the rest, as the tool writes it word by word, but no longer
// than a question's length.
class THostKeyQuestionFilter final {
 public:
  explicit THostKeyQuestionFilter(QString answer);
  // The part of the text so far that can be shown now.
  QString Take(const QString& errorOutput);
  // The run has ended: what is still held, as it is.
  QString Finish();

 private:
  QString FAnswer;
  QString FHeld;
  bool FQuestionJustEnded = false;
};

// The first host key fingerprint ("SHA256:" and its digits) in a tool's error output.
QString HostKeyFingerprintIn(const QString& errorOutput);
