#include "kordex/UWendaroAnswer.h"

#include "kordex/UWendaroMsg.h"

#include <algorithm>

TWendaroAnswerBuffer::TWendaroAnswerBuffer() : FBuffer(Capacity) {}

void TWendaroAnswerBuffer::Restart() {
  FPartials.clear();
  FPartialBytes = 0;
}

void TWendaroAnswerBuffer::Forget(std::map<quint64, TPartial>::iterator it) {
  FPartialBytes -= qsizetype(it->second.Bytes.size());
  FPartials.erase(it);
}

TWendaroAnswerBuffer::TFeed TWendaroAnswerBuffer::Feed(quint64 sender, const unsigned char* datagram,
                                                       qsizetype received) {
  if (received < WendaroPacketHeaderSize) return TFeed::Dropped;
  const std::uint64_t count = ReadWendaroWord(datagram);
  const std::uint64_t index = ReadWendaroWord(datagram + 4);
  const std::uint32_t size = ReadWendaroWord(datagram + 8);
  // A size the datagram does not hold would copy bytes that were never received.
  if (size < std::uint32_t(WendaroPacketHeaderSize) || size > std::uint64_t(received)) return TFeed::Dropped;
  const unsigned char* piece = datagram + WendaroPacketHeaderSize;
  const qsizetype pieceSize = qsizetype(size) - WendaroPacketHeaderSize;
  const bool last = index + 1 == count;

  const auto it = FPartials.try_emplace(sender).first;
  TPartial& partial = it->second;
  if (partial.Discarding || FPartialBytes + pieceSize > Capacity) {
    FPartialBytes -= qsizetype(partial.Bytes.size());
    partial.Bytes = {};
    partial.Discarding = true;
    if (last) FPartials.erase(it);
    return TFeed::Dropped;
  }
  if (!last) {
    partial.Bytes.insert(partial.Bytes.end(), piece, piece + pieceSize);
    FPartialBytes += pieceSize;
    return TFeed::Piece;
  }
  // Within Capacity: the partial and this piece are part of FPartialBytes + pieceSize.
  std::copy(partial.Bytes.begin(), partial.Bytes.end(), FBuffer.begin());
  std::copy(piece, piece + pieceSize, FBuffer.begin() + qsizetype(partial.Bytes.size()));
  FLength = int(partial.Bytes.size()) + int(pieceSize);
  Forget(it);
  return TFeed::Complete;
}
