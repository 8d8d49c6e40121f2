// The process runner with small real commands, and the command-line rules it splits by.
#include "kivo/UExecute.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <stdexcept>

namespace {

// Time-out in milliseconds for most runs: 20000 ms, far longer than any command here needs, so
// only the time-out test reaches its limit.
constexpr std::uint32_t Generous = 20000;

// Holds what one RunProcess call gave back. Output and Error start as "untouched" and Status as
// -2, so a test can tell whether the call wrote to them at all.
struct TRun {
  bool Result = false;
  QString Output = QStringLiteral("untouched");
  QString Error = QStringLiteral("untouched");
  QStringList CallbackOutput, CallbackError;
  int Status = -2;
};

// Runs a command line with a callback that appends each pair of texts it receives, so tests can
// compare the joined pieces with the final Output and Error.
TRun Execute(const QString& commandLine, const QString& input = {}, std::uint32_t timeoutMs = Generous) {
  TRun run;
  run.Result = RunProcess(
      commandLine, run.Output, run.Error, timeoutMs,
      [&run](const QString& out, const QString& err) {
        // Each call appends both texts, even an empty one, so the lists can hold empty entries.
        run.CallbackOutput << out;
        run.CallbackError << err;
      },
      input, &run.Status);
  return run;
}

// In this table Result is false only where the child wrote to standard error and nothing to
// standard output. An exit code such as 1 or 3 leaves it true and shows only in Status, and a
// child ended by a signal reports Status -1.
TEST(RunProcess, ResultFollowsWhatTheChildWrote) {
  const struct {
    const char* name;
    QString commandLine;
    bool result;
    QString output, error;
    int status;
  } cases[] = {
      {"output only", R"(sh -c "printf out")", true, "out", "", 0},
      {"error output only", R"(sh -c "printf err >&2")", false, "", "err", 0},
      {"both", R"(sh -c "printf out; printf err >&2")", true, "out", "err", 0},
      {"nothing, a program found on the path", "true", true, "", "", 0},
      {"nothing written, exit code reported apart", "false", true, "", "", 1},
      {"output and exit status 3", R"(sh -c "echo inactive; exit 3")", true, "inactive\n", "", 3},
      {"ended by a signal", R"(sh -c "kill -9 $$")", true, "", "", -1},
  };
  // The loop runs every case in one test, so the trace names the case in each failure.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TRun run = Execute(c.commandLine);
    EXPECT_EQ(run.Result, c.result);
    EXPECT_EQ(run.Output, c.output);
    EXPECT_EQ(run.Error, c.error);
    EXPECT_EQ(run.Status, c.status);
  }
}

TEST(RunProcess, EveryTextReachesTheCallbackOnceAndInOrder) {
  // The 0.3 s pause splits the output into two writes. The joined pieces then show that no text
  // was lost or repeated across the callback calls.
  const TRun run = Execute(R"(sh -c "printf a; sleep 0.3; printf b; printf e >&2")");
  EXPECT_TRUE(run.Result);
  EXPECT_EQ(run.CallbackOutput.join(QString()), QStringLiteral("ab"));
  EXPECT_EQ(run.CallbackError.join(QString()), QStringLiteral("e"));
  EXPECT_GE(run.CallbackOutput.size(), 2) << "called while the child runs and once at its end";
}

TEST(RunProcess, ChildPastItsTimeOutIsEndedWithWhatItWroteKept) {
  // The child's own child holds the pipes too; it must end with it, or the call never returns.
  const TRun run = Execute(R"(sh -c "printf early; sleep 30 & wait")", {}, 300);
  // Passing the 300 ms limit makes Result false and Status -1, yet "early" is still returned.
  EXPECT_FALSE(run.Result);
  EXPECT_EQ(run.Status, -1);
  EXPECT_EQ(run.Output, QStringLiteral("early"));
}

TEST(RunProcess, CallbackThatThrowsEndsTheChildAndTheCall) {
  QString output, error;
  const auto fail = [](const QString&, const QString&) { throw std::runtime_error("window gone"); };
  // An exception thrown by the callback leaves RunProcess unchanged in type, so the caller can
  // catch std::runtime_error.
  EXPECT_THROW(RunProcess(R"(sh -c "sleep 30")", output, error, Generous, fail, {}), std::runtime_error);
}

TEST(RunProcess, InputIsDelivered) {
  // The input text reaches the child's standard input. The shell reads it into answer and prints
  // it back.
  const TRun run = Execute(R"(sh -c "read answer; printf 'got %s' $answer")", QStringLiteral("y"));
  EXPECT_TRUE(run.Result);
  EXPECT_EQ(run.Output, QStringLiteral("got y"));
}

TEST(RunProcess, ChildThatReadsNoInputDoesNotHurtTheCaller) {
  // A child that never reads 100000 characters of input must not make the call fail.
  const TRun run = Execute("true", QString(100000, u'y'));
  EXPECT_TRUE(run.Result);
}

TEST(RunProcess, ChildThatCannotStartLeavesTheTextsAlone) {
  // A path that does not exist gives Result false and Status -1, and both texts keep their
  // "untouched" values. A line of blanks also fails.
  const TRun run = Execute(QStringLiteral("/nonexistent/tool -x"));
  EXPECT_FALSE(run.Result);
  EXPECT_EQ(run.Status, -1);
  EXPECT_EQ(run.Output, QStringLiteral("untouched"));
  EXPECT_EQ(run.Error, QStringLiteral("untouched"));
  EXPECT_FALSE(Execute(QStringLiteral("   ")).Result);
}

