/*
 * Implements the platform functions on one global object, so that a run needs no real streams.
 * Reads use up the script at the front of os.reads, while writes append to os.out or fail as
 * os.write_errors says. Nothing here resets that state or locks it, so a suite must restore it
 * between runs and keep to one thread at a time.
 */
#include "tests/support/fake_os.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace fake {

Os os;

}  // namespace fake

namespace platform {

using fake::os;

void StartUp() noexcept {}

OutputKind OpenStandardOutput() noexcept { return os.output_kind; }

bool OpenStandardInput() noexcept { return os.input_available; }

ReadResult ReadStandardInput(unsigned char* buffer, std::size_t size) noexcept {
  ++os.read_requests;
  if (os.reads.empty()) return {0, 0};
  const fake::ReadStep& step = os.reads.front();
  if (step.error != 0) {
    // The number is copied first because pop_front destroys the step that `step` refers to.
    const std::int32_t error = step.error;
    os.reads.pop_front();
    return {0, error};
  }
  std::size_t count = std::min(size, step.bytes.size() - os.taken);
  // With read_limit 3 and a step of "abcd", large requests starting at number 1 deliver 1, 2 and
  // then the 1 byte left. Failed and empty requests advance the cycle as well.
  if (os.read_limit > 0) {
    count = std::min(count, 1 + static_cast<std::size_t>(os.read_requests - 1) %
                                    os.read_limit);
  }
  std::memcpy(buffer, step.bytes.data() + os.taken, count);
  os.taken += count;
  // A step with neither bytes nor an error is used up here by one request that delivers nothing,
  // and the next request goes on to the following step.
  if (os.taken == step.bytes.size()) {
    os.reads.pop_front();
    os.taken = 0;
  }
  return {count, 0};
}

std::int32_t WriteStandardOutput(const unsigned char* bytes,
                                 std::size_t size) noexcept {
  std::int32_t error = 0;
  // Each request uses up one entry, a 0 included: with {0, 5} the first write succeeds and the
  // second fails, leaving out and write_sizes untouched.
  if (!os.write_errors.empty()) {
    error = os.write_errors.front();
    os.write_errors.pop_front();
  }
  if (error == 0) {
    os.out.append(reinterpret_cast<const char*>(bytes), size);
    os.write_sizes.push_back(size);
  }
  return error;
}

bool ErrorNumbersHaveTableTexts() noexcept { return false; }

void WriteStandardError(const char* bytes, std::size_t size) noexcept {
  os.err.append(bytes, size);
}

std::uint32_t ClockSeed() noexcept { return os.clock += os.clock_step; }

CodeLocation LocateCode(const void*) noexcept {
  CodeLocation location{};
  std::strcpy(location.module_name, "arrays");
  return location;
}

void ConvertToOem(char*, std::size_t) noexcept {}

void PreferLargePages(void*, std::size_t) noexcept {}

// The suites end every run themselves; reaching this is a fault.
void ExitProcess(int) noexcept { std::abort(); }

}  // namespace platform
