#include "exercises/array.h"

#include "failures/call_site.h"
#include "failures/failures.h"
#include "platform/platform.h"

namespace exercises {
namespace {

constexpr std::int32_t kElementSize = 4;
constexpr std::int32_t kBookkeeping = 8;
constexpr std::int32_t kMaxBlock = 2147483640;
// 4 * dimension must stay within a signed 32-bit size.
constexpr std::int32_t kMaxDimension = 536870911;  // (2^31 - 1) / 4
// From here on the array asks for large pages: one of 2 MiB must fit.
constexpr std::size_t kLargeBlock = std::size_t{4} << 20;

// The size test and the block request are calls of their own, and each
// places a failure at its own return point inside CreateArray.
ARRAYS_SINGLE_COPY void TestSize(std::int32_t dimension) {
  using failures::FailureKind;
  if (dimension < 0 || dimension > kMaxDimension) {
    failures::SignalFailure(FailureKind::kRangeCheck, ARRAYS_RETURN_POINT());
  }
  if (dimension > (kMaxBlock - kBookkeeping) / kElementSize) {
    failures::SignalFailure(FailureKind::kOutOfMemory, ARRAYS_RETURN_POINT());
  }
}

ARRAYS_SINGLE_COPY std::int32_t* RequestBlock(std::int32_t dimension) {
  void* const block = std::calloc(static_cast<std::size_t>(dimension),
                                  static_cast<std::size_t>(kElementSize));
  if (block == nullptr) {
    failures::SignalFailure(failures::FailureKind::kOutOfMemory,
                            ARRAYS_RETURN_POINT());
  }
  // Large pages, against none: save 4.7 % generated, cost 0.0 % typed of the processor time
  // at 10^7, 270 ns (bench/run.sh --devices, 492553e).
  const auto bytes = static_cast<std::size_t>(dimension) * kElementSize;
  if (bytes >= kLargeBlock) platform::PreferLargePages(block, bytes);
  return static_cast<std::int32_t*>(block);
}

}  // namespace

mas CreateArray(std::int32_t dimension) {
  TestSize(dimension);
  if (dimension == 0) return mas();
  return mas(RequestBlock(dimension));
}

}  // namespace exercises
