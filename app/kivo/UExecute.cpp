#include "kivo/UExecute.h"

#include <QCoreApplication>
#include <QByteArray>
#include <QFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStringDecoder>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace {

// Set from a signal handler or the window's close: every run ends its child and throws.
std::atomic<bool> StopRequested{false};
std::atomic<int> RunningChildren{0};  // children running, and sessions that hold files of theirs
std::atomic<int> StopSignal{0};
thread_local int RunsDespiteStop = 0;  // TRunDespiteStop objects alive on this thread

bool Stopping() { return StopRequested.load() && RunsDespiteStop == 0; }

// A signal while a tool runs ends the tool, and the run unwinds and cleans up; the program
// then ends by the same signal. Without a running tool the signal does what it always did.
void OnStopSignal(int signal) {
  if (RunningChildren.load() == 0) {
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    return;
  }
  StopSignal.store(signal);
  StopRequested.store(true);
}

constexpr int PollStepMs = 50;
constexpr int PipeChunk = 4096;

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

// One end of a pipe, closed when it goes out of scope.
class TPipeEnd final {
 public:
  TPipeEnd() = default;
  explicit TPipeEnd(int fd) : FFd(fd) {}
  ~TPipeEnd() { Close(); }
  TPipeEnd(const TPipeEnd&) = delete;
  TPipeEnd& operator=(const TPipeEnd&) = delete;
  TPipeEnd& operator=(TPipeEnd&& other) noexcept {
    Close();
    FFd = std::exchange(other.FFd, -1);
    return *this;
  }
  int Get() const { return FFd; }
  int Release() { return std::exchange(FFd, -1); }
  void Close() {
    if (FFd >= 0) ::close(FFd);
    FFd = -1;
  }

 private:
  int FFd = -1;
};

// Both ends close-on-exec: only the ends the child gets as 0, 1 and 2 reach it.
bool MakePipe(TPipeEnd& readEnd, TPipeEnd& writeEnd) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  readEnd = TPipeEnd(fds[0]);
  writeEnd = TPipeEnd(fds[1]);
  return true;
}

// Collects what the child writes to one pipe until the pipe ends. RunProcess takes the
// text while the thread still appends to it, hence the lock.
class TReadPipeThread final {
 public:
  explicit TReadPipeThread(int handle) : FHandle(handle), FThread([this] { Execute(); }) {}
  ~TReadPipeThread() { WaitFor(); }
  TReadPipeThread(const TReadPipeThread&) = delete;
  TReadPipeThread& operator=(const TReadPipeThread&) = delete;

  QByteArray Take() {
    std::lock_guard lock(FMutex);
    return std::exchange(FBuffer, QByteArray());
  }
  void WaitFor() {
    if (FThread.joinable()) FThread.join();
  }

 private:
  void Execute() {
    char chunk[PipeChunk];
    for (;;) {
      const ssize_t n = ::read(FHandle, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      std::lock_guard lock(FMutex);
      FBuffer.append(chunk, n);
    }
  }

  const int FHandle;  // owned by RunProcess
  std::mutex FMutex;
  QByteArray FBuffer;
  std::thread FThread;  // last: starts once the members above exist
};

// Writes the child's standard input, then closes it so the child sees its end.
class TWritePipeThread final {
 public:
  TWritePipeThread(int handle, QByteArray text)
      : FHandle(handle), FText(std::move(text)), FThread([this] { Execute(); }) {}
  ~TWritePipeThread() {
    if (FThread.joinable()) FThread.join();
    if (FHandle >= 0) ::close(FHandle);
  }
  TWritePipeThread(const TWritePipeThread&) = delete;
  TWritePipeThread& operator=(const TWritePipeThread&) = delete;

 private:
  void Execute() {
    // A child that exits without reading must not end this program with SIGPIPE: the signal
    // stays blocked on this thread, and one raised by a failed write is taken back.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    qsizetype done = 0;
    while (done < FText.size()) {
      const qsizetype piece = std::min<qsizetype>(PipeChunk, FText.size() - done);
      const ssize_t n = ::write(FHandle, FText.constData() + done, static_cast<size_t>(piece));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (errno == EPIPE) {
          const timespec now{0, 0};
          sigtimedwait(&pipeSignal, nullptr, &now);
        }
        break;
      }
      done += n;
    }
    ::close(FHandle);
    FHandle = -1;
  }

  int FHandle;
  const QByteArray FText;
  std::thread FThread;  // last: starts once the members above exist
};

