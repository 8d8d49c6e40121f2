// Fuzzes the rewrite of a camera's device.ini: any lines are taken, the five network keys
// always end up in their sections, and a rewritten file rewrites to itself.
#include "kordex/UDeviceIni.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdlib>

namespace {

// The value of the first "key=" line (key without regard to letter case) in the first section of
// that name (written names are already trimmed), read from the lines on their own terms.
bool FindValue(const QStringList& lines, const QString& section, const QString& key, QString& value) {
  bool inside = false;
  bool seen = false;
  for (const QString& line : lines) {
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      if (inside) return false;
      inside = !seen && line.mid(1, line.size() - 2).compare(section, Qt::CaseInsensitive) == 0;
      seen = seen || inside;
      continue;
    }
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (inside && eq >= 0 && line.left(eq).compare(key, Qt::CaseInsensitive) == 0) {
      value = line.mid(eq + 1);
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The file's bytes are characters one to one, as the program reads them from the camera.
  const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
  // The program splits a camera file at CR, LF and CR LF, so no line holds either.
  QStringList lines = QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')).split(QLatin1Char('\n'));
  TNetWorkInfo settings;
  // A host name as the search gives it (decoded from UTF-8); addresses as typed.
  settings.HostName = QString::fromUtf8(lines.value(0).left(40).toLatin1());
  settings.IPAddress = lines.value(1).left(20).trimmed();
  settings.NetMask = QStringLiteral("255.255.0.0");
  settings.Gateway = lines.value(2).left(20).trimmed();
  settings.DHCP = size % 2 == 1;

  const QStringList once = RewriteDeviceIni(lines, settings);
  if (RewriteDeviceIni(once, settings) != once) std::abort();
  if (once.isEmpty() || !once.last().isEmpty()) std::abort();
  for (const QString& line : once)
    if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r'))) std::abort();

  // Each key is in its section with the value given (line breaks in a value become blanks, and
  // a value is trimmed as every line is); the host name reads back as the name given.
  const QString device = QStringLiteral("Device Parameters");
  const QString network = QStringLiteral("Network ETH_IMX_0");
  const struct {
    const QString& section;
    QString key, expected;
  } keys[] = {
      {network, QStringLiteral("IP"), settings.IPAddress},
      {network, QStringLiteral("NetMask"), settings.NetMask},
      {network, QStringLiteral("Gateway"), settings.Gateway},
      {network, QStringLiteral("DHCP"), settings.DHCP ? QStringLiteral("1") : QStringLiteral("0")},
  };
  for (const auto& k : keys) {
    QString value;
    if (!FindValue(once, k.section, k.key, value) || value != k.expected) std::abort();
    // No other line of the key, in any section of that name, keeps an old value.
    bool inside = false;
    for (const QString& line : once) {
      if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
        inside = line.mid(1, line.size() - 2).compare(k.section, Qt::CaseInsensitive) == 0;
        continue;
      }
      const qsizetype eq = line.indexOf(QLatin1Char('='));
      if (inside && eq >= 0 && line.left(eq).compare(k.key, Qt::CaseInsensitive) == 0 && line.mid(eq + 1) != k.expected)
        std::abort();
    }
  }
  QString name;
  if (!FindValue(once, device, QStringLiteral("NetBiosName"), name)) std::abort();
  if (QString::fromUtf8(name.toLatin1()) != settings.HostName) std::abort();
  return 0;
}
