// The shared text rules: line ends and trimming as cameras' files and tools' output need them.
#include "base/UText.h"
#include "base/UTypes.h"

#include <gtest/gtest.h>

namespace {

// One camera whatever the spelling of its MAC address; nothing is the same as no address.
TEST(MACIdentity, LetterCaseAndSeparatorsAsideOnlyTheBytesCount) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"00:50:C2:52:01:0C", "00:50:C2:52:01:0C", true},
      {"00:50:c2:52:01:0c", "00:50:C2:52:01:0C", true},
      {"00-50-C2-52-01-0C", "00:50:c2:52:01:0c", true},
      {" 00:50:C2:52:01:0C", "00:50:C2:52:01:0C ", true},
      {"00:50:C2:52:01:0C", "00:50:C2:52:01:0D", false},
      {"00:50:C2:52:01:0C", "00:50:C2:52:01", false},
      {"", "", false},
      {"  ", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameMAC(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(SameMAC(c.b, c.a), c.same) << c.b << " / " << c.a;
  }
  EXPECT_EQ(MACIdentity("00-50-c2-52-01-0c"), "00:50:C2:52:01:0C") << "the spelling of stored keys";
}

TEST(Text, LinesEndAtCrOrLfOrCrLf) {
  const struct {
    const char* in;
    QStringList lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\n", {"a"}},  // a break at the end adds no line
      {"a\n\nb\r\n\r\n", {"a", "", "b", ""}},
      {"a\n\rb", {"a", "", "b"}},  // LF CR is two breaks, not one
      {"\r\n", {""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(SplitLines(QString::fromLatin1(c.in)), c.lines);
  }
}

TEST(Text, FirstLineStopsAtTheFirstBreakOfAnyKind) {
  const struct {
    const char* in;
    const char* line;
  } cases[] = {
      {"", ""},
      {"secret", "secret"},
      {"secret\r\nnext", "secret"},
      {"secret\nnext", "secret"},
      {"secret\rnext", "secret"},
      {"\nsecret", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(FirstLine(QString::fromLatin1(c.in)), QLatin1String(c.line));
  }
}

TEST(Text, TrimTakesBlanksAndControlCharactersOffBothEnds) {
  const struct {
    QString in;
    QString out;
  } cases[] = {
      {"  active\r\n", "active"},
      {QString::fromLatin1("\t\x01 a b \x7f"), QString::fromLatin1("a b \x7f")},  // DEL is no control here
      {QString::fromLatin1("\x00\x1f", 2), ""},
      {" a\tb ", "a\tb"},
  };
  for (const auto& c : cases) EXPECT_EQ(TrimControl(c.in), c.out);
}

// Camera texts reach a terminal, a table cell or a file only through SafeText: what would steer
// the terminal, reorder the line or end it shows as an escape, and nothing else changes.
TEST(Text, SafeTextShowsHiddenControlsAsEscapes) {
  const struct {
    QString in;
    QString out;
  } cases[] = {
      {"", ""},
      {"gate-north 7", "gate-north 7"},
      {"back\\slash \\u202E", "back\\slash \\u202E"},  // a backslash stays: the text is shown, not encoded
      {QString::fromUtf8("Kamera \u00e4 \u6771 \U0001F4F7 \u200D"), QString::fromUtf8("Kamera \u00e4 \u6771 \U0001F4F7 \u200D")},
      {"a\r\nb\tc", "a\\u000D\\u000Ab\\u0009c"},
      {QString(QChar(0)) + "\x1b[2J\x7f", "\\u0000\\u001B[2J\\u007F"},
      {QStringLiteral("\u0085\u009b"), "\\u0085\\u009B"},  // C1 controls, which terminals obey too
      {QStringLiteral("\u202A\u202B\u202C\u202D\u202E"), "\\u202A\\u202B\\u202C\\u202D\\u202E"},
      {QStringLiteral("\u2066\u2067\u2068\u2069"), "\\u2066\\u2067\\u2068\\u2069"},
      {QStringLiteral("\u200E\u200F\u061C"), "\\u200E\\u200F\\u061C"},
      {QStringLiteral("line\u2028para\u2029"), "line\\u2028para\\u2029"},
      {QStringLiteral("=HYPERLINK(\"x\")\u202Egpj.exe"), "=HYPERLINK(\"x\")\\u202Egpj.exe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in.toStdString());
    EXPECT_EQ(SafeText(c.in), c.out);
    EXPECT_EQ(SafeText(c.out), c.out);  // shown once, shown for good
  }
}

TEST(Text, SafeLinesKeepTheTextsLinesAndShowWhatIsInThem) {
  EXPECT_EQ(SafeLines(""), QStringList{""});
  EXPECT_EQ(SafeLines("a\r\nb\n"), (QStringList{"a", "b"}));
  EXPECT_EQ(SafeLines(QStringLiteral("ok \u2028 \u202Eko\nnext")), (QStringList{"ok \\u2028 \\u202Eko", "next"}));
}

}  // namespace
