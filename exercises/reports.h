#pragma once
/// The stages that look at the array without changing it. Each takes the array
/// and the count n of elements in use, and reads only elements 0..n - 1:
/// where there is nothing to judge (no element for the extremes, no pair for
/// the order) a report writes nothing.

#include <cstdint>

namespace exercises {

/// One line "элемент массива равен <value>" per element.
void PrintArray(const std::int32_t* elements, std::int32_t count);
/// The sum, wrapping modulo 2^32.
std::int32_t SumOfElements(const std::int32_t* elements, std::int32_t count);
/// The maximum and its 1-based position; ties go to the first occurrence.
void ReportMaximum(const std::int32_t* elements, std::int32_t count);
/// The minimum and its 1-based position; ties go to the first occurrence.
void ReportMinimum(const std::int32_t* elements, std::int32_t count);
/// Strictly ascending, strictly descending, or not ordered.
void ReportOrder(const std::int32_t* elements, std::int32_t count);

}  // namespace exercises
