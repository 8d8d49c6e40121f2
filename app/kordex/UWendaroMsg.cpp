/*
 * Builds KORDEX request messages and cuts them into broadcast datagrams. A message is first filled
 * by InitMessage, then words or strings are appended, which keeps PayloadSize in step with the
 * payload. MessageBytes lays out the six header words and then the payload, and SplitIntoDatagrams
 * puts a packet header ending in the target bytes before each piece. BuildDatagrams joins these
 * two steps, and DatagramFrom checks an incoming datagram's target against the same bytes. Every
 * word goes on the wire least significant byte first.
 */
#include "kordex/UWendaroMsg.h"

#include <algorithm>
#include <cstring>
#include <iterator>

void InitMessage(TWendaroMsg& message, std::uint32_t command, std::uint32_t param) {
  message.HeaderSize = WendaroMsgHeaderSize;
  message.Command = command;
  message.Reserved = 0xFFFFFFFFu;
  message.Param = param;
  message.ErrorCode = 0;
  message.PayloadSize = 0;
  message.Payload.clear();
}

void AddMessageWord(TWendaroMsg& message, std::uint32_t word) {
  message.Payload.push_back(word);
  // PayloadSize counts bytes, four per word, so it matches 4 × Payload.size() only while the
  // payload grows through this function after InitMessage.
  message.PayloadSize += 4;
}

void AddMessageString(TWendaroMsg& message, const QByteArray& text) {
  // Rounding past the text's end always leaves at least one zero byte after it: "abc" (3 bytes)
  // takes one word, and "abcd" (4) takes two words ending in four zero bytes.
  const qsizetype words = (text.size() + 4) / 4;
  QByteArray padded = text;
  padded.append(words * 4 - text.size(), '\0');
  // Words are read low byte first and written the same way, so the bytes leave in text order.
  for (qsizetype i = 0; i < words; ++i)
    AddMessageWord(message, ReadWendaroWord(reinterpret_cast<const unsigned char*>(padded.constData()) + 4 * i));
}

QByteArray MessageBytes(const TWendaroMsg& message) {
  QByteArray bytes;
  bytes.reserve(WendaroMsgHeaderSize + qsizetype(message.Payload.size()) * 4);
  // The header goes out as it is stored; PayloadSize is not recomputed from the payload here.
  for (std::uint32_t w : {message.HeaderSize, message.Command, message.Reserved, message.Param,
                          message.ErrorCode, message.PayloadSize})
    WriteWendaroWord(bytes, w);
  for (std::uint32_t w : message.Payload) WriteWendaroWord(bytes, w);
  return bytes;
}

namespace {

int HexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

}  // namespace

void HexTextToBytes(const QString& text, std::uint8_t (&destination)[WendaroTargetSize], bool reverse) {
  // Pairs sit every three characters, and the separator between them is not checked. Reversed,
  // "00-11-22-33-44-55" (17 characters) starts at 17/3 = 5, so "00" lands at index 5 and "55" at
  // index 0.
  qsizetype k = reverse ? text.size() / 3 : 0;
  for (qsizetype at = 0; text.size() - at >= 2; at += 3) {
    const int high = HexDigit(text[at]);
    const int low = HexDigit(text[at + 1]);
    // A pair that is not hex ends the parse, and the bytes already stored are kept.
    if (high < 0 || low < 0) return;
    // A text of more than eight pairs would run past the target: only the pairs that land
    // inside it are stored.
    if (k >= 0 && k < WendaroTargetSize) destination[k] = std::uint8_t(high * 16 + low);
    else if (!reverse) return;
    k += reverse ? -1 : 1;
  }
}

QByteArray TargetBytes(const QString& macText) {
  std::uint8_t target[WendaroTargetSize];
  if (macText.isEmpty()) {
    // All 0xFF addresses every camera. A MAC text that stops parsing part way leaves its remaining
    // bytes zero.
    std::fill(std::begin(target), std::end(target), 0xFF);
  } else {
    std::fill(std::begin(target), std::end(target), 0);
    HexTextToBytes(macText, target, true);
  }
  return QByteArray(reinterpret_cast<const char*>(target), WendaroTargetSize);
}

std::vector<QByteArray> SplitIntoDatagrams(const QByteArray& bytes, const QByteArray& target) {
  const auto total = std::uint32_t(bytes.size());
  // The count rounds up. An empty byte array yields no datagram, though MessageBytes always yields
  // at least the header.
  const std::uint32_t count = (total + WendaroMaxPiece - 1) / WendaroMaxPiece;
  std::vector<QByteArray> datagrams;
  qsizetype sent = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const qsizetype piece = std::min<qsizetype>(bytes.size() - sent, WendaroMaxPiece);
    QByteArray d;
    d.reserve(WendaroPacketHeaderSize + piece);
    WriteWendaroWord(d, count);
    WriteWendaroWord(d, i);
    // The piece size includes the packet header, which is what Feed checks on the receiving side.
    WriteWendaroWord(d, std::uint32_t(WendaroPacketHeaderSize + piece));
    WriteWendaroWord(d, total);
    d.append(8, '\0');
    d.append(target);
    d.append(bytes.constData() + sent, piece);
    sent += piece;
    datagrams.push_back(d);
  }
  return datagrams;
}

bool DatagramFrom(quint32 fromAddress, const unsigned char* datagram, qsizetype received, quint32 cameraAddress,
                  const QByteArray& cameraTarget) {
  // The target fills the last bytes of the packet header.
  constexpr int TargetAt = WendaroPacketHeaderSize - WendaroTargetSize;
  return fromAddress == cameraAddress && received >= WendaroPacketHeaderSize &&
         cameraTarget.size() == WendaroTargetSize &&
         std::memcmp(datagram + TargetAt, cameraTarget.constData(), WendaroTargetSize) == 0;
}

std::vector<QByteArray> BuildDatagrams(const TWendaroMsg& message, const QString& macText) {
  return SplitIntoDatagrams(MessageBytes(message), TargetBytes(macText));
}

std::uint32_t SwapBytes(std::uint32_t word) {
  // Reverses the byte order: 0x11223344 becomes 0x44332211.
  return (word >> 24) | ((word >> 8) & 0xFF00u) | ((word << 8) & 0xFF0000u) | (word << 24);
}

std::uint32_t ReadWendaroWord(const unsigned char* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

void WriteWendaroWord(QByteArray& bytes, std::uint32_t word) {
  // 0x01020304 is appended as 04 03 02 01, the order ReadWendaroWord reads back.
  for (int i = 0; i < 4; ++i) bytes.append(char((word >> (8 * i)) & 0xFF));
}
