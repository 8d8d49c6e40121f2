// The KORDEX message and datagram layouts and the answer assembly, from fixed byte vectors.
#include "kordex/UWendaroAnswer.h"
#include "kordex/UWendaroMsg.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <vector>

namespace {

QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray b;
  for (int v : values) b.append(char(v));
  return b;
}

QByteArray Words(std::initializer_list<std::uint32_t> words) {
  QByteArray b;
  for (std::uint32_t w : words) WriteWendaroWord(b, w);
  return b;
}

TEST(WendaroMessage, DiscoveryRequestIsOneDatagramOf56Bytes) {
  TWendaroMsg message;
  InitMessage(message, CMD_DISCOVER, 0);
  const auto datagrams = BuildDatagrams(message, QString());
  ASSERT_EQ(datagrams.size(), 1u);
  const QByteArray expected = Words({1, 0, 56, 24, 0, 0}) + QByteArray(8, char(0xFF)) +
                              Words({24, 4096, 0xFFFFFFFF, 0, 0, 0});
  EXPECT_EQ(datagrams[0].toHex(' '), expected.toHex(' '));
}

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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.constData());
    TWendaroMsg message;
    InitMessage(message, CMD_READ_FILE, 0);
    AddMessageString(message, c.text);
    EXPECT_EQ(message.PayloadSize, std::uint32_t(c.payload.size()));
    EXPECT_EQ(MessageBytes(message).mid(24).toHex(' '), c.payload.toHex(' '));
  }
  TWendaroMsg message;
  InitMessage(message, CMD_WRITE_FILE, 0);
  AddMessageWord(message, 0x01020304);
  EXPECT_EQ(MessageBytes(message).toHex(' '), Words({24, 4120, 0xFFFFFFFF, 0, 0, 4, 0x01020304}).toHex(' '));
}

TEST(WendaroMessage, MessagesAreCutIntoPiecesOf1440Bytes) {
  const QByteArray target(8, char(0xFF));
  QByteArray message;
  for (int i = 0; i < 1441; ++i) message.append(char(i * 7));

  const auto one = SplitIntoDatagrams(message.left(1440), target);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].size(), 1472);
  EXPECT_EQ(one[0].left(16), Words({1, 0, 1472, 1440}));

  const auto two = SplitIntoDatagrams(message, target);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].size(), 1472);
  EXPECT_EQ(two[0].left(16), Words({2, 0, 1472, 1441}));
  EXPECT_EQ(two[1].size(), 33);
  EXPECT_EQ(two[1].left(16), Words({2, 1, 33, 1441}));
  EXPECT_EQ(two[0].mid(32) + two[1].mid(32), message);
}

TEST(WendaroMessage, SwapBytesReversesTheFourBytes) {
  EXPECT_EQ(SwapBytes(0x0A01A8C0u), 0xC0A8010Au);
  EXPECT_EQ(SwapBytes(0x11223344u), 0x44332211u);
}

// ------------------------------------------------------------ answer assembly

QByteArray Datagram(std::uint32_t count, std::uint32_t index, const QByteArray& piece, std::uint32_t packetSize = 0) {
  const std::uint32_t size = packetSize != 0 ? packetSize : std::uint32_t(32 + piece.size());
  return Words({count, index, size, 0, 0, 0}) + QByteArray(8, '\0') + piece;
}

TWendaroAnswerBuffer::TFeed Feed(TWendaroAnswerBuffer& buffer, const QByteArray& datagram, quint64 sender = 1) {
  // An exact-size copy: a read past the datagram fails the sanitizer builds.
  std::vector<unsigned char> bytes(datagram.begin(), datagram.end());
  return buffer.Feed(sender, bytes.data(), qsizetype(bytes.size()));
}

QByteArray Answer(const TWendaroAnswerBuffer& buffer) {
  return QByteArray(reinterpret_cast<const char*>(buffer.Data()), buffer.Length());
}

using Fed = TWendaroAnswerBuffer::TFeed;