// A handle that becomes readable when the child ends, so the waits block instead of
// polling; -1 where the system has none.
int OpenChildHandle(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  return -1;
#endif
}

// The exit status of a child that ended by itself, or -1 for one ended by a signal.
int ExitStatusOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// Waits at most maxMs for the child to end and reaps it; true once it has ended, with its
// exit status in `exitStatus`.
bool WaitForChild(pid_t pid, int childHandle, int maxMs, int& exitStatus) {
  int status = 0;
  const pid_t reaped = ::waitpid(pid, &status, WNOHANG);
  if (reaped == pid) exitStatus = ExitStatusOf(status);
  if (reaped == pid || (reaped < 0 && errno == ECHILD)) return true;
  if (childHandle >= 0) {
    pollfd ready{childHandle, POLLIN, 0};
    ::poll(&ready, 1, maxMs);
  } else {
    const timespec step{0, maxMs * 1000000L};
    ::nanosleep(&step, nullptr);
  }
  const pid_t after = ::waitpid(pid, &status, WNOHANG);
  if (after == pid) exitStatus = ExitStatusOf(status);
  return after == pid || (after < 0 && errno == ECHILD);
}

// The file the child runs: a name with a path separator as it is, else the first program of
// that name on PATH, as a shell finds it; empty when there is none. Looked up before the
// fork, since the child may only make system calls until it runs the program.
QByteArray ProgramFile(const QString& name) {
  if (name.isEmpty()) return {};
  const QString file = name.contains(u'/') ? name : QStandardPaths::findExecutable(name);
  return QFile::encodeName(file);
}

// The forked child tells why the program did not start (errno) through `failure`, and ends.
[[noreturn]] void ChildFailed(int failure) {
  const int reason = errno;
  [[maybe_unused]] const ssize_t told = ::write(failure, &reason, sizeof reason);
  ::_exit(127);
}

// The forked child's way to the program. Only system calls from here: the other threads of
// this program did not come along, and a lock one of them held stays held. When the program
// cannot start, the reason goes to `failure` and the child ends.
[[noreturn]] void BecomeChild(const char* program, char* const* argv, char* const* envp,
                              const std::array<int, 3>& handles, pid_t parent, int failure) {
  const auto fail = [failure] { ChildFailed(failure); };
  // Without input the child reads an empty file, never this program's terminal.
  const int input = handles[0] >= 0 ? handles[0] : ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (input < 0) fail();
  const int from[3] = {input, handles[1], handles[2]};
  for (int to = 0; to < 3; ++to) {
    // A pipe end that already has its number only loses close-on-exec.
    const bool placed = from[to] == to ? ::fcntl(to, F_SETFD, 0) == 0 : ::dup2(from[to], to) >= 0;
    if (!placed) fail();
  }
  // The program's handlers do not come along; SIGPIPE ends the child as it does any program.
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0) continue;
    if (signal == SIGPIPE || (current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN)) {
      current.sa_handler = SIG_DFL;
      current.sa_flags = 0;
      ::sigaction(signal, &current, nullptr);
    }
  }
  if (::setsid() < 0) fail();
#ifdef __linux__
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) fail();
  // The program ended before that took effect: no signal will come, so the child goes now.
  if (::getppid() != parent) ::_exit(127);
#else
  (void)parent;
#endif
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execve(program, argv, envp);
  ChildFailed(failure);
}

