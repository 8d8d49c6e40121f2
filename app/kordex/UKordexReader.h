// A cursor over the bytes of a KORDEX answer: every read checks that its bytes are there and
// answers false at the end instead, leaving the cursor where it was. The decoders read
// through it only, so that no offset is ever worked out by hand.
#pragma once

#include <cstddef>
#include <cstdint>

class TKordexReader final {
 public:
  TKordexReader(const unsigned char* bytes, std::size_t size) : FAt(bytes), FLeft(bytes != nullptr ? size : 0) {}

  // The next little-endian 32-bit word.
  bool Word(std::uint32_t& word);
  // The next size bytes as a reader of their own, this one moving past them.
  bool Take(std::size_t size, TKordexReader& part);
  bool Skip(std::size_t size);

  const unsigned char* Here() const { return FAt; }
  std::size_t Left() const { return FLeft; }

 private:
  const unsigned char* FAt;
  std::size_t FLeft;
};
