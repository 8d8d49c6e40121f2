// The text rules that the cameras' answers, their files and the tools' output share: lines
// end at CR, LF or CR LF, and blanks and control characters at either end of a value count
// for nothing.
#pragma once

#include <QString>
#include <QStringList>

// Blanks and control characters (every character up to the space) off both ends.
QString TrimControl(const QString& text);

// The lines of a text; a break at the very end adds no empty line, so "" has none.
QStringList SplitLines(const QString& text);

// The first line of a text, without its line end.
QString FirstLine(const QString& text);

// A dotted-decimal IPv4 address (four parts of one to three digits, each up to 255) as a
// number, first part in the most significant byte. False for any other text.
bool ParseIPv4(const QString& text, quint32& address);

// A character that would steer a terminal or change how a line around it shows: a control
// character (C0, DEL, C1), a bidirectional control (embeddings, overrides, isolates and the
// marks) or a line or paragraph separator.
bool IsHiddenControl(QChar c);

// The text with each hidden control as "\uXXXX" (its code, four upper-case hexadecimal digits),
// so that a camera's text shows as one line, in the order it was written, and cannot steer the
// terminal. Every other character, a backslash too, stays as it is.
QString SafeText(const QString& text);

// The lines of a text (as SplitLines gives them), each as SafeText shows it: a tool's output
// keeps its own lines, and a camera's text within them shows as it is. An empty text is one
// empty line, so that every text shown takes its line.
QStringList SafeLines(const QString& text);