// Starts the child with the given standard handles, in a session of its own: it has no
// terminal to ask the user on, and a time-out can end it together with its own children.
// The child is killed when this program ends, by any signal too (Linux's parent-death
// signal): a tool that outlived it would go on using the camera and keep its password file
// in use. The signal follows the thread that starts the child, and that thread waits in
// RunProcess until the child has ended.
pid_t StartChild(const QStringList& arguments, const QStringList& environment, int input, int output,
                 int error) {
  const QByteArray program = ProgramFile(arguments.first());
  if (program.isEmpty()) return -1;
  std::vector<QByteArray> bytes;
  for (const QString& a : arguments) bytes.push_back(a.toLocal8Bit());
  std::vector<char*> argv;
  for (QByteArray& b : bytes) argv.push_back(b.data());
  argv.push_back(nullptr);
  // The program's environment with the given variables in place of its own.
  std::vector<QByteArray> variables;
  for (const QString& v : environment) variables.push_back(v.toLocal8Bit());
  std::vector<char*> envp;
  for (QByteArray& v : variables) envp.push_back(v.data());
  for (char** e = environ; *e != nullptr; ++e) {
    const QByteArrayView own(*e);
    const qsizetype nameEnd = own.indexOf('=');
    const bool replaced = std::any_of(variables.begin(), variables.end(), [&](const QByteArray& v) {
      return nameEnd >= 0 && v.startsWith(own.first(nameEnd + 1));
    });
    if (!replaced) envp.push_back(*e);
  }
  envp.push_back(nullptr);

  // The child writes here why the program did not start; the pipe closes unread when it ran.
  TPipeEnd failureRead, failureWrite;
  if (!MakePipe(failureRead, failureWrite)) return -1;
  const pid_t parent = ::getpid();
  // No handler of this program may run in the child: every signal waits until the child has
  // set its handlers back to the defaults.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  const pid_t pid = ::fork();
  if (pid == 0) BecomeChild(program.constData(), argv.data(), envp.data(), {input, output, error}, parent,
                            failureWrite.Get());
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  failureWrite.Close();
  if (pid < 0) return -1;
  int failure = 0;
  ssize_t told;
  while ((told = ::read(failureRead.Get(), &failure, sizeof failure)) < 0 && errno == EINTR) {
  }
  if (told > 0) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return -1;
  }
  return pid;
}

