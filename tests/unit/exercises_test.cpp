// The generator's sequence, the array limits and the deletion's moves.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exercises/array.h"
#include "exercises/fill.h"
#include "exercises/generator.h"
#include "exercises/rearrange.h"
#include "exercises/sort.h"
#include "tests/unit/fixture.h"

namespace {

TEST(Generator, DrawsFromFixedSeeds) {
  // seed <- seed * 134775813 + 1 (mod 2^32); value <- (seed * 10000) >> 32
  const struct {
    std::uint32_t seed;
    std::uint32_t draws[3];
  } cases[] = {
      {0, {0, 313, 8610}},            // 0 -> 1 -> 134775814 -> ...
      {1, {313, 8610, 2025}},
      {12345, {3853, 2893, 797}},
      {0x80000000, {5000, 5313, 3610}},  // -> 0x80000001: half of 10000
      {0xFFFFFFFF, {9686, 2017, 5195}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seed);
    exercises::Reseed(c.seed);
    for (const std::uint32_t expected : c.draws) {
      EXPECT_EQ(exercises::Draw(10000), expected);
    }
  }
}

TEST(CreateArray, Limits) {
  unit::Reset();
  const struct {
    std::int32_t dimension;
    const char* failure;  // nullptr: created
  } cases[] = {
      {-1, "ERangeError"},          {INT32_MIN, "ERangeError"},
      {536870912, "ERangeError"},   {INT32_MAX, "ERangeError"},
      {536870909, "EOutOfMemory"},  {536870911, "EOutOfMemory"},
      {0, nullptr},                 {5, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dimension);
    try {
      const exercises::mas array = exercises::CreateArray(c.dimension);
      EXPECT_EQ(c.failure, nullptr);
      EXPECT_EQ(array == nullptr, c.dimension == 0);
      for (std::int32_t i = 0; i < c.dimension; ++i) EXPECT_EQ(array[i], 0);
    } catch (const unit::Raised& failure) {
      ASSERT_NE(c.failure, nullptr);
      EXPECT_EQ(failure.class_name, c.failure);
    }
  }
}

TEST(DeleteElement, MovesOnlyInsideTheArray) {
  const struct {
    const char* position;
    std::vector<std::int32_t> left;
  } cases[] = {
      {"1", {3, 2, 1}},           {"2", {4, 2, 1}},
      {"4", {4, 3, 2}},           {"5", {4, 3, 2}},
      {"2147483647", {4, 3, 2}},  {"0", {3, 2, 1}},
      {"-5", {3, 2, 1}},          {"-2147483648", {4, 3, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    unit::Reset();
    fake::os.reads = {{std::string(c.position) + "\n"}};
    // Exactly as long as the count, so a stray access shows under ASan.
    std::vector<std::int32_t> elements{4, 3, 2, 1};
    std::int32_t count = 4;
    exercises::DeleteElement(elements.data(), count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(std::vector<std::int32_t>(elements.begin(), elements.begin() + 3),
              c.left);
  }
  unit::Reset();
}

TEST(DeleteElement, EmptyArrayStillAsks) {
  unit::Reset();
  fake::os.reads = {{"1\n"}};
  std::int32_t count = 0;
  exercises::DeleteElement(nullptr, count);
  EXPECT_EQ(count, -1);
  EXPECT_EQ(fake::os.read_requests, 1);
  unit::Reset();
}

}  // namespace

namespace {

TEST(SortIntegers, AgreesWithAComparisonSort) {
  std::uint32_t state = 12345;
  auto next = [&state] { return state = state * 1664525u + 1013904223u; };
  // Values are base + (random & mask), in wrapping arithmetic; with
  // `extremes` the first two are the least and the greatest int32.
  const struct {
    const char* name;
    std::size_t size;
    std::uint32_t base;
    std::uint32_t mask;
    bool extremes;
  } cases[] = {
      {"empty", 0, 0, ~0u, false},
      {"one", 1, 0, ~0u, false},
      {"small", 200, 0, ~0u, true},
      {"full range", 100000, 0, ~0u, true},
      {"few values", 100000, 0, 0x7, true},
      {"shared high bytes", 100000, 0, 0x800000FF, true},
      // Counted: a range of at most 65536 values, negative ones too.
      {"few values, counted", 100000, 0u - 3u, 0x7, false},
      {"the widest range counted", 100000, 0u - 30000u, 0xFFFF, false},
      {"just too wide to count", 100000, 0u - 30000u, 0x1FFFF, false},
      // Buckets larger than the scratch area, sorted in place a byte
      // further down before their lower bits.
      {"one top byte, 600000 values", 600000, 0x12000000, 0x00FFFFFF, true},
      {"two top bytes, 600000 values", 600000, 0x12340000, 0x0000FFFF, true},
      // Two such buckets, one after the other: each level of the in-place
      // passes keeps its own bucket bounds.
      {"two top-byte buckets of 300000 values each", 600000, 0x12000000,
       0x01FFFFFF, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::int32_t> values(c.size);
    for (std::int32_t& value : values) {
      value = static_cast<std::int32_t>(c.base + (next() & c.mask));
    }
    if (c.extremes) {
      values[0] = INT32_MIN;
      values[1] = INT32_MAX;
    }
    std::vector<std::int32_t> expected = values;
    std::sort(expected.begin(), expected.end());
    exercises::SortIntegers(values.data(), static_cast<std::int32_t>(c.size));
    EXPECT_EQ(values, expected);
  }
  // The bounds are found a stretch at a time: the last value alone widens them,
  // within what is counted and past it.
  for (const std::int32_t last : {60000, -60000, 1 << 20}) {
    SCOPED_TRACE(last);
    std::vector<std::int32_t> values(10000, 7);
    values[5000] = 3;
    values.back() = last;
    std::vector<std::int32_t> expected = values;
    std::sort(expected.begin(), expected.end());
    exercises::SortIntegers(values.data(), 10000);
    EXPECT_EQ(values, expected);
  }
}

// The tally serves the one sort of its own array and count; any other sort,
// and a second one of that array, sorts what the array holds. Each tally
// here claims four 5s, so a sort that takes it leaves 5s.
TEST(SortIntegers, TakesTheTallyOnlyForItsArrayAndCount) {
  std::vector<std::int32_t> tallied = {3, 1, 2, 1};
  std::vector<std::int32_t> other = {9, 7, 8, 7};
  auto claim_fives = [&tallied] {
    exercises::tally = {tallied.data(), 4, {}};
    exercises::tally.counts[5] = 4;
  };
  claim_fives();
  exercises::SortIntegers(other.data(), 4);
  EXPECT_EQ(other, (std::vector<std::int32_t>{7, 7, 8, 9}));
  exercises::SortIntegers(tallied.data(), 4);  // the other sort took the tally
  EXPECT_EQ(tallied, (std::vector<std::int32_t>{1, 1, 2, 3}));

  tallied = {3, 1, 2, 1};
  claim_fives();
  exercises::SortIntegers(tallied.data(), 3);
  EXPECT_EQ(tallied, (std::vector<std::int32_t>{1, 2, 3, 1}));

  claim_fives();
  exercises::SortIntegers(tallied.data(), 4);
  EXPECT_EQ(tallied, (std::vector<std::int32_t>{5, 5, 5, 5}));
  tallied = {3, 1, 2, 1};
  exercises::SortIntegers(tallied.data(), 4);  // taken by the sort before
  EXPECT_EQ(tallied, (std::vector<std::int32_t>{1, 1, 2, 3}));

  // A fill by keyboard leaves no tally; a generated one the tally of its values.
  for (const char* method : {"1\n3\n1\n2\n1\n", "2\n"}) {
    SCOPED_TRACE(method);
    unit::Reset();
    fake::os.reads = {{method}};
    fake::os.clock_step = 12345;  // four different values
    claim_fives();
    exercises::FillArray(tallied.data(), 4);
    std::vector<std::int32_t> expected = tallied;
    std::sort(expected.begin(), expected.end());
    exercises::SortIntegers(tallied.data(), 4);
    EXPECT_EQ(tallied, expected);
  }
  unit::Reset();
}

}  // namespace
