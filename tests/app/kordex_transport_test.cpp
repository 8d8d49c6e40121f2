// The KORDEX message and datagram layouts and the answer assembly, from fixed byte vectors.
#include "kordex/UWendaroAnswer.h"
#include "kordex/UWendaroMsg.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <vector>

namespace {

// Each value is cut to one char, so values above 127 keep only their low eight bits.
QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray b;
  for (int v : values) b.append(char(v));
  return b;
}

// Little-endian words for the datagrams fed to the assembly; the expected layouts below are
// literal bytes, so that a fault in the program's own word writer cannot hide there.
QByteArray Le32(std::initializer_list<std::uint32_t> words) {
  QByteArray b;
  for (std::uint32_t w : words)
    for (int shift = 0; shift < 32; shift += 8) b.append(char((w >> shift) & 0xFF));
  return b;
}

QByteArray Hex(const char* text) { return QByteArray::fromHex(text); }

// Discovery carries no payload, so the one datagram is its 32-byte datagram header followed by the
// 24-byte message header.
TEST(WendaroMessage, DiscoveryRequestIsOneDatagramOf56Bytes) {
  TWendaroMsg message;
  InitMessage(message, CMD_DISCOVER, 0);
  const auto datagrams = BuildDatagrams(message, QString());
  ASSERT_EQ(datagrams.size(), 1u);
  const QByteArray expected = Hex(
      "01000000 00000000 38000000 18000000 00000000 00000000 ffffffff ffffffff"
      "18000000 00100000 ffffffff 00000000 00000000 00000000");
  // Comparing hex texts with spaces shows which bytes differ when the layout breaks.
  EXPECT_EQ(datagrams[0].toHex(' '), expected.toHex(' '));
}

// Dashes and colons both separate the pairs; the six MAC bytes go last to first, followed by two
// zero bytes, and BuildDatagrams puts them at offset 24 of the datagram.
TEST(WendaroMessage, TargetBytesAreTheMacLeastSignificantByteFirst) {
  const QByteArray expected = Bytes({0x55, 0x44, 0x33, 0x22, 0x11, 0x00, 0x00, 0x00});
  EXPECT_EQ(TargetBytes(QStringLiteral("00-11-22-33-44-55")).toHex(), expected.toHex());
  EXPECT_EQ(TargetBytes(QStringLiteral("00:11:22:33:44:55")).toHex(), expected.toHex());

  TWendaroMsg message;
  InitMessage(message, CMD_REBOOT, 0);
  const auto datagrams = BuildDatagrams(message, QStringLiteral("00:11:22:33:44:55"));
  ASSERT_EQ(datagrams.size(), 1u);
  EXPECT_EQ(datagrams[0].mid(24, 8).toHex(), expected.toHex());
}

TEST(WendaroMessage, HexTextToBytesStopsAtABadPairAndStaysInsideItsEightBytes) {
  struct {
    const char* text;
    bool reverse;
    std::vector<int> expected;
  } cases[] = {
      {"00:11:22:33:44:55", true, {0x55, 0x44, 0x33, 0x22, 0x11, 0x00, 0, 0}},
      {"00:11:22:33:44:55", false, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0, 0}},
      // a non-hexadecimal pair stops the conversion; the bytes before it stay
      {"0A:1B:zz:33:44:55", false, {0x0A, 0x1B, 0, 0, 0, 0, 0, 0}},
      {"0A:1B:2C:3D:4E:5G", true, {0, 0x4E, 0x3D, 0x2C, 0x1B, 0x0A, 0, 0}},
      // more than six pairs: at most the eight target bytes are written
      {"01:02:03:04:05:06:07:08:09:0A", false, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"01:02:03:04:05:06:07:08:09:0A", true, {0x0A, 0x09, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03}},
      {"1", true, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  // With reverse, pair i of n pairs lands at index n-1-i, and indices past the eight target bytes
  // are dropped, so of ten pairs only 0A down to 03 remain. A bad pair stops the conversion and
  // its slot keeps the zero the target was cleared to; a lone digit makes no pair.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::uint8_t target[WendaroTargetSize] = {};
    HexTextToBytes(QString::fromLatin1(c.text), target, c.reverse);
    EXPECT_EQ(std::vector<int>(std::begin(target), std::end(target)), c.expected);
  }
}

