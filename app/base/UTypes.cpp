/*
 * Helpers for the shared camera record, the family list and MAC comparison.
 */
#include "base/UTypes.h"

void TNetWorkInfo::Reset() { *this = TNetWorkInfo{}; }

const QStringList& ANPRTypeTexts() {
  static const QStringList texts{"ALL", "KORDEX", "KORDEX V2", "KIVO"};
  return texts;
}

// Unknown text gives -1; the match is case-sensitive.
int ANPRTypeFromText(const QString& text) { return ANPRTypeTexts().indexOf(text); }

QString MACIdentity(const QString& mac) {
  return mac.trimmed().toUpper().replace(QLatin1Char('-'), QLatin1Char(':'));
}

bool SameMAC(const QString& a, const QString& b) {
  const QString identity = MACIdentity(a);
  // An empty MAC never matches, not even another empty one.
  return !identity.isEmpty() && identity == MACIdentity(b);
}