TEST(WendaroAnswer, ThreeDatagramsMakeOneAnswerInArrivalOrder) {
  TWendaroAnswerBuffer buffer;
  EXPECT_EQ(Feed(buffer, Datagram(3, 0, "first-")), Fed::Piece);
  EXPECT_EQ(Feed(buffer, Datagram(3, 1, "second-")), Fed::Piece);
  EXPECT_EQ(Feed(buffer, Datagram(3, 2, "third")), Fed::Complete);
  EXPECT_EQ(Answer(buffer), QByteArray("first-second-third"));
  // The next answer starts at the buffer's start again.
  EXPECT_EQ(Feed(buffer, Datagram(1, 0, "next")), Fed::Complete);
  EXPECT_EQ(Answer(buffer), QByteArray("next"));
}

TEST(WendaroAnswer, AnswersOfCamerasAnsweringAtOnceStayApart) {
  TWendaroAnswerBuffer buffer;
  EXPECT_EQ(Feed(buffer, Datagram(2, 0, "A1-"), 10), Fed::Piece);
  EXPECT_EQ(Feed(buffer, Datagram(3, 0, "B1-"), 20), Fed::Piece);
  EXPECT_EQ(Feed(buffer, Datagram(1, 0, "C"), 30), Fed::Complete);
  EXPECT_EQ(Answer(buffer), QByteArray("C"));
  EXPECT_EQ(Feed(buffer, Datagram(3, 1, "B2-"), 20), Fed::Piece);
  EXPECT_EQ(Feed(buffer, Datagram(2, 1, "A2"), 10), Fed::Complete);
  EXPECT_EQ(Answer(buffer), QByteArray("A1-A2"));
  EXPECT_EQ(Feed(buffer, Datagram(3, 2, "B3"), 20), Fed::Complete);
  EXPECT_EQ(Answer(buffer), QByteArray("B1-B2-B3"));
}

TEST(WendaroAnswer, DatagramsWhosePacketSizeDoesNotFitAreDropped) {
  struct {
    const char* name;
    QByteArray datagram;
  } cases[] = {
      {"shorter than the datagram header", Words({1, 0, 31, 0}).left(31)},
      {"PacketSize 0", Datagram(1, 0, "abcd", 0xFFFFFFFF).replace(8, 4, Words({0}))},
      {"PacketSize below 32", Datagram(1, 0, "abcd", 20)},
      {"PacketSize above the received size", Datagram(1, 0, "abcd", 37)},
      {"PacketSize far above", Datagram(1, 0, "abcd", 0xFFFFFFFF)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TWendaroAnswerBuffer buffer;
    EXPECT_EQ(Feed(buffer, Datagram(2, 0, "kept-")), Fed::Piece);
    EXPECT_EQ(Feed(buffer, c.datagram), Fed::Dropped);
    EXPECT_EQ(Feed(buffer, Datagram(2, 1, "whole")), Fed::Complete);
    EXPECT_EQ(Answer(buffer), QByteArray("kept-whole"));
  }
}

TEST(WendaroAnswer, AnAnswerThatOutgrowsTheBufferIsDroppedWholeAndTheNextOneArrives) {
  TWendaroAnswerBuffer buffer;
  const QByteArray piece(60000, 'x');
  const int pieces = TWendaroAnswerBuffer::Capacity / piece.size() + 2;
  Fed last = Fed::Piece;
  for (int i = 0; i < pieces; ++i) last = Feed(buffer, Datagram(std::uint32_t(pieces), std::uint32_t(i), piece));
  EXPECT_EQ(last, Fed::Dropped);
  EXPECT_EQ(buffer.Length(), 0);
  EXPECT_EQ(Feed(buffer, Datagram(1, 0, "small")), Fed::Complete);
  EXPECT_EQ(Answer(buffer), QByteArray("small"));

  // Together, the answers under way never take more than the buffer either.
  EXPECT_EQ(Feed(buffer, Datagram(2, 0, QByteArray(TWendaroAnswerBuffer::Capacity - 10, 'a')), 1), Fed::Piece);
  EXPECT_EQ(Feed(buffer, Datagram(2, 0, QByteArray(20, 'b')), 2), Fed::Dropped);
  EXPECT_EQ(Feed(buffer, Datagram(2, 1, "end"), 1), Fed::Complete);
  EXPECT_EQ(buffer.Length(), TWendaroAnswerBuffer::Capacity - 7);
  EXPECT_EQ(Feed(buffer, Datagram(2, 1, "rest"), 2), Fed::Dropped);
  EXPECT_EQ(Feed(buffer, Datagram(1, 0, "small"), 2), Fed::Complete);
  EXPECT_EQ(Answer(buffer), QByteArray("small"));
}

}  // namespace
