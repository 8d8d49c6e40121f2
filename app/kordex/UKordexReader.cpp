/*
 * Each read checks FLeft before it moves, so a short read returns false and leaves the cursor
 * unchanged. Skip is a Take into a reader that is then thrown away.
 */
#include "kordex/UKordexReader.h"

#include "kordex/UWendaroMsg.h"

bool TKordexReader::Word(std::uint32_t& word) {
  if (FLeft < 4) return false;
  word = ReadWendaroWord(FAt);
  FAt += 4;
  FLeft -= 4;
  return true;
}

bool TKordexReader::Take(std::size_t size, TKordexReader& part) {
  if (size > FLeft) return false;
  part = TKordexReader(FAt, size);
  FAt += size;
  FLeft -= size;
  return true;
}

bool TKordexReader::Skip(std::size_t size) {
  TKordexReader skipped(nullptr, 0);
  return Take(size, skipped);
}
