// Child processes with piped standard input, output and error, and the command-line rules
// that turn one command-line text into the child's arguments.
#pragma once

#include "base/UTypes.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <stdexcept>

// Runs the command line as a child process without any shell, feeds it `input` (an empty
// input gives it none), collects what it writes and hands the new text to `callback` every
// 50 ms while it runs. A child still running after `timeoutMs` is ended. True when the child
// started, ended in time, and wrote something to standard output or nothing to standard
// error; its exit code does not count there, it goes to `exitStatus` when given (-1 when the
// child did not start, was ended at the time-out or by a signal).
// `environment` holds "NAME=value" entries that replace the program's own for the child.
// Once StopChildProcesses was called, a running child is ended and TProcessesStopped thrown.
bool RunProcess(const QString& commandLine, QString& output, QString& errorOutput,
                std::uint32_t timeoutMs, const TOutputCallback& callback, const QString& input,
                int* exitStatus = nullptr, const QStringList& environment = {});

// The program is ending: from now on every child is ended within one wait step and its run
// throws. Safe to call from a signal handler.
void StopChildProcesses();
bool ChildProcessesStopped();
// SIGINT, SIGTERM and SIGHUP stop the running children as StopChildProcesses does (and end
// the program at once when none runs); EndBySignalReceived then ends the program by the
// signal that came, once the runs have cleaned up.
void StopChildProcessesOnSignals();
void EndBySignalReceived();

// While one lives, a stop signal waits for the runs to clean up, also between two runs: the
// children's files must not be left behind.
class TChildSessionScope final {
 public:
  TChildSessionScope();
  ~TChildSessionScope();
  TChildSessionScope(const TChildSessionScope&) = delete;
  TChildSessionScope& operator=(const TChildSessionScope&) = delete;
};

// While one lives, the runs of its thread go on although the program is ending: for the one
// closing command that a stopped job still owes the camera, bounded by its run's time-out.
class TRunDespiteStop final {
 public:
  TRunDespiteStop();
  ~TRunDespiteStop();
  TRunDespiteStop(const TRunDespiteStop&) = delete;
  TRunDespiteStop& operator=(const TRunDespiteStop&) = delete;
};

class TProcessesStopped final : public std::runtime_error {
 public:
  TProcessesStopped();
};

// Splits a command line into arguments the way a Windows program's start-up code does:
// blanks and tabs separate words, double quotes group them, and backslashes escape a
// double quote only when they stand right before one.
QStringList SplitCommandLine(const QString& commandLine);

// The argument as one word of a command line, quoted only when it needs to be, so that
// SplitCommandLine gives it back unchanged (not for the first word, the program).
QString QuoteArgument(const QString& argument);
// The argument in double quotes in every case, escaped as QuoteArgument escapes it.
QString QuotedArgument(const QString& argument);

// Removes the start of a tool's error output up to and including its host-key question
// ("(y/n)", or plink's "(y/n, ... )") and the one character after it.
QString StripHostKeyQuestion(const QString& errorOutput);
// Where the question's choices "(y/n)" or "(y/n, ... )" that start at `at` end: the index
// after the ")"; -1 when no complete choices start there.
qsizetype QuestionChoicesEnd(const QString& text, qsizetype at);