TEST(WendaroMessage, TextsFillWholeWordsWithAtLeastOneZeroByte) {
  struct {
    QByteArray text;
    QByteArray payload;
  } cases[] = {
      {"", Bytes({0, 0, 0, 0})},
      {"abc", QByteArray("abc") + Bytes({0})},
      {"abcd", QByteArray("abcd") + Bytes({0, 0, 0, 0})},
      {"device.ini", QByteArray("device.ini") + Bytes({0, 0})},
  };
  // The text plus at least one zero byte is rounded up to whole words: "abcd" takes 8 bytes and
  // "device.ini" 12, and PayloadSize counts the padding.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.constData());
    TWendaroMsg message;
    InitMessage(message, CMD_READ_FILE, 0);
    AddMessageString(message, c.text);
    EXPECT_EQ(message.PayloadSize, std::uint32_t(c.payload.size()));
    // The first 24 bytes are the message header, so mid(24) leaves the payload alone.
    EXPECT_EQ(MessageBytes(message).mid(24).toHex(' '), c.payload.toHex(' '));
  }
  TWendaroMsg message;
  InitMessage(message, CMD_WRITE_FILE, 0);
  // The word is appended after the 24-byte header, lowest byte first.
  AddMessageWord(message, 0x01020304);
  EXPECT_EQ(MessageBytes(message).toHex(' '),
            Hex("18000000 18100000 ffffffff 00000000 00000000 04000000 04030201").toHex(' '));
}

TEST(WendaroMessage, MessagesAreCutIntoPiecesOf1440Bytes) {
  const QByteArray target(8, char(0xFF));
  QByteArray message;
  // The i*7 pattern, cut to bytes, makes a shifted or reordered piece show up in the final
  // comparison.
  for (int i = 0; i < 1441; ++i) message.append(char(i * 7));

  // 1440 message bytes fill exactly one 1472-byte datagram; one byte more needs a second datagram
  // of 33 bytes, its 32-byte header and the last byte.
  const auto one = SplitIntoDatagrams(message.left(1440), target);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].size(), 1472);
  // The first 16 bytes are count, index, PacketSize and announced message size.
  EXPECT_EQ(one[0].left(16).toHex(' '), Hex("01000000 00000000 c0050000 a0050000").toHex(' '));

  const auto two = SplitIntoDatagrams(message, target);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].size(), 1472);
  EXPECT_EQ(two[0].left(16).toHex(' '), Hex("02000000 00000000 c0050000 a1050000").toHex(' '));
  EXPECT_EQ(two[1].size(), 33);
  EXPECT_EQ(two[1].left(16).toHex(' '), Hex("02000000 01000000 21000000 a1050000").toHex(' '));
  // Stripping every 32-byte header and joining the pieces must give back the message exactly.
  EXPECT_EQ(two[0].mid(32) + two[1].mid(32), message);
}

TEST(WendaroMessage, SwapBytesReversesTheFourBytes) {
  EXPECT_EQ(SwapBytes(0x0A01A8C0u), 0xC0A8010Au);
  EXPECT_EQ(SwapBytes(0x11223344u), 0x44332211u);
}

// ------------------------------------------------------------ answer assembly

