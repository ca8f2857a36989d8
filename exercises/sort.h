#pragma once
/// The sort beneath the two sorting stages: elements 0..count - 1 into
/// ascending order, in place, writing nothing. Integers that compare equal
/// are indistinguishable, so any correct sort leaves what an exchange sort
/// would.

#include <cstdint>

namespace exercises {

void SortIntegers(std::int32_t* elements, std::int32_t count);

/// The count of each value 0..kTallyBound - 1 of an array of them, taken as they were made, and
/// the array. Every sort takes it away; one of that array and count, unchanged since, uses it.
inline constexpr std::uint32_t kTallyBound = 10000;
struct Tally {
  const std::int32_t* elements;
  std::int32_t count;
  std::uint32_t counts[kTallyBound];
};
extern Tally tally;

}  // namespace exercises
