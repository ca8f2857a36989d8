#include "exercises/sort.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "exercises/array.h"

namespace exercises {
namespace {

constexpr std::size_t kDigitValues = 256;
constexpr std::ptrdiff_t kSmallRange = 64;  // below this, a comparison sort
constexpr std::uint32_t kSignBit = 0x80000000;

// Working room beside the array, taken from the heap for one sort and given
// back after it: the program starts with none of it, and where it cannot be
// had the sort goes on without it.
template <typename T>
using Room = std::unique_ptr<T[], ReleaseStorage>;

template <typename T>
Room<T> TakeRoom(std::size_t count) noexcept {
  return Room<T>(static_cast<T*>(std::malloc(count * sizeof(T))));
}

// The value's unsigned rank: the sign bit flipped, so that unsigned order is
// signed order.
std::uint32_t Rank(std::int32_t value) noexcept {
  return static_cast<std::uint32_t>(value) ^ kSignBit;
}

// The byte at kShift of the value's rank.
template <int kShift>
unsigned DigitAt(std::int32_t value) noexcept {
  return (Rank(value) >> kShift) & 0xFFu;
}

// ---- Values of a small range: counted ----
//
// Where the values span fewer than kCountedRange, as the generated fill's
// 0..9999 do, each value's count is taken in one pass and the values are
// written out in order in a second.
constexpr std::uint32_t kCountedRange = 1u << 16;

bool SortByCounting(std::int32_t* first, std::int32_t* last) {
  const auto [low, high] = std::minmax_element(first, last);
  const std::uint32_t base = Rank(*low);
  const std::uint32_t range = Rank(*high) - base;
  if (range >= kCountedRange) return false;
  const Room<std::uint32_t> value_counts = TakeRoom<std::uint32_t>(range + 1);
  if (!value_counts) return false;
  std::fill_n(value_counts.get(), range + 1, 0u);
  for (const std::int32_t* at = first; at != last; ++at) {
    ++value_counts[Rank(*at) - base];
  }
  std::int32_t* out = first;
  for (std::uint32_t offset = 0; offset <= range; ++offset) {
    const auto value = static_cast<std::int32_t>((base + offset) ^ kSignBit);
    out = std::fill_n(out, value_counts[offset], value);
  }
  return true;
}

// ---- Buckets that fit aside: least significant digit first ----
//
// A bucket whose elements agree in every bit above the lowest `bits` (8, 16
// or 24), and that fits in the scratch area, is sorted by those bits a byte
// at a time from the lowest, each pass a stable move between the bucket and
// the scratch area, with the counts of every pass taken in one look.
constexpr std::size_t kScratchElements = std::size_t{1} << 18;  // 1 MiB
std::uint32_t low_digit_counts[3][kDigitValues];

// The scratch area of the sort in progress, and how many elements it holds
// (none where it could not be had).
struct Scratch {
  std::int32_t* elements;
  std::size_t size;
};

// One stable move of the `size` elements at `from` to `to`, by the byte at
// 8 * kPass, whose counts are taken.
template <int kPass>
void MoveByDigit(const std::int32_t* from, std::int32_t* to, std::size_t size) {
  std::uint32_t (&counts)[kDigitValues] = low_digit_counts[kPass];
  std::uint32_t start = 0;
  for (std::uint32_t& count : counts) {
    const std::uint32_t bucket = count;
    count = start;
    start += bucket;
  }
  for (std::size_t i = 0; i < size; ++i) {
    const std::int32_t value = from[i];
    to[counts[(static_cast<std::uint32_t>(value) >> (8 * kPass)) & 0xFFu]++] = value;
  }
}

template <int kBits>
void SortByLowBits(std::int32_t* first, std::int32_t* last, std::int32_t* scratch) {
  const auto size = static_cast<std::size_t>(last - first);
  constexpr int kPasses = kBits / 8;
  for (int pass = 0; pass < kPasses; ++pass) {
    std::fill_n(low_digit_counts[pass], kDigitValues, 0u);
  }
  for (const std::int32_t* at = first; at != last; ++at) {
    const auto value = static_cast<std::uint32_t>(*at);
    for (int pass = 0; pass < kPasses; ++pass) {
      ++low_digit_counts[pass][(value >> (8 * pass)) & 0xFFu];
    }
  }
  // Each pass moves the elements between the bucket and the scratch area;
  // after an odd number of them they are copied back.
  MoveByDigit<0>(first, scratch, size);
  if constexpr (kPasses == 1) std::copy(scratch, scratch + size, first);
  if constexpr (kPasses >= 2) MoveByDigit<1>(scratch, first, size);
  if constexpr (kPasses == 3) {
    MoveByDigit<2>(first, scratch, size);
    std::copy(scratch, scratch + size, first);
  }
}

// ---- The rest: in place, most significant digit first ----

// The working storage of one level of the sort: the digit counts, then where
// each bucket's unfilled part begins and where the bucket ends. It lives in
// static storage, one area for each of the four byte positions, and not in
// the frames: 6 KiB a level would take 24 KiB of stack at the deepest, more
// than a tight stack limit leaves the run. Only the run's thread sorts.
struct Level {
  std::size_t counts[kDigitValues];
  std::int32_t* heads[kDigitValues];
  std::int32_t* ends[kDigitValues];
};

constexpr int kTopShift = 24;
Level levels[kTopShift / 8 + 1];

// In-place most-significant-digit radix sort, a byte at a time: each pass
// counts the digits, swaps every element straight into its digit's bucket,
// then sorts the buckets by the next byte, or by all their lower bits where
// they fit aside. No second copy of the array. One copy for each byte
// position, whose shift and area are constants there.
template <int kShift>
void SortFromDigit(std::int32_t* first, std::int32_t* last, Scratch scratch) {
  if (last - first < kSmallRange) {
    std::sort(first, last);
    return;
  }
  // Below the top byte, the elements agree in every bit above kShift + 8.
  if constexpr (kShift < kTopShift) {
    if (static_cast<std::size_t>(last - first) <= scratch.size) {
      SortByLowBits<kShift + 8>(first, last, scratch.elements);
      return;
    }
  }
  Level& level = levels[(kTopShift - kShift) / 8];
  std::size_t (&counts)[kDigitValues] = level.counts;
  std::fill_n(counts, kDigitValues, std::size_t{0});
  for (const std::int32_t* at = first; at != last; ++at) {
    ++counts[DigitAt<kShift>(*at)];
  }
  // All alike in this byte (small values share their high bytes): nothing
  // to move, on to the next byte.
  if (counts[DigitAt<kShift>(*first)] ==
      static_cast<std::size_t>(last - first)) {
    if constexpr (kShift > 0) SortFromDigit<kShift - 8>(first, last, scratch);
    return;
  }
  std::int32_t* (&heads)[kDigitValues] = level.heads;
  std::int32_t* (&ends)[kDigitValues] = level.ends;
  std::int32_t* next = first;
  for (std::size_t digit = 0; digit < kDigitValues; ++digit) {
    heads[digit] = next;
    next += counts[digit];
    ends[digit] = next;
  }
  for (std::size_t digit = 0; digit < kDigitValues; ++digit) {
    while (heads[digit] != ends[digit]) {
      std::int32_t value = *heads[digit];
      for (unsigned home = DigitAt<kShift>(value); home != digit;
           home = DigitAt<kShift>(value)) {
        std::swap(value, *heads[home]++);
      }
      *heads[digit]++ = value;
    }
  }
  if constexpr (kShift > 0) {
    std::int32_t* bucket = first;
    for (std::size_t digit = 0; digit < kDigitValues; ++digit) {
      SortFromDigit<kShift - 8>(bucket, ends[digit], scratch);
      bucket = ends[digit];
    }
  }
}

}  // namespace

// Against std::sort: 33 % of the generated run's instructions at 10^6, 10 % of the typed.
void SortIntegers(std::int32_t* elements, std::int32_t count) {
  if (count < 2) return;
  if (SortByCounting(elements, elements + count)) return;
  // Below the top byte no bucket is larger than the array, so a scratch
  // area of the array's size is as good as one of kScratchElements.
  const std::size_t size =
      std::min(static_cast<std::size_t>(count), kScratchElements);
  const Room<std::int32_t> room = TakeRoom<std::int32_t>(size);
  SortFromDigit<kTopShift>(elements, elements + count,
                           {room.get(), room ? size : 0});
}

}  // namespace exercises
