#pragma once
/// The pseudo-random generator: a 32-bit linear congruential sequence whose
/// one seed is replaced by every reseeding.

#include <cstdint>

namespace exercises {

namespace detail {
inline constexpr std::uint32_t kMultiplier = 0x08088405;  // 134775813
inline std::uint32_t seed;
}  // namespace detail

inline void Reseed(std::uint32_t seed) noexcept { detail::seed = seed; }

/// Advances the seed (seed * 134775813 + 1, modulo 2^32) and returns the high
/// 32 bits of seed * bound: a value in 0..bound - 1.
inline std::uint32_t Draw(std::uint32_t bound) noexcept {
  detail::seed = detail::seed * detail::kMultiplier + 1;
  return static_cast<std::uint32_t>((std::uint64_t{detail::seed} * bound) >> 32);
}

}  // namespace exercises
