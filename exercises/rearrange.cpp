#include "exercises/rearrange.h"

#include <algorithm>
#include <cstring>

#include "console/messages.h"
#include "console/operations.h"
#include "exercises/reports.h"

namespace exercises {
namespace {

constexpr std::size_t kDigitValues = 256;
constexpr std::ptrdiff_t kSmallRange = 64;  // below this, a comparison sort
constexpr std::uint32_t kSignBit = 0x80000000;

// The byte at `shift` of the value's unsigned rank (the sign bit flipped, so
// that unsigned order is signed order).
unsigned DigitAt(std::int32_t value, int shift) noexcept {
  return ((static_cast<std::uint32_t>(value) ^ kSignBit) >> shift) & 0xFFu;
}

// In-place most-significant-digit radix sort, a byte at a time: each pass
// counts the digits, swaps every element straight into its digit's bucket,
// then sorts the buckets by the next byte. No second copy of the array.
void SortFromDigit(std::int32_t* first, std::int32_t* last, int shift) {
  if (last - first < kSmallRange) {
    std::sort(first, last);
    return;
  }
  std::size_t counts[kDigitValues] = {};
  for (const std::int32_t* at = first; at != last; ++at) {
    ++counts[DigitAt(*at, shift)];
  }
  // All alike in this byte (small values share their high bytes): nothing
  // to move, on to the next byte.
  if (counts[DigitAt(*first, shift)] == static_cast<std::size_t>(last - first)) {
    if (shift > 0) SortFromDigit(first, last, shift - 8);
    return;
  }
  std::int32_t* heads[kDigitValues];
  std::int32_t* ends[kDigitValues];
  std::int32_t* next = first;
  for (std::size_t digit = 0; digit < kDigitValues; ++digit) {
    heads[digit] = next;
    next += counts[digit];
    ends[digit] = next;
  }
  for (std::size_t digit = 0; digit < kDigitValues; ++digit) {
    while (heads[digit] != ends[digit]) {
      std::int32_t value = *heads[digit];
      for (unsigned home = DigitAt(value, shift); home != digit;
           home = DigitAt(value, shift)) {
        std::swap(value, *heads[home]++);
      }
      *heads[digit]++ = value;
    }
  }
  if (shift == 0) return;
  std::int32_t* bucket = first;
  for (std::size_t digit = 0; digit < kDigitValues; ++digit) {
    SortFromDigit(bucket, ends[digit], shift - 8);
    bucket = ends[digit];
  }
}

}  // namespace

void SortIntegers(std::int32_t* elements, std::int32_t count) {
  SortFromDigit(elements, elements + count, 24);
}

// Integers that compare equal are indistinguishable, so any correct sort
// lists exactly what an exchange sort would.
void SortAscending(std::int32_t* elements, std::int32_t count) {
  SortIntegers(elements, count);
  PrintArray(elements, count);
}

void SortDescending(std::int32_t* elements, std::int32_t count) {
  // The run hands over the ascending result, which needs only reversing.
  if (!std::is_sorted(elements, elements + count)) {
    SortIntegers(elements, count);
  }
  std::reverse(elements, elements + count);
  PrintArray(elements, count);
}

void DeleteElement(std::int32_t* elements, std::int32_t& count) {
  console::WriteCaption(console::ToConsoleText(console::kDeletionPrompt));
  const std::int32_t position = console::ReadInteger();

  const auto first = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(position) - 1u);
  const std::int32_t from = std::max(first, std::int32_t{0});
  if (from < count - 1) {
    std::memmove(elements + from, elements + from + 1,
                 static_cast<std::size_t>(count - 1 - from) *
                     sizeof *elements);
  }
  count = count - 1;
  PrintArray(elements, count);
}

}  // namespace exercises
