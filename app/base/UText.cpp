/*
 * Text helpers over QString: trimming, line splitting, IPv4 parsing and escaping of hidden
 * controls. SafeLines combines SplitLines and SafeText.
 */
#include "base/UText.h"

#include <algorithm>

namespace {

bool IsBreak(QChar c) { return c == u'\r' || c == u'\n'; }

}  // namespace

QString TrimControl(const QString& text) {
  qsizetype begin = 0, end = text.size();
  while (begin < end && text[begin].unicode() <= u' ') ++begin;
  while (end > begin && text[end - 1].unicode() <= u' ') --end;
  return text.mid(begin, end - begin);
}

QStringList SplitLines(const QString& text) {
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (!IsBreak(text[i])) continue;
    lines << text.mid(start, i - start);
    // A CR LF pair is consumed as one break: "a\r\nb" gives "a" and "b", but "a\r\rb" gives "a",
    // "" and "b".
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  // Text after the last break forms the last line; a break at the very end adds nothing.
  if (start < text.size()) lines << text.mid(start);
  return lines;
}

QString FirstLine(const QString& text) {
  const auto end = std::find_if(text.begin(), text.end(), IsBreak);
  return text.left(end - text.begin());
}

bool ParseIPv4(const QString& text, quint32& address) {
  const QStringList parts = text.split(QLatin1Char('.'));
  if (parts.size() != 4) return false;
  quint32 value = 0;
  for (const QString& part : parts) {
    // The length check precedes toInt, so "0255" fails, while "010" passes as 10.
    if (part.isEmpty() || part.size() > 3) return false;
    for (QChar c : part)
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    const int n = part.toInt();
    if (n > 255) return false;
    value = (value << 8) | quint32(n);
  }
  address = value;
  return true;
}

bool IsHiddenControl(QChar c) {
  switch (c.unicode()) {
    case 0x061C:                                               // Arabic letter mark
    case 0x200E: case 0x200F:                                  // left-to-right, right-to-left marks
    case 0x2028: case 0x2029:                                  // line and paragraph separators
    case 0x202A: case 0x202B: case 0x202C: case 0x202D: case 0x202E:  // embeddings and overrides
    case 0x2066: case 0x2067: case 0x2068: case 0x2069:        // isolates
      return true;
    default:
      // Other_Control covers C0, DEL and C1; the cases above are formatting characters outside
      // that category.
      return c.category() == QChar::Other_Control;
  }
}

QString SafeText(const QString& text) {
  // Text with nothing to escape is returned unchanged, without building a copy.
  if (std::none_of(text.begin(), text.end(), IsHiddenControl)) return text;
  QString out;
  out.reserve(text.size() + 16);
  for (const QChar c : text) {
    if (IsHiddenControl(c))
      out += QStringLiteral("\\u") + QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    else
      out += c;
  }
  return out;
}

QStringList SafeLines(const QString& text) {
  QStringList lines = SplitLines(text);
  // SplitLines gives no lines for an empty text, so one empty line is added here.
  if (lines.isEmpty()) lines << QString();
  for (QString& line : lines) line = SafeText(line);
  return lines;
}