// One datagram: count, index, PacketSize (by default the bytes given), the announced message
// size, eight reserved bytes, the target, the piece.
QByteArray Datagram(std::uint32_t count, std::uint32_t index, const QByteArray& piece, std::uint32_t messageSize,
                    std::uint32_t packetSize = 0) {
  // PacketSize 0 means "the real size", so a case that needs a zero on the wire must overwrite
  // bytes 8 to 11 afterwards.
  const std::uint32_t size = packetSize != 0 ? packetSize : std::uint32_t(32 + piece.size());
  return Le32({count, index, size, messageSize}) + QByteArray(8, '\0') + QByteArray(8, char(0xFF)) + piece;
}

// The default sender is address 1 with port 0 in the layout From uses.
TWendaroAnswerBuffer::TFeed Feed(TWendaroAnswerBuffer& buffer, const QByteArray& datagram, quint64 sender = 1 << 16) {
  // An exact-size copy: a read past the datagram fails the sanitizer builds.
  std::vector<unsigned char> bytes(datagram.begin(), datagram.end());
  return buffer.Feed(sender, bytes.data(), qsizetype(bytes.size()));
}

// Copies the last completed answer out of the buffer through Data() and Length().
QByteArray Answer(const TWendaroAnswerBuffer& buffer) {
  return QByteArray(reinterpret_cast<const char*>(buffer.Data()), buffer.Length());
}

using Fed = TWendaroAnswerBuffer::TFeed;

// Senders as the transport numbers them: the IPv4 address above the port.
constexpr quint64 From(quint32 address, quint16 port = 1003) { return quint64(address) << 16 | port; }