void Terminate(pid_t pid) {
  ::kill(-pid, SIGKILL);  // the child's session: it and what it started
  ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

bool RunProcess(const QString& commandLine, QString& output, QString& errorOutput,
                std::uint32_t timeoutMs, const TOutputCallback& callback, const QString& input,
                int* exitStatus, const QStringList& environment) {
  int status = -1;
  const auto reportStatus = qScopeGuard([&status, exitStatus] {
    if (exitStatus) *exitStatus = status;
  });
  if (Stopping()) throw TProcessesStopped();
  const QStringList arguments = SplitCommandLine(commandLine);
  const bool hasInput = !input.isEmpty();
  TPipeEnd inputRead, inputWrite, outputRead, outputWrite, errorRead, errorWrite;
  if ((hasInput && !MakePipe(inputRead, inputWrite)) || !MakePipe(outputRead, outputWrite) ||
      !MakePipe(errorRead, errorWrite))
    return false;

  const pid_t pid = arguments.isEmpty()
                        ? -1
                        : StartChild(arguments, environment, hasInput ? inputRead.Get() : -1,
                                     outputWrite.Get(), errorWrite.Get());
  inputRead.Close();
  outputWrite.Close();
  errorWrite.Close();
  if (pid < 0) return false;
  ++RunningChildren;
  const auto counted = qScopeGuard([] { --RunningChildren; });

  output.clear();
  errorOutput.clear();
  std::unique_ptr<TWritePipeThread> writer;
  if (hasInput) writer = std::make_unique<TWritePipeThread>(inputWrite.Release(), input.toLocal8Bit());
  TReadPipeThread outputReader(outputRead.Get());
  TReadPipeThread errorReader(errorRead.Get());
  // Decoders keep a character whose bytes arrive in two takes.
  QStringDecoder outputText(QStringDecoder::System), errorText(QStringDecoder::System);
  const auto deliver = [&](const QByteArray& out, const QByteArray& err) {
    const QString newOutput = outputText.decode(out);
    const QString newError = errorText.decode(err);
    if (callback) callback(newOutput, newError);
    output += newOutput;
    errorOutput += newError;
  };

  // A callback that throws ends the child first, or the readers would wait for its pipes
  // for ever.
  bool ended = false;
  auto endChild = qScopeGuard([&ended, pid] {
    if (!ended) Terminate(pid);
  });
  const TPipeEnd childHandle(OpenChildHandle(pid));
  std::uint64_t elapsed = 0;  // the sum of the steps, not a clock reading
  do {
    ended = WaitForChild(pid, childHandle.Get(), PollStepMs, status);
    elapsed += PollStepMs;
    if (!ended) deliver(outputReader.Take(), errorReader.Take());
    // The program is ending: the child must not outlive it (the guard above ends it).
    if (!ended && Stopping()) throw TProcessesStopped();
  } while (!ended && elapsed < timeoutMs);

  const bool result = ended;
  endChild.dismiss();
  if (!ended) Terminate(pid);
  outputReader.WaitFor();
  const QByteArray outputRest = outputReader.Take();
  errorReader.WaitFor();
  deliver(outputRest, errorReader.Take());

  if (hasInput && !errorOutput.isEmpty()) errorOutput = StripHostKeyQuestion(errorOutput);
  return result && (!output.isEmpty() || errorOutput.isEmpty());
}

TProcessesStopped::TProcessesStopped()
    : std::runtime_error(QCoreApplication::translate("TProcessesStopped",
                                                 "Stopped: the program is ending, and the tool it ran was ended with it")
                             .toLocal8Bit()
                             .toStdString()) {}

void StopChildProcesses() { StopRequested.store(true); }

bool ChildProcessesStopped() { return StopRequested.load(); }

TRunDespiteStop::TRunDespiteStop() { ++RunsDespiteStop; }
TRunDespiteStop::~TRunDespiteStop() { --RunsDespiteStop; }

TChildSessionScope::TChildSessionScope() { ++RunningChildren; }
TChildSessionScope::~TChildSessionScope() { --RunningChildren; }

void StopChildProcessesOnSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

void EndBySignalReceived() {
  const int signal = StopSignal.load();
  if (signal == 0) return;
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

qsizetype QuestionChoicesEnd(const QString& text, qsizetype at) {
  static const QString choices = QStringLiteral("(y/n");
  if (at < 0 || at > text.size() || !QStringView(text).sliced(at).startsWith(choices)) return -1;
  const qsizetype next = at + choices.size();
  qsizetype close = -1;
  if (next < text.size() && text[next] == u')')
    close = next;
  else if (next < text.size() && text[next] == u',')
    close = text.indexOf(u')', next);  // plink's "(y/n, Return cancels ... info)"
  return close < 0 ? -1 : close + 1;
}

QString StripHostKeyQuestion(const QString& errorOutput) {
  // A warning that the host key has changed stays in full for the user to read.
  if (errorOutput.contains(QLatin1String("WARNING"))) return errorOutput;
  for (qsizetype at = errorOutput.indexOf(QLatin1String("(y/n")); at >= 0;
       at = errorOutput.indexOf(QLatin1String("(y/n"), at + 1)) {
    const qsizetype end = QuestionChoicesEnd(errorOutput, at);
    if (end >= 0) return errorOutput.mid(end + 1);
  }
  return errorOutput;
}

QStringList SplitCommandLine(const QString& commandLine) {
  QStringList arguments;
  const qsizetype size = commandLine.size();
  qsizetype i = 0;
  while (i < size && IsBlank(commandLine[i])) ++i;
  if (i >= size) return arguments;

  // The program's name: quotes only group, backslashes are plain characters.
  QString program;
  bool quoted = false;
  for (; i < size && (quoted || !IsBlank(commandLine[i])); ++i) {
    if (commandLine[i] == u'"')
      quoted = !quoted;
    else
      program += commandLine[i];
  }
  arguments << program;

  for (;;) {
    while (i < size && IsBlank(commandLine[i])) ++i;
    if (i >= size) break;
    QString argument;
    quoted = false;
    while (i < size) {
      qsizetype backslashes = 0;
      while (i < size && commandLine[i] == u'\\') {
        ++backslashes;
        ++i;
      }
      if (i < size && commandLine[i] == u'"') {
        argument += QString(backslashes / 2, u'\\');
        if (backslashes % 2 == 1) {
          argument += u'"';
        } else if (quoted && i + 1 < size && commandLine[i + 1] == u'"') {
          argument += u'"';  // "" inside quotes stands for one quote
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
        continue;
      }
      argument += QString(backslashes, u'\\');
      if (i >= size || (!quoted && IsBlank(commandLine[i]))) break;
      argument += commandLine[i++];
    }
    arguments << argument;
  }
  return arguments;
}

QString QuoteArgument(const QString& argument) {
  const bool plain = !argument.isEmpty() && !argument.contains(u' ') &&
                     !argument.contains(u'\t') && !argument.contains(u'"');
  return plain ? argument : QuotedArgument(argument);
}

QString QuotedArgument(const QString& argument) {
  QString quoted(1, u'"');
  for (qsizetype i = 0;; ++i) {
    qsizetype backslashes = 0;
    while (i < argument.size() && argument[i] == u'\\') {
      ++backslashes;
      ++i;
    }
    if (i >= argument.size()) {
      quoted += QString(backslashes * 2, u'\\');  // they stand before the closing quote
      break;
    }
    if (argument[i] == u'"')
      quoted += QString(backslashes * 2 + 1, u'\\') + u'"';
    else
      quoted += QString(backslashes, u'\\') + argument[i];
  }
  return quoted + u'"';
}
