#include "kordex/UWendaroAnswer.h"

#include "kordex/UKordexReader.h"
#include "kordex/UWendaroMsg.h"

#include <algorithm>

namespace {

// Unfinished answers are weighed per address: a sender that changes its port stays one holder.
quint64 AddressOf(quint64 sender) { return sender >> 16; }

}  // namespace

TWendaroAnswerBuffer::TWendaroAnswerBuffer() : FBuffer(Capacity) {}

void TWendaroAnswerBuffer::Restart() {
  FPartials.clear();
  FPartialBytes = 0;
}

void TWendaroAnswerBuffer::Forget(std::map<quint64, TPartial>::iterator it) {
  FPartialBytes -= qsizetype(it->second.Bytes.size());
  FPartials.erase(it);
}

bool TWendaroAnswerBuffer::MakeRoom(quint64 sender, qsizetype pieceSize) {
  while (FPartialBytes + pieceSize > Capacity) {
    std::map<quint64, qsizetype> held;
    for (const auto& [from, partial] : FPartials) held[AddressOf(from)] += qsizetype(partial.Bytes.size());
    // The newcomer's piece counts to its own holding: a sender never pushes out a smaller one.
    held[AddressOf(sender)] += pieceSize;
    const auto most = std::max_element(held.begin(), held.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    if (most->first == AddressOf(sender)) return false;
    for (auto it = FPartials.begin(); it != FPartials.end();) {
      const auto next = std::next(it);
      if (AddressOf(it->first) == most->first) Forget(it);
      it = next;
    }
  }
  return true;
}

TWendaroAnswerBuffer::TFeed TWendaroAnswerBuffer::Feed(quint64 sender, const unsigned char* datagram,
                                                       qsizetype received) {
  TKordexReader reader(datagram, received > 0 ? std::size_t(received) : 0);
  TKordexReader header(nullptr, 0);
  if (!reader.Take(WendaroPacketHeaderSize, header)) return TFeed::Dropped;
  std::uint32_t count = 0, index = 0, size = 0, messageSize = 0;
  header.Word(count);
  header.Word(index);
  header.Word(size);
  header.Word(messageSize);
  // A size the datagram does not hold would copy bytes that were never received.
  TKordexReader pieceBytes(nullptr, 0);
  if (size < std::uint32_t(WendaroPacketHeaderSize) || !reader.Take(size - WendaroPacketHeaderSize, pieceBytes))
    return TFeed::Dropped;
  const unsigned char* piece = pieceBytes.Here();
  const qsizetype pieceSize = qsizetype(pieceBytes.Left());

  auto it = FPartials.find(sender);
  const bool inOrder = it != FPartials.end() && index == it->second.Pieces && count == it->second.Count &&
                       messageSize == it->second.MessageSize;
  if (!inOrder) {
    // A lost, repeated or reordered piece, or one of another message: what the sender had
    // delivered of this answer can no longer be trusted to be the answer.
    if (it != FPartials.end()) Forget(it);
    if (index != 0 || count == 0 || messageSize > std::uint32_t(Capacity)) return TFeed::Dropped;
    it = FPartials.emplace(sender, TPartial{count, messageSize, {}, 0}).first;
  }
  TPartial& partial = it->second;
  const bool last = index + 1 == count;
  const qsizetype total = qsizetype(partial.Bytes.size()) + pieceSize;
  // The announced size is the answer's length: more is a forgery, less on the last piece a gap.
  if (total > qsizetype(messageSize) || (last && total != qsizetype(messageSize))) {
    Forget(it);
    return TFeed::Dropped;
  }
  if (!last) {
    if (!MakeRoom(sender, pieceSize)) {
      Forget(FPartials.find(sender));
      return TFeed::Dropped;
    }
    // MakeRoom never forgets the sender's own answer, so the reference still holds.
    partial.Bytes.insert(partial.Bytes.end(), piece, piece + pieceSize);
    FPartialBytes += pieceSize;
    ++partial.Pieces;
    return TFeed::Piece;
  }
  // total == messageSize <= Capacity.
  std::copy(partial.Bytes.begin(), partial.Bytes.end(), FBuffer.begin());
  std::copy(piece, piece + pieceSize, FBuffer.begin() + qsizetype(partial.Bytes.size()));
  FLength = int(total);
  FSender = sender;
  Forget(it);
  return TFeed::Complete;
}
