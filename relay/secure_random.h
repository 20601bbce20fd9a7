#pragma once
// Random bytes for room codes. The relay's comes from the kernel's cryptographic
// source (getrandom); tests hand in their own.
#include <cstdint>
#include <span>

namespace relay {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual void Fill(std::span<uint8_t> out) = 0;
};

class SecureRandom final : public RandomSource {
 public:
  // Aborts the program if the kernel gives no random bytes: a room code from
  // anything weaker would let strangers into rooms.
  void Fill(std::span<uint8_t> out) override;
};

}  // namespace relay
