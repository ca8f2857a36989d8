#pragma once
/// The stages that change the array, each followed by its listing: the
/// ascending sort, the descending sort, and the deletion of the element at a
/// position the user types.

#include <cstdint>

namespace exercises {

void SortAscending(std::int32_t* elements, std::int32_t count);
void SortDescending(std::int32_t* elements, std::int32_t count);

/// Asks for a 1-based position k and moves elements k..count - 1 down by one
/// place; the count drops by one in every case. A position past the count
/// moves nothing; a position below 1 moves what lies inside the array of the
/// range it names (k - 1, in wrapping 32-bit arithmetic, up to count - 2).
void DeleteElement(std::int32_t* elements, std::int32_t& count);

}  // namespace exercises
