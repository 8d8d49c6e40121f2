/*
 * Decodes KORDEX answers. DecodeKordexAnswer reads the six-word header through a bounds-checked
 * cursor, then hands the payload to DecodeKordexFile for file reads or to DecodeKordexItems for
 * discovery. The item walk maps each model's item numbers onto one set of fields through KeyOf.
 * The text helpers turn MAC bytes, address words and zero-ended strings into display text.
 */
#include "kordex/UKordexReply.h"

#include "kordex/UKordexReader.h"
#include "kordex/UWendaroMsg.h"
#include "base/UText.h"

#include <algorithm>
#include <cstring>

namespace {

// DNS is recognised but has nowhere to go; None covers every number KeyOf does not list.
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

TKordexAnswer DecodeKordexAnswer(const unsigned char* answer, int length) {
  TKordexAnswer a;
  // A negative length is treated as an empty answer.
  TKordexReader reader(answer, length > 0 ? std::size_t(length) : 0);
  TKordexAnswerHeader& h = a.Header;
  // The chain stops at the first missing word, so Valid is false for anything shorter than six
  // words, that is 24 bytes.
  h.Valid = reader.Word(h.HeaderSize) && reader.Word(h.Command) && reader.Word(h.Reserved) && reader.Word(h.Param) &&
            reader.Word(h.ErrorCode) && reader.Word(h.PayloadSize);
  // The sum is taken in 64 bits: with 32 bits, a header size of 0xFFFFFFFF plus a payload size of
  // 2 would wrap to 1 and pass the check.
  if (!h.Valid || std::uint64_t(length) < std::uint64_t(h.HeaderSize) + h.PayloadSize) return a;
  // Whole means every byte the header announces has arrived, even when the checks below then
  // ignore the payload.
  a.Whole = true;
  TKordexReader payload(nullptr, 0);
  // Other header sizes, oversized payloads and refusals carry nothing for the program.
  if (h.HeaderSize != WendaroMsgHeaderSize || h.PayloadSize >= 0xFFF00 || h.ErrorCode != 0 ||
      !reader.Take(h.PayloadSize, payload))
    return a;
  if (h.Command == CMD_READ_FILE) {
    a.File = DecodeKordexFile(payload.Here(), std::uint32_t(payload.Left()));
    // A file that fails to decode makes the answer not whole, so Done and the callers treat it
    // like a reply that was cut short.
    a.Whole = a.File.has_value();
  } else if (h.Command == CMD_DISCOVER) {
    // Only a discovery answer describes a camera.
    TNetWorkInfo device;
    DecodeKordexItems(payload.Here(), std::uint32_t(payload.Left()), device);
    device.ANPRType = ANPR_KORDEX;
    a.Device = device;
  }
  return a;
}

QString KordexMacText(const unsigned char* value, std::uint32_t length) {
  QString text;
  text.reserve(int(std::min<std::uint32_t>(length, 64)) * 3);
  // Bytes are read from last to first, each giving "-XX", and the first seven characters are then
  // dropped. With 8 bytes b0..b7 the string is "-b7-b6-...-b0", and what remains is
  // "b5-b4-b3-b2-b1-b0".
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
  // The text ends at the first zero byte, or at the end of what is available when there is no zero
  // byte.
  const void* zero = std::memchr(value, 0, available);
  const auto n = zero != nullptr ? std::uint32_t(static_cast<const unsigned char*>(zero) - value) : available;
  return QString::fromUtf8(reinterpret_cast<const char*>(value), qsizetype(n));
}

QString CleanKordexDescription(QString text) {
  const qsizetype at = text.indexOf(QStringLiteral(" Mirovant"));
  // Removes 24 characters starting at the first " Mirovant", or fewer when the text ends sooner.
  if (at >= 0) text.remove(at, 24);
  text.replace(QStringLiteral("ZUNA"), QStringLiteral("ANPR"), Qt::CaseInsensitive);
  return text;
}

void DecodeKordexItems(const unsigned char* payload, std::uint32_t size, TNetWorkInfo& device) {
  TKordexReader items(payload, size);
  std::optional<std::uint32_t> firmwareHigh, firmwareLow;
  // An item is its key, its length and at least one word of value.
  while (items.Left() >= 12) {
    std::uint32_t key = 0, length = 0, word = 0;
    items.Word(key);
    items.Word(length);
    // The value never reaches past the payload, whatever its length says.
    TKordexReader value = items;
    value.Word(word);
    const unsigned char* bytes = items.Here();
    const std::uint32_t available = std::uint32_t(items.Left());
    switch (KeyOf(key)) {
      case TKey::SerialNumber:
        // Several item numbers map to the serial number, so a later zero does not overwrite one
        // already read.
        if (word != 0) device.SerialNumber = std::int32_t(word);
        break;
      // The MAC length is capped at the bytes actually present.
      case TKey::MAC: device.MACAddress = KordexMacText(bytes, std::min(length, available)); break;
      case TKey::IP: device.IPAddress = KordexIPv4Text(word); break;
      case TKey::NetMask: device.NetMask = KordexIPv4Text(word); break;
      case TKey::Gateway: device.Gateway = KordexIPv4Text(word); break;
      case TKey::DHCP: device.DHCP = word != 0; break;
      case TKey::NetBiosName: device.HostName = KordexText(bytes, available); break;
      case TKey::Description: device.Description = CleanKordexDescription(KordexText(bytes, available)); break;
      case TKey::FirmwareHigh: firmwareHigh = word; break;
      case TKey::FirmwareLow: firmwareLow = word; break;
      case TKey::DNS: case TKey::None: break;
    }
    // Values fill whole words; a value that runs past the payload ends the walk.
    if (!items.Skip((std::uint64_t(length) + 3) & ~std::uint64_t(3))) break;
  }
  // The version is its two items joined as the camera's web page shows them, "high.low".
  if (firmwareHigh)
    device.Firmware = firmwareLow ? QStringLiteral("%1.%2").arg(*firmwareHigh).arg(*firmwareLow)
                                  : QString::number(*firmwareHigh);
}

std::optional<QStringList> DecodeKordexFile(const unsigned char* payload, std::uint32_t size) {
  TKordexReader reader(payload, size);
  std::uint32_t length = 0;
  TKordexReader text(nullptr, 0);
  // A length word, then exactly that many bytes; any bytes after them are ignored.
  if (!reader.Word(length) || !reader.Take(length, text)) return std::nullopt;
  // A zero byte anywhere in the text rejects the whole file.
  if (std::memchr(text.Here(), 0, text.Left()) != nullptr) return std::nullopt;
  // Latin-1 keeps each byte as exactly one character, which WriteKordexFile relies on to restore
  // the bytes.
  return SplitLines(QString::fromLatin1(reinterpret_cast<const char*>(text.Here()), qsizetype(text.Left())));
}
