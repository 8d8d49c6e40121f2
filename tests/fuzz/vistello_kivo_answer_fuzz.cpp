// Fuzzes the reading of a KIVO camera's answer to the greeting: any datagram gives a KIVO
// record of its sender with only the fields an answer can fill.
#include "kivo/UKIVO.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArrayView datagram(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString sender = QStringLiteral("198.18.1.10");
  const TNetWorkInfo info = ParseKIVOAnswer(datagram, sender);
  if (info.ANPRType != ANPR_KIVO || info.IPAddress != sender || info.DHCP || !info.HostName.isEmpty() ||
      !info.NetMask.isEmpty() || !info.Gateway.isEmpty())
    std::abort();
  // Without a line break inside, the answer is the description, unchanged.
  const qsizetype zero = datagram.indexOf('\0');
  const QByteArrayView text = zero < 0 ? datagram : datagram.first(zero);
  QByteArrayView inner = text;
  if (inner.endsWith("\r\n"))
    inner.chop(2);
  else if (inner.endsWith('\r') || inner.endsWith('\n'))
    inner.chop(1);
  if (!inner.contains('\r') && !inner.contains('\n') &&
      (info.Description != QString::fromLatin1(text) || info.SerialNumber != 0 || !info.MACAddress.isEmpty()))
    std::abort();
  return 0;
}
