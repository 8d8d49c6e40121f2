// Fuzzes what a KIVO update makes of an SSH tool's error output, which carries whatever the
// camera writes: the progress without the answered host-key question, cut anywhere into the
// pieces a run delivers, and the error text without the question. Text without the question's
// choices passes unchanged, however it is cut.
#include "kivo/UExecute.h"
#include "kivo/UPutty.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte says where the text is cut into the run's pieces.
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
  const qsizetype step = 1 + data[0] % 64;

  THostKeyQuestionFilter filter(QStringLiteral("y"));
  QString shown;
  for (qsizetype at = 0; at < text.size(); at += step) shown += filter.Take(text.mid(at, step));
  shown += filter.Finish();
  if (!text.contains(QLatin1String("(y/n")) && shown != text) std::abort();
  if (shown.size() > text.size() + 64 * (text.count(QLatin1String("(y/n")) + 1)) std::abort();

  const QString stripped = StripHostKeyQuestion(text);
  if (!text.endsWith(stripped)) std::abort();
  return 0;
}
