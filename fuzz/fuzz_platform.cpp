#include "fuzz_platform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace fuzz_platform {
namespace {

Streams streams;
std::uint32_t clock_reading;

}  // namespace

Streams& Current() { return streams; }

void Begin(const std::uint8_t* input, std::size_t size, bool console,
           std::size_t read_limit) {
  streams.input = input;
  streams.input_size = size;
  streams.input_taken = 0;
  streams.console = console;
  streams.read_limit = read_limit;
  streams.reads = 0;
  streams.out.clear();
  streams.err.clear();
  clock_reading = 0x2545F491u;  // every run sees the same clock
}

}  // namespace fuzz_platform

namespace platform {

using fuzz_platform::streams;

void StartUp() noexcept {}

OutputKind OpenStandardOutput() noexcept {
  return streams.console ? OutputKind::kCharacterDevice : OutputKind::kOther;
}

bool OpenStandardInput() noexcept { return true; }

// Reads of a short limit come in varying sizes (1 to the limit), as a pipe
// or a terminal delivers them.
ReadResult ReadStandardInput(unsigned char* buffer, std::size_t size) noexcept {
  std::size_t count = std::min(size, streams.input_size - streams.input_taken);
  if (streams.read_limit > 0) {
    count = std::min(count, 1 + streams.reads % streams.read_limit);
  }
  ++streams.reads;
  std::memcpy(buffer, streams.input + streams.input_taken, count);
  streams.input_taken += count;
  return {count, 0};
}

std::int32_t WriteStandardOutput(const unsigned char* bytes,
                                 std::size_t size) noexcept {
  streams.out.append(reinterpret_cast<const char*>(bytes), size);
  return 0;
}

bool ErrorNumbersHaveTableTexts() noexcept { return false; }

void WriteStandardError(const char* bytes, std::size_t size) noexcept {
  streams.err.append(bytes, size);
}

std::uint32_t ClockSeed() noexcept {
  return fuzz_platform::clock_reading += 7919;
}

CodeLocation LocateCode(const void*) noexcept {
  CodeLocation location{};
  std::strcpy(location.module_name, "arrays");
  return location;
}

void ConvertToOem(char*, std::size_t) noexcept {}

void PreferLargePages(void*, std::size_t) noexcept {}

// One processor: the output is never handed to a worker thread here.
unsigned UsableProcessors() noexcept { return 1; }
bool StartWorker(void (*)(void*), void*) noexcept { return false; }
void JoinWorker() noexcept {}
void Sleep(Sleeper) noexcept {}
void Wake(Sleeper) noexcept {}

// The fuzz target ends every run itself; reaching this is a fault.
void ExitProcess(int) noexcept { std::abort(); }

}  // namespace platform
