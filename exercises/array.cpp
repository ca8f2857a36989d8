#include "exercises/array.h"

#include "failures/call_site.h"
#include "failures/failures.h"

namespace exercises {
namespace {

constexpr std::int32_t kElementSize = 4;
constexpr std::int32_t kBookkeeping = 8;
constexpr std::int32_t kMaxBlock = 2147483640;
// 4 * dimension must stay within a signed 32-bit size.
constexpr std::int32_t kMaxDimension = 536870911;  // (2^31 - 1) / 4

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
  return static_cast<std::int32_t*>(block);
}

}  // namespace

ARRAYS_SINGLE_COPY mas CreateArray(std::int32_t dimension) {
  TestSize(dimension);
  if (dimension == 0) return mas();
  return mas(RequestBlock(dimension));
}

}  // namespace exercises
