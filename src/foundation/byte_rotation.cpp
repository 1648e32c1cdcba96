/*
 * Scrambles and unscrambles byte strings by rotating each byte by an amount set by its position,
 * with one loop serving both directions.
 */
#include "foundation/byte_rotation.h"

#include <cstdint>

namespace {

uint8_t RotateLeft(uint8_t byte, unsigned count) {
  count &= 7;
  if (count == 0) return byte;
  return static_cast<uint8_t>((byte << count) | (byte >> (8 - count)));
}

std::string Rotate(const std::string& bytes, bool left) {
  std::string out(bytes.size(), '\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Position 0 turns by 1, position 6 by 7 and position 7 by 0, so the pattern repeats every
    // eight bytes.
    unsigned count = static_cast<unsigned>((i + 1) % 8);
    // Turning right by n is turning left by 8 - n.
    unsigned left_count = left ? count : (8 - count) % 8;
    out[i] = static_cast<char>(RotateLeft(static_cast<uint8_t>(bytes[i]), left_count));
  }
  return out;
}

}  // namespace

std::string ScrambleBytes(const std::string& plain) { return Rotate(plain, true); }

std::string UnscrambleBytes(const std::string& stored) { return Rotate(stored, false); }
