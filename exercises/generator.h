#pragma once
/// The pseudo-random generator: a 32-bit linear congruential sequence whose
/// one seed is replaced by every reseeding.

#include <cstdint>

namespace exercises {

void Reseed(std::uint32_t seed) noexcept;

/// Advances the seed (seed * 134775813 + 1, modulo 2^32) and returns the high
/// 32 bits of seed * bound: a value in 0..bound - 1.
std::uint32_t Draw(std::uint32_t bound) noexcept;

}  // namespace exercises
