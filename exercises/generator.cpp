/*
 * Keeps one seed between calls, so a draw depends on the last reseeding.
 */
#include "exercises/generator.h"

namespace exercises {
namespace {

constexpr std::uint32_t kMultiplier = 0x08088405;  // 134775813
std::uint32_t seed;

}  // namespace

void Reseed(std::uint32_t value) noexcept { seed = value; }

std::uint32_t Draw(std::uint32_t bound) noexcept {
  seed = seed * kMultiplier + 1;
  // Seed 1 steps to 134775814; with bound 10000 this yields 313.
  return static_cast<std::uint32_t>(
      (static_cast<std::uint64_t>(seed) * bound) >> 32);
}

}  // namespace exercises
