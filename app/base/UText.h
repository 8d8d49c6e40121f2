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
