/*
 * Implements the platform functions on one shared object, os: a test scripts its reads and write
 * errors, runs the console code, then inspects the recorded requests. Reset replaces the whole
 * object, so a script has to be set after it. Raised failures leave the top level as C++
 * exceptions.
 */
#include "tests/unit/fake_platform.h"

#include <algorithm>
#include <cstring>

#include "console/streams.h"
#include "failures/failures.h"

namespace fake {
namespace {

// The texts are copied into strings, so the thrown object does not depend on the failure's
// lifetime.
[[noreturn]] void ThrowRaised(const failures::Exception& failure,
                              const void* address) {
  const auto* io = dynamic_cast<const failures::EInOutError*>(&failure);
  throw Raised{failure.ClassName(), std::string(failure.Message()),
               io != nullptr ? io->Code() : 0, address};
}

}  // namespace

Platform os;

void Reset() {
  // Closing comes before os is replaced, so output sent by the close cannot appear among the new
  // test's writes.
  console::CloseStreams();
  console::TakeRecordedCode();
  failures::InstallTopLevel(&ThrowRaised);
  os = Platform{};
}

std::string Written() {
  std::string all;
  for (const std::string& request : os.writes) all += request;
  return all;
}

}  // namespace fake

namespace platform {

void StartUp() noexcept {}

OutputKind OpenStandardOutput() noexcept { return fake::os.output_kind; }

bool OpenStandardInput() noexcept { return fake::os.input_available; }

ReadResult ReadStandardInput(unsigned char* buffer, std::size_t size) noexcept {
  ++fake::os.read_requests;
  if (fake::os.reads.empty()) return {0, 0};
  fake::ReadStep step = fake::os.reads.front();
  fake::os.reads.pop_front();
  if (step.error != 0) return {0, step.error};
  const std::size_t count = std::min(size, step.bytes.size());
  std::memcpy(buffer, step.bytes.data(), count);
  // A step larger than the buffer goes back to the front with its remainder: 300 bytes read 128 at
  // a time take three requests, 128, 128 and 44.
  if (count < step.bytes.size()) {
    fake::os.reads.push_front({step.bytes.substr(count)});
  }
  return {count, 0};
}

std::int32_t WriteStandardOutput(const unsigned char* bytes,
                                 std::size_t size) noexcept {
  std::int32_t error = 0;
  // Each request uses up one entry, zeros included, so {0, 28} fails only the second; a failed
  // request is not recorded.
  if (!fake::os.write_errors.empty()) {
    error = fake::os.write_errors.front();
    fake::os.write_errors.pop_front();
  }
  if (error == 0) {
    fake::os.writes.emplace_back(reinterpret_cast<const char*>(bytes), size);
  }
  return error;
}

bool ErrorNumbersHaveTableTexts() noexcept { return false; }

void WriteStandardError(const char*, std::size_t) noexcept {}

std::uint32_t ClockSeed() noexcept { return fake::os.clock; }

CodeLocation LocateCode(const void*) noexcept { return CodeLocation{}; }

void ConvertToOem(char*, std::size_t) noexcept {}

void PreferLargePages(void*, std::size_t) noexcept {}

// One processor: the output is never handed to a worker thread here.
unsigned UsableProcessors() noexcept { return 1; }
bool StartWorker(void (*)(void*), void*) noexcept { return false; }
void JoinWorker() noexcept {}
void Sleep(Sleeper) noexcept {}
void Wake(Sleeper) noexcept {}

void ExitProcess(int) noexcept { std::abort(); }

}  // namespace platform
