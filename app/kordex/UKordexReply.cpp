#include "kordex/UKordexReply.h"

#include "kordex/UWendaroMsg.h"

#include <algorithm>
#include <cstring>

namespace {

enum class TKey { None, SerialNumber, MAC, IP, NetMask, Gateway, DNS, DHCP, NetBiosName, Description,
                  FirmwareHigh, FirmwareLow };

// The camera models number the same item differently.
TKey KeyOf(std::uint32_t number) {
  switch (number) {
    case 0: case 12000: case 14017: return TKey::SerialNumber;
    case 10000: case 12001: return TKey::MAC;
    case 10001: case 12002: return TKey::IP;
    case 10002: case 12003: return TKey::NetMask;
    case 10003: case 12004: return TKey::Gateway;
    case 12005: return TKey::DNS;
    case 10006: case 12007: return TKey::DHCP;
    case 10008: case 12008: case 14002: return TKey::NetBiosName;
    case 10010: case 12010: return TKey::Description;
    case 10111: return TKey::FirmwareHigh;
    case 10112: return TKey::FirmwareLow;
    default: return TKey::None;
  }
}

}  // namespace

TKordexAnswerHeader ReadKordexAnswerHeader(const unsigned char* answer, int length) {
  TKordexAnswerHeader h;
  if (answer == nullptr || length < 24) return h;
  h.Valid = true;
  h.HeaderSize = ReadWendaroWord(answer);
  h.Command = ReadWendaroWord(answer + 4);
  h.Reserved = ReadWendaroWord(answer + 8);
  h.Param = ReadWendaroWord(answer + 12);
  h.ErrorCode = ReadWendaroWord(answer + 16);
  h.PayloadSize = ReadWendaroWord(answer + 20);
  return h;
}

QString KordexMacText(const unsigned char* value, std::uint32_t length) {
  QString text;
  text.reserve(int(std::min<std::uint32_t>(length, 64)) * 3);
  for (std::uint32_t i = length; i > 0; --i)
    text += QStringLiteral("-%1").arg(value[i - 1], 2, 16, QLatin1Char('0')).toUpper();
  return text.mid(7);
}

QString KordexIPv4Text(std::uint32_t word) {
  // The word arrives with the first octet in its most significant byte.
  const std::uint32_t network = SwapBytes(word);
  return QStringLiteral("%1.%2.%3.%4")
      .arg(network & 0xFF)
      .arg((network >> 8) & 0xFF)
      .arg((network >> 16) & 0xFF)
      .arg(network >> 24);
}

QString KordexText(const unsigned char* value, std::uint32_t available) {
  const void* zero = std::memchr(value, 0, available);
  const auto n = zero != nullptr ? std::uint32_t(static_cast<const unsigned char*>(zero) - value) : available;
  return QString::fromUtf8(reinterpret_cast<const char*>(value), qsizetype(n));
}

QString CleanKordexDescription(QString text) {
  const qsizetype at = text.indexOf(QStringLiteral(" Mirovant"));
  if (at >= 0) text.remove(at, 24);
  text.replace(QStringLiteral("ZUNA"), QStringLiteral("ANPR"), Qt::CaseInsensitive);
  return text;
}

void DecodeKordexItems(const unsigned char* payload, std::uint32_t size, TNetWorkInfo& device) {
  std::uint32_t left = size;
  const unsigned char* item = payload;
  while (left >= 12) {
    const std::uint32_t key = ReadWendaroWord(item);
    const std::uint32_t length = ReadWendaroWord(item + 4);
    const std::uint32_t word = ReadWendaroWord(item + 8);
    const unsigned char* value = item + 8;
    // A value never reaches past the payload, whatever its length says.
    const std::uint32_t available = left - 8;
    switch (KeyOf(key)) {
      case TKey::SerialNumber:
        if (word != 0) device.SerialNumber = std::int32_t(word);
        break;
      case TKey::MAC: device.MACAddress = KordexMacText(value, std::min(length, available)); break;
      case TKey::IP: device.IPAddress = KordexIPv4Text(word); break;
      case TKey::NetMask: device.NetMask = KordexIPv4Text(word); break;
      case TKey::Gateway: device.Gateway = KordexIPv4Text(word); break;
      case TKey::DHCP: device.DHCP = word != 0; break;
      case TKey::NetBiosName: device.HostName = KordexText(value, available); break;
      case TKey::Description: device.Description = CleanKordexDescription(KordexText(value, available)); break;
      case TKey::DNS: case TKey::FirmwareHigh: case TKey::FirmwareLow: case TKey::None: break;
    }
    const std::uint64_t step = (std::uint64_t(length) + 11) & ~std::uint64_t(3);
    if (step >= left) break;
    item += step;
    left -= std::uint32_t(step);
  }
}

std::optional<QStringList> DecodeKordexFile(const unsigned char* payload, std::uint32_t size) {
  if (size < 4) return std::nullopt;
  const std::uint32_t end = ReadWendaroWord(payload);
  if (end > size - 4) return std::nullopt;
  const unsigned char* text = payload + 4;
  if (std::memchr(text, 0, end) != nullptr) return std::nullopt;
  QStringList lines;
  std::uint32_t start = 0;
  for (std::uint32_t i = 0; i < end; ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines << QString::fromLatin1(reinterpret_cast<const char*>(text + start), qsizetype(i - start));
    if (text[i] == '\r' && i + 1 < end && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < end) lines << QString::fromLatin1(reinterpret_cast<const char*>(text + start), qsizetype(end - start));
  return lines;
}
