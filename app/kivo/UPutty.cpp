#include "kivo/UPutty.h"

#include "kivo/UExecute.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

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

// The tool folders' names: the prefix, the process number of the program, "-" and six
// characters that make the name unique.
const QString ToolFolderPrefix = QStringLiteral("vistello-tools-");

}  // namespace

TToolSession::TToolSession() = default;

TToolSession::~TToolSession() {
  if (!FFolder.isEmpty()) QDir(FFolder).removeRecursively();
}

void TToolSession::RemoveLeftBehind() {
  const QDir temporary(QDir::tempPath());
  const QStringList names = temporary.entryList({ToolFolderPrefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::System);
  for (const QString& name : names) {
    bool isNumber = false;
    const qint64 owner = name.mid(ToolFolderPrefix.size()).section(u'-', 0, 0).toLongLong(&isNumber);
    if (!isNumber || owner <= 0 || owner > std::numeric_limits<pid_t>::max()) continue;
    // A process of that number, whoever's, may be the run itself: its folder stays. A number
    // that came back to another process only keeps a folder longer.
    if (::kill(pid_t(owner), 0) == 0 || errno == EPERM) continue;
    const QByteArray path = QFile::encodeName(temporary.filePath(name));
    struct stat folder {};
    // Only the user's own folders, never one that a link stands for.
    if (::lstat(path.constData(), &folder) != 0 || !S_ISDIR(folder.st_mode) || folder.st_uid != ::getuid()) continue;
    QDir(temporary.filePath(name)).removeRecursively();
  }
}

bool TToolSession::Open(const QString& password, QString& error) {
  QByteArray folder = QFile::encodeName(QDir::tempPath() + u'/' + ToolFolderPrefix +
                                        QString::number(::getpid()) + QStringLiteral("-XXXXXX"));
  if (::mkdtemp(folder.data()) == nullptr) {  // mode 0700
    error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  FFolder = QFile::decodeName(folder);
  const QByteArray path = QFile::encodeName(PasswordFile());
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  // The tools read the first line: the password as it is, with no line end.
  const QByteArray bytes = password.toLocal8Bit();
  const bool written = fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
  const int reason = errno;
  if (fd >= 0) ::close(fd);
  if (!written) error = QString::fromLocal8Bit(std::strerror(reason));
  return written;
}

QString TToolSession::PasswordFile() const { return FFolder + QStringLiteral("/password"); }

void TPutty::CheckToolFile(const QString& path) {
  if (!QFileInfo(path).isFile())
    throw std::runtime_error(QCoreApplication::translate("TPutty", "Cannot find file %1").arg(path).toLocal8Bit().toStdString());
}

QString TPutty::UploadToolPath() const { return PuttyPath + UploadTool; }
QString TPutty::CommandToolPath() const { return PuttyPath + CommandTool; }

// User name, host and host key are quoted when they hold blanks or double quotes, so each
// reaches the tool as one whole argument; plain values stand as they are. The password goes
// through its file only: a command line can be read by every local user.
QString TPutty::CommonSwitches() const {
  QString line;
  if (RemotePort != 22) line += QStringLiteral(" -P ") + QString::number(RemotePort);
  if (!Username.isEmpty()) line += QStringLiteral(" -l ") + QuoteArgument(Username);
  if (!PasswordFile.isEmpty()) line += QStringLiteral(" -pwfile ") + QuotedArgument(PasswordFile);
  if (!HostKey.isEmpty()) line += QStringLiteral(" -hostkey ") + QuoteArgument(HostKey);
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
  return Run(UploadCommandLine(), timeoutMs, callback, HostKeyAnswer);
}

bool TPutty::RunCommand(const QString& command, std::uint32_t timeoutMs,
                        const TOutputCallback& callback) {
  CheckToolFile(CommandToolPath());
  // The command being run is reported before its output.
  if (callback) callback(CommandToolPath() + u' ' + command, QString());
  return Run(RunCommandLine(command), timeoutMs, callback, HostKeyAnswer);
}

// In batch mode the tool answers no question: it shows a key it does not know and gives up
// before any log-in.
QString TPutty::ReadHostKey(std::uint32_t timeoutMs) {
  CheckToolFile(CommandToolPath());
  QString line = Quoted(CommandToolPath());
  if (RemotePort != 22) line += QStringLiteral(" -P ") + QString::number(RemotePort);
  line += QStringLiteral(" -batch -ssh ") + HostArgument(RemoteHost) + QStringLiteral(" \"exit\"");
  Run(line, timeoutMs, {}, QString());
  return HostKeyFingerprintIn(FErrorOutput);
}

QStringList TPutty::Environment() const {
  if (HomeFolder.isEmpty()) return {};
  return {QStringLiteral("HOME=") + HomeFolder};
}

// plink gives the remote command's exit status as its own: a command that fails on the camera
// fails the run even when it wrote to standard output.
bool TPutty::Run(const QString& commandLine, std::uint32_t timeoutMs, const TOutputCallback& callback,
                 const QString& input) {
  FExitStatus = -1;
  // The key the tool asks about stands before its question, which the error output loses.
  QString asked;
  // A question that the input answers is not shown as one.
  THostKeyQuestionFilter shown(input);
  const TOutputCallback watch = [&](const QString& output, const QString& errorOutput) {
    asked += errorOutput;
    if (callback) callback(output, input.isEmpty() ? errorOutput : shown.Take(errorOutput));
  };
  // What the question's filter still holds is shown also when the run is stopped.
  const auto showHeld = [&] {
    const QString held = shown.Finish();
    if (callback && !held.isEmpty()) callback(QString(), held);
  };
  bool written = false;
  try {
    written = RunProcess(commandLine, FOutput, FErrorOutput, timeoutMs, watch, input, &FExitStatus, Environment());
  } catch (...) {
    showHeld();
    throw;
  }
  showHeld();
  FReportedHostKey = HostKeyFingerprintIn(asked);
  return written && FExitStatus == 0;
}

const QString& TPutty::GetOutput() const { return FOutput; }
const QString& TPutty::GetErrorOutput() const { return FErrorOutput; }
int TPutty::GetExitStatus() const { return FExitStatus; }
const QString& TPutty::GetReportedHostKey() const { return FReportedHostKey; }

namespace {

// Text held for a question that does not come is shown after this many characters: PuTTY's
// instructions and question take a few hundred.
constexpr qsizetype MostHeld = 4096;

// How PuTTY's instructions before a host-key question begin: for a new key, for a changed one.
const QLatin1String QuestionIntroductions[] = {QLatin1String("If you trust this host"),
                                               QLatin1String("If you were expecting this change")};

qsizetype LineStart(const QString& text, qsizetype at) { return at <= 0 ? 0 : text.lastIndexOf(u'\n', at - 1) + 1; }

// Where the first host-key question in the text begins: the start of the instructions before
// it, else the start of a line that names a key and offers the choices; -1 when there is none.
qsizetype QuestionStart(const QString& text) {
  for (qsizetype line = 0; line < text.size();) {
    const QStringView rest = QStringView(text).sliced(line);
    for (const QLatin1String& introduction : QuestionIntroductions)
      if (rest.startsWith(introduction)) return line;
    const qsizetype end = text.indexOf(u'\n', line);
    const QStringView content = end < 0 ? rest : QStringView(text).sliced(line, end - line);
    const qsizetype choices = content.indexOf(QLatin1String("(y/n"));
    if (choices >= 0 && content.first(choices).contains(QLatin1String("key"), Qt::CaseInsensitive)) return line;
    if (end < 0) break;
    line = end + 1;
  }
  return -1;
}

// Whether the unfinished last line may still become the start of a question's instructions.
bool MayBecomeQuestion(QStringView lastLine) {
  if (lastLine.isEmpty()) return false;
  for (const QLatin1String& introduction : QuestionIntroductions)
    if (introduction.startsWith(lastLine)) return true;
  return false;
}

}  // namespace

THostKeyQuestionFilter::THostKeyQuestionFilter(QString answer) : FAnswer(std::move(answer)) {}

QString THostKeyQuestionFilter::Take(const QString& errorOutput) {
  FHeld += errorOutput;
  QString shown;
  for (;;) {
    // The blank that ends the tool's question may come after it.
    if (FQuestionJustEnded && !FHeld.isEmpty()) {
      if (FHeld[0] == u' ') FHeld.remove(0, 1);
      FQuestionJustEnded = false;
    }
    const qsizetype start = QuestionStart(FHeld);
    if (start < 0) {
      const qsizetype lastLine = LineStart(FHeld, FHeld.size());
      const qsizetype keep = MayBecomeQuestion(QStringView(FHeld).sliced(lastLine)) ? lastLine : FHeld.size();
      shown += FHeld.first(keep);
      FHeld.remove(0, keep);
      return shown;
    }
    const qsizetype choices = FHeld.indexOf(QLatin1String("(y/n"), start);
    // The question is a few lines: choices further on than the most held belong to other text,
    // which is shown, never replaced.
    const qsizetype end = choices >= 0 && choices - start <= MostHeld ? QuestionChoicesEnd(FHeld, choices) : -1;
    if (end < 0) {  // the question is still being written, or is none
      const qsizetype keep = FHeld.size() - start > MostHeld ? FHeld.size() : start;
      shown += FHeld.first(keep);
      FHeld.remove(0, keep);
      return shown;
    }
    // The question's own words, from its line: "Store key in cache? (y/n, ...)".
    QString question = FHeld.sliced(LineStart(FHeld, choices), choices - LineStart(FHeld, choices)).trimmed();
    while (question.endsWith(u'?')) question.chop(1);
    shown += FHeld.first(start) + question + QCoreApplication::translate("TPutty", ": answered \"%1\" by the program\n").arg(FAnswer);
    FHeld.remove(0, end);
    FQuestionJustEnded = true;
  }
}

QString THostKeyQuestionFilter::Finish() { return std::exchange(FHeld, QString()); }

QString HostKeyFingerprintIn(const QString& errorOutput) {
  static const QRegularExpression fingerprint(QStringLiteral("SHA256:[A-Za-z0-9+/]{43}"));
  return fingerprint.match(errorOutput).captured();
}
