#pragma once
/// The program's array: `mas` owns zero-filled storage for a number of 32-bit
/// elements and releases it when it goes out of scope.

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace exercises {

/// Gives storage taken with malloc or calloc back to the heap.
struct ReleaseStorage {
  void operator()(void* storage) const noexcept { std::free(storage); }
};

using mas = std::unique_ptr<std::int32_t[], ReleaseStorage>;

/// Makes an array of `dimension` zeros; a dimension of 0 gives an empty one.
/// Its storage counts as 8 + 4 * dimension bytes, and the limits follow from
/// that: a negative dimension, or one of 2^29 or more, raises ERangeError; one
/// whose storage would pass 2,147,483,640 bytes, or that the system cannot
/// supply, raises EOutOfMemory.
mas CreateArray(std::int32_t dimension);

}  // namespace exercises