// An answer completes only when index 0 comes first and each next index follows once, all pieces
// carry the same count and message size, the bytes add up to exactly the announced size, and that
// size fits the buffer's Capacity.
TEST(WendaroAnswer, OnlyPiecesInOrderOfOneCountAndSizeMakeAnAnswer) {
  struct TPiece {
    std::uint32_t count, index;
    const char* bytes;
    std::uint32_t messageSize;
  };
  const struct {
    const char* name;
    std::vector<TPiece> pieces;
    const char* answer;  // nullptr: nothing completes
  } cases[] = {
      {"in order", {{4, 0, "AAAA", 14}, {4, 1, "BBBB", 14}, {4, 2, "CCCC", 14}, {4, 3, "DD", 14}}, "AAAABBBBCCCCDD"},
      {"a middle piece twice",
       {{4, 0, "AAAA", 14}, {4, 1, "BBBB", 14}, {4, 1, "BBBB", 14}, {4, 2, "CCCC", 14}, {4, 3, "DD", 14}},
       nullptr},
      {"two pieces swapped", {{4, 0, "AAAA", 14}, {4, 2, "CCCC", 14}, {4, 1, "BBBB", 14}, {4, 3, "DD", 14}}, nullptr},
      {"a piece lost", {{4, 0, "AAAA", 14}, {4, 1, "BBBB", 14}, {4, 3, "DD", 14}}, nullptr},
      {"the count changes", {{3, 0, "AAAA", 10}, {4, 1, "BBBB", 10}, {3, 2, "CC", 10}}, nullptr},
      {"the message size changes", {{2, 0, "AAAA", 6}, {2, 1, "DD", 8}}, nullptr},
      {"short of the announced size", {{4, 0, "AAAA", 20}, {4, 1, "BBBB", 20}, {4, 2, "CCCC", 20}, {4, 3, "DD", 20}},
       nullptr},
      {"past the announced size", {{2, 0, "AAAA", 6}, {2, 1, "DDDD", 6}}, nullptr},
      {"no first piece", {{2, 1, "DD", 6}}, nullptr},
      {"an answer larger than the buffer",
       {{2, 0, "AAAA", TWendaroAnswerBuffer::Capacity + 1}, {2, 1, "DD", TWendaroAnswerBuffer::Capacity + 1}},
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TWendaroAnswerBuffer buffer;
    int completed = 0;
    for (const TPiece& p : c.pieces)
      if (Feed(buffer, Datagram(p.count, p.index, p.bytes, p.messageSize)) == Fed::Complete) ++completed;
    EXPECT_EQ(completed, c.answer != nullptr ? 1 : 0);
    if (c.answer != nullptr) {
      EXPECT_EQ(Answer(buffer), QByteArray(c.answer));
    }
    // Whatever went before, the sender's next answer starts afresh.
    EXPECT_EQ(Feed(buffer, Datagram(1, 0, "next", 4)), Fed::Complete);
    EXPECT_EQ(Answer(buffer), QByteArray("next"));
  }
}

// The buffer keeps one unfinished answer per sender, so interleaved pieces from three cameras each
// complete, and Sender() names the sender of the answer just finished.
TEST(WendaroAnswer, AnswersOfCamerasAnsweringAtOnceStayApart) {
  TWendaroAnswerBuffer buffer;
  EXPECT_EQ(Feed(buffer, Datagram(2, 0, "A1-", 5), From(10)), Fed::Piece);
  EXPECT_EQ(Feed(buffer, Datagram(3, 0, "B1-", 8), From(20)), Fed::Piece);
  EXPECT_EQ(Feed(buffer, Datagram(1, 0, "C", 1), From(30)), Fed::Complete);
  EXPECT_EQ(Answer(buffer), QByteArray("C"));
  EXPECT_EQ(buffer.Sender(), From(30));
  EXPECT_EQ(Feed(buffer, Datagram(3, 1, "B2-", 8), From(20)), Fed::Piece);
  EXPECT_EQ(Feed(buffer, Datagram(2, 1, "A2", 5), From(10)), Fed::Complete);
  EXPECT_EQ(Answer(buffer), QByteArray("A1-A2"));
  EXPECT_EQ(buffer.Sender(), From(10));
  EXPECT_EQ(Feed(buffer, Datagram(3, 2, "B3", 8), From(20)), Fed::Complete);
  EXPECT_EQ(Answer(buffer), QByteArray("B1-B2-B3"));
}

// Each bad datagram comes from another sender; dropping it leaves the first sender's unfinished
// answer intact, so its second piece still completes "kept-whole".
TEST(WendaroAnswer, DatagramsWhosePacketSizeDoesNotFitAreDropped) {
  struct {
    const char* name;
    QByteArray datagram;
  } cases[] = {
      {"shorter than the datagram header", Le32({1, 0, 31, 0}).left(31)},
      {"PacketSize 0", Datagram(1, 0, "abcd", 4, 0xFFFFFFFF).replace(8, 4, Le32({0}))},
      {"PacketSize below 32", Datagram(1, 0, "abcd", 4, 20)},
      {"PacketSize above the received size", Datagram(1, 0, "abcd", 4, 37)},
      {"PacketSize far above", Datagram(1, 0, "abcd", 4, 0xFFFFFFFF)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TWendaroAnswerBuffer buffer;
    EXPECT_EQ(Feed(buffer, Datagram(2, 0, "kept-", 10)), Fed::Piece);
    EXPECT_EQ(Feed(buffer, c.datagram, From(2)), Fed::Dropped);
    EXPECT_EQ(Feed(buffer, Datagram(2, 1, "whole", 10)), Fed::Complete);
    EXPECT_EQ(Answer(buffer), QByteArray("kept-whole"));
  }
}

TEST(WendaroAnswer, OneSenderCannotCrowdOutAnother) {
  const int most = TWendaroAnswerBuffer::Capacity;
  // An unfinished answer of just under the buffer's size, then a good camera's answer.
  TWendaroAnswerBuffer buffer;
  EXPECT_EQ(Feed(buffer, Datagram(2, 0, QByteArray(most - 16, 'x'), most), From(1)), Fed::Piece);
  EXPECT_EQ(Feed(buffer, Datagram(3, 0, "good-", 14), From(2)), Fed::Piece);
  // The second piece announces a different message size from its first, so it is dropped.
  EXPECT_EQ(Feed(buffer, Datagram(3, 1, QByteArray(40, 'g'), 14 + 36), From(2)), Fed::Dropped);  // size changed
  // Sender 2's fresh 60-byte answer cannot fit beside sender 1's nearly full one.
  EXPECT_EQ(Feed(buffer, Datagram(3, 0, QByteArray(20, 'a'), 60), From(2)), Fed::Piece);
  EXPECT_EQ(Feed(buffer, Datagram(3, 1, QByteArray(20, 'b'), 60), From(2)), Fed::Piece);
  EXPECT_EQ(Feed(buffer, Datagram(3, 2, QByteArray(20, 'c'), 60), From(2)), Fed::Complete);
  EXPECT_EQ(Answer(buffer), QByteArray(20, 'a') + QByteArray(20, 'b') + QByteArray(20, 'c'));
  // The sender that held the most lost its answer.
  EXPECT_EQ(Feed(buffer, Datagram(2, 1, "end", most), From(1)), Fed::Dropped);

  // A sender that would grow past the others loses its own answer; theirs stay.
  TWendaroAnswerBuffer second;
  // The two senders' first pieces hold most/2 and most/2 - 8 bytes, together just under Capacity.
  EXPECT_EQ(Feed(second, Datagram(2, 0, QByteArray(most / 2, 'a'), most / 2 + 3), From(1)), Fed::Piece);
  EXPECT_EQ(Feed(second, Datagram(3, 0, QByteArray(most / 2 - 8, 'b'), most), From(2, 5000)), Fed::Piece);
  // Another port of the same address counts to the same holder.
  EXPECT_EQ(Feed(second, Datagram(2, 0, QByteArray(16, 'c'), 20), From(2, 5001)), Fed::Dropped);
  // The port 5000 answer's next 16 bytes are refused too, and sender 1's answer stays whole.
  EXPECT_EQ(Feed(second, Datagram(3, 1, QByteArray(16, 'b'), most), From(2, 5000)), Fed::Dropped);
  EXPECT_EQ(Feed(second, Datagram(2, 1, "end", most / 2 + 3), From(1)), Fed::Complete);
  // Sender 1's answer is its most/2 bytes plus the three bytes of "end".
  EXPECT_EQ(second.Length(), most / 2 + 3);
}

// A datagram counts only when it comes from the camera's address and its target field names the
// camera's own MAC; the all-0xFF target naming every camera is refused, as is a datagram too short
// to hold a target.
TEST(WendaroAnswer, OnlyTheAddressedCamerasDatagramsCount) {
  const QByteArray camera = Hex("55 44 33 22 11 00 00 00");
  const QByteArray other = Hex("66 44 33 22 11 00 00 00");
  const quint32 cameraAddress = 0xC6120110;  // 198.18.1.16
  const auto datagram = [](const QByteArray& target) {
    // PacketSize 36 is the 32-byte header and the four-byte piece, which is the whole 4-byte
    // message.
    return Le32({1, 0, 36, 4}) + QByteArray(8, '\0') + target + QByteArray("abcd");
  };
  const struct {
    const char* name;
    quint32 from;
    QByteArray datagram;
    bool taken;
  } cases[] = {
      {"the camera naming its MAC", cameraAddress, datagram(camera), true},
      {"another address naming the camera's MAC", cameraAddress + 1, datagram(camera), false},
      {"the camera's address naming another MAC", cameraAddress, datagram(other), false},
      {"naming every camera", cameraAddress, datagram(QByteArray(8, char(0xFF))), false},
      {"too short for a target", cameraAddress, datagram(camera).left(30), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<unsigned char> bytes(c.datagram.begin(), c.datagram.end());
    EXPECT_EQ(DatagramFrom(c.from, bytes.data(), qsizetype(bytes.size()), cameraAddress,
                           TargetBytes(QStringLiteral("00:11:22:33:44:55"))),
              c.taken);
  }
}

}  // namespace
