// Fuzzes the splitting of a child's command line by the Windows rules: any text splits,
// and words quoted for it come back whole.
#include "kivo/UExecute.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  (void)SplitCommandLine(text);

  // The input's lines as words of a command line after a program name.
  const QStringList words = text.split(u'\n');
  QString line = QStringLiteral("\"/opt/putty/plink\"");
  for (const QString& word : words) {
    const QString quoted = QuoteArgument(word);
    const bool plain = !word.isEmpty() && !word.contains(u' ') && !word.contains(u'\t') && !word.contains(u'"');
    if (plain && quoted != word) std::abort();
    line += u' ' + quoted;
  }
  const QStringList back = SplitCommandLine(line);
  if (back.size() != words.size() + 1 || back.first() != QStringLiteral("/opt/putty/plink") ||
      back.mid(1) != words)
    std::abort();
  return 0;
}
