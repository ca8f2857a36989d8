#pragma once
/// The filling stage: asks how the elements are to be obtained, then either
/// reads each one after its prompt (choice 1) or generates each one in
/// 0..9999, reseeding from the clock before every draw, and echoes it.

#include <cstdint>

namespace exercises {

void FillArray(std::int32_t* elements, std::int32_t count);

}  // namespace exercises
