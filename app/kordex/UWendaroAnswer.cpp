#include "kordex/UWendaroAnswer.h"

#include "kordex/UWendaroMsg.h"

#include <cstring>

TWendaroAnswerBuffer::TWendaroAnswerBuffer() : FBuffer(Capacity) {}

void TWendaroAnswerBuffer::Restart() {
  FFill = 0;
  FDiscarding = false;
}

TWendaroAnswerBuffer::TFeed TWendaroAnswerBuffer::Feed(const unsigned char* datagram, qsizetype received) {
  if (received < WendaroPacketHeaderSize) return TFeed::Dropped;
  const std::uint64_t count = ReadWendaroWord(datagram);
  const std::uint64_t index = ReadWendaroWord(datagram + 4);
  const std::uint32_t size = ReadWendaroWord(datagram + 8);
  // A size the datagram does not hold would copy bytes that were never received.
  if (size < std::uint32_t(WendaroPacketHeaderSize) || size > std::uint64_t(received)) return TFeed::Dropped;
  const int piece = int(size) - WendaroPacketHeaderSize;
  const bool last = index + 1 == count;
  if (FDiscarding || FFill + qsizetype(piece) > Capacity) {
    FDiscarding = !last;
    FFill = 0;
    return TFeed::Dropped;
  }
  std::memcpy(FBuffer.data() + FFill, datagram + WendaroPacketHeaderSize, std::size_t(piece));
  FFill += piece;
  if (!last) return TFeed::Piece;
  FLength = FFill;
  FFill = 0;
  return TFeed::Complete;
}
