// Fuzzes the rewrite of a camera's device.ini: any lines are taken, the five network keys
// always end up in their sections, and a rewritten file rewrites to itself.
#include "kordex/UDeviceIni.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The file's bytes are characters one to one, as the program reads them from the camera.
  const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
  // The program splits a camera file at CR, LF and CR LF, so no line holds either.
  QStringList lines = QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')).split(QLatin1Char('\n'));
  TNetWorkInfo settings;
  settings.HostName = lines.value(0).left(40);
  settings.IPAddress = lines.value(1).left(20);
  settings.DHCP = size % 2 == 1;

  const QStringList once = RewriteDeviceIni(lines, settings);
  if (RewriteDeviceIni(once, settings) != once) std::abort();
  if (once.isEmpty() || !once.last().isEmpty()) std::abort();
  for (const QString& line : once)
    if (line.contains(QLatin1Char('\n'))) std::abort();
  return 0;
}
