// KORDEX messages and datagrams as bytes: building a request, cutting it into datagrams and
// the small conversions the transport needs. No sockets here, so every layout is testable.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

inline constexpr std::uint32_t CMD_DISCOVER = 4096;
inline constexpr std::uint32_t CMD_REBOOT = 4098;
inline constexpr std::uint32_t CMD_READ_FILE = 4100;
inline constexpr std::uint32_t CMD_WRITE_FILE = 4120;

inline constexpr int WendaroMsgHeaderSize = 24;    // six header words
inline constexpr int WendaroPacketHeaderSize = 32;  // datagram header
inline constexpr int WendaroMaxPacketSize = 1472;
inline constexpr int WendaroMaxPiece = WendaroMaxPacketSize - WendaroPacketHeaderSize;  // 1440
inline constexpr int WendaroTargetSize = 8;

// A request or answer: the six header words and the payload words.
struct TWendaroMsg final {
  std::uint32_t HeaderSize = WendaroMsgHeaderSize;
  std::uint32_t Command = 0;
  std::uint32_t Reserved = 0xFFFFFFFFu;
  std::uint32_t Param = 0;
  std::uint32_t ErrorCode = 0;
  std::uint32_t PayloadSize = 0;  // always 4 * Payload.size()
  std::vector<std::uint32_t> Payload;
};

void InitMessage(TWendaroMsg& message, std::uint32_t command, std::uint32_t param);
void AddMessageWord(TWendaroMsg& message, std::uint32_t word);
// The text's bytes, then one to four zero bytes so that it fills whole words.
void AddMessageString(TWendaroMsg& message, const QByteArray& text);

// The message as sent: header words then payload words, little-endian.
QByteArray MessageBytes(const TWendaroMsg& message);

// Reads hexadecimal pairs, each followed by one separator, into destination; with reverse the
// bytes are stored from position length/3 downwards. Stops at the first non-hexadecimal pair
// and never writes past the 8 destination bytes.
void HexTextToBytes(const QString& text, std::uint8_t (&destination)[WendaroTargetSize], bool reverse);

// The eight target bytes of a datagram header: all 0xFF for an empty MAC text (every camera),
// else the MAC least significant byte first, then zero bytes.
QByteArray TargetBytes(const QString& macText);

// The datagrams that carry the message bytes to the target bytes, each at most 1472 bytes.
std::vector<QByteArray> SplitIntoDatagrams(const QByteArray& message, const QByteArray& target);
// The datagrams that carry the message to the target, each at most 1472 bytes.
std::vector<QByteArray> BuildDatagrams(const TWendaroMsg& message, const QString& macText);

// Whether a datagram received from the IPv4 address fromAddress is the addressed camera's: it
// comes from the camera's address and its header names the camera's target bytes.
bool DatagramFrom(quint32 fromAddress, const unsigned char* datagram, qsizetype received, quint32 cameraAddress,
                  const QByteArray& cameraTarget);

std::uint32_t SwapBytes(std::uint32_t word);

// Little-endian 32-bit word at p (the caller has checked that four bytes are there).
std::uint32_t ReadWendaroWord(const unsigned char* p);
void WriteWendaroWord(QByteArray& bytes, std::uint32_t word);