TEST(RunProcess, HostKeyQuestionIsCutFromTheErrorOutputWhenInputWasGiven) {
  // %1 takes each case's form of the question. Only when input was given is the error text cut
  // through the question, leaving "Access denied\n".
  const QString question = QStringLiteral(
      R"(sh -c "printf 'The host key is not cached.\nStore key in cache? %1 Access denied\n' >&2")");
  const struct {
    const char* name;
    QString form;
    QString input;
    QString error;
  } cases[] = {
      {"(y/n)", "(y/n)", "y", "Access denied\n"},
      {"plink 0.78", "(y/n, Return cancels connection, i for more info)", "y", "Access denied\n"},
      {"no input: left as it is", "(y/n)", "",
       "The host key is not cached.\nStore key in cache? (y/n) Access denied\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TRun run = Execute(question.arg(c.form), c.input);
    EXPECT_EQ(run.Error, c.error);
    EXPECT_FALSE(run.Result);
  }
}

// The cut runs through "(y/n)", or a "(y/n, ...)" closed by ")", plus one following character. An
// unclosed "(y/n," is left alone, and "(y/no)" is skipped for the later "(y/n)". A changed-key
// warning stays whole.
TEST(StripHostKeyQuestion, CutsThroughTheQuestionAndOneCharacter) {
  const struct {
    QString text, expected;
  } cases[] = {
      {"Store key? (y/n) rest", "rest"},
      {"Store key? (y/n)", ""},
      {"Store key? (y/n, Return cancels connection, i for more info) rest", "rest"},
      {"(y/n)\nline", "line"},
      {"(y/n, never closed", "(y/n, never closed"},
      {"(y/no) (y/n) x", "x"},
      {"no question", "no question"},
      {"WARNING - POTENTIAL SECURITY BREACH!\nkey changed\nUpdate cached key? (y/n) rest",
       "WARNING - POTENTIAL SECURITY BREACH!\nkey changed\nUpdate cached key? (y/n) rest"},
  };
  for (const auto& c : cases) EXPECT_EQ(StripHostKeyQuestion(c.text), c.expected) << c.text.toStdString();
}

// Backslashes are literal except before a quote: 2n of them give n and the quote toggles quoting,
// and 2n+1 give n and a literal quote. So a\\\"b gives a\"b. Inside quotes, "" gives one quote, an
// unclosed quote runs to the end, and a blank line gives no arguments.
TEST(SplitCommandLine, FollowsTheWindowsRules) {
  const struct {
    QString line;
    QStringList arguments;
  } cases[] = {
      {R"("C:\Program Files\PuTTY\PLINK.EXE" -l user)", {R"(C:\Program Files\PuTTY\PLINK.EXE)", "-l", "user"}},
      {R"(prog "a b" c)", {"prog", "a b", "c"}},
      {"prog  \t a\t b  ", {"prog", "a", "b"}},
      {R"(prog a\\b)", {"prog", R"(a\\b)"}},
      {R"(prog a\"b)", {"prog", R"(a"b)"}},
      {R"(prog a\\\"b)", {"prog", R"(a\"b)"}},
      {R"(prog "a\\" b)", {"prog", R"(a\)", "b"}},
      {R"(prog "a""b")", {"prog", R"(a"b)"}},
      {R"(prog a"b c"d)", {"prog", "ab cd"}},
      {R"(prog "")", {"prog", ""}},
      {R"(prog host:"/tmp/kivo.sh")", {"prog", "host:/tmp/kivo.sh"}},
      {R"(prog "unclosed word)", {"prog", "unclosed word"}},
      {R"("C:\a b"\x.exe y)", {R"(C:\a b\x.exe)", "y"}},
      {R"(C:\dir\prog\ "x")", {R"(C:\dir\prog\)", "x"}},
      {"", {}},
      {"  ", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.arguments) << c.line.toStdString();
}

TEST(QuoteArgument, GivesEveryWordBackWholeThroughTheSplitter) {
  const QStringList words = {"plain", "", "pass word", R"(a"b)", R"(a\)", R"(a\\)", R"(\")",
                             R"(trailing \ "\ )", "\t", R"("")", R"(C:\dir\)", "ünïcödé wörd"};
  QString line = QStringLiteral("prog");
  for (const QString& w : words) line += u' ' + QuoteArgument(w);
  // mid(1) drops "prog", so each quoted word must come back whole and in order.
  EXPECT_EQ(SplitCommandLine(line).mid(1), words) << line.toStdString();
  EXPECT_EQ(QuoteArgument("plain"), QStringLiteral("plain"));
  EXPECT_EQ(QuoteArgument("pass word"), QStringLiteral(R"("pass word")"));
  EXPECT_EQ(QuoteArgument(R"(a"b\)"), QStringLiteral(R"("a\"b\\")"));
  EXPECT_EQ(QuotedArgument("plain"), QStringLiteral(R"("plain")"));
  EXPECT_EQ(QuotedArgument(R"(C:\dir\)"), QStringLiteral(R"("C:\dir\\")"));
  QString always = QStringLiteral("prog");
  for (const QString& w : words) always += u' ' + QuotedArgument(w);
  EXPECT_EQ(SplitCommandLine(always).mid(1), words) << always.toStdString();
}

}  // namespace
