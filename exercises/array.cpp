#include "exercises/array.h"

#include "driver/failures.h"

namespace exercises {
namespace {

constexpr std::int32_t kElementSize = 4;
constexpr std::int32_t kBookkeeping = 8;
constexpr std::int32_t kMaxBlock = 2147483640;
// 4 * dimension must stay within a signed 32-bit size.
constexpr std::int32_t kMaxDimension = 536870911;  // (2^31 - 1) / 4

// The size test and the block request are real calls, and each places a
// failure at its own return point inside CreateArray.
[[gnu::noinline]] void TestSize(std::int32_t dimension) {
  const void* const here = __builtin_return_address(0);
  if (dimension < 0 || dimension > kMaxDimension) {
    driver::SignalFailure(driver::FailureKind::kRangeCheck, here);
  }
  if (dimension > (kMaxBlock - kBookkeeping) / kElementSize) {
    driver::SignalFailure(driver::FailureKind::kOutOfMemory, here);
  }
}

[[gnu::noinline]] std::int32_t* RequestBlock(std::int32_t dimension) {
  void* const block = std::calloc(static_cast<std::size_t>(dimension),
                                  static_cast<std::size_t>(kElementSize));
  if (block == nullptr) {
    driver::SignalFailure(driver::FailureKind::kOutOfMemory,
                          __builtin_return_address(0));
  }
  return static_cast<std::int32_t*>(block);
}

}  // namespace

mas CreateArray(std::int32_t dimension) {
  TestSize(dimension);
  if (dimension == 0) return mas();
  return mas(RequestBlock(dimension));
}

}  // namespace exercises
