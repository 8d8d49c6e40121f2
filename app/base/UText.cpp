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
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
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
