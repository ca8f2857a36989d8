#pragma once
/// The sort beneath the two sorting stages: elements 0..count - 1 into
/// ascending order, in place, writing nothing. Integers that compare equal
/// are indistinguishable, so any correct sort leaves what an exchange sort
/// would.

#include <cstdint>

namespace exercises {

void SortIntegers(std::int32_t* elements, std::int32_t count);

}  // namespace exercises
