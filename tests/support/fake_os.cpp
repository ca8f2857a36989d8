#include "tests/support/fake_os.h"

#include <sys/syscall.h>
#include <unistd.h>
#include <linux/membarrier.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace fake {

Os os;

namespace {

// Guards what the worker thread touches: the output and the gate.
std::mutex output_mutex;
std::condition_variable output_changed;
bool gate_open = true;
std::thread worker;

struct WakeUp {
  std::mutex mutex;
  std::condition_variable cond;
  bool pending = false;
};
WakeUp wake_ups[2];

}  // namespace

void CloseWriterGate() {
  const std::lock_guard lock(output_mutex);
  gate_open = false;
}

void OpenWriterGate() {
  const std::lock_guard lock(output_mutex);
  gate_open = true;
  output_changed.notify_all();
}

bool WaitForWrites(std::size_t count, std::chrono::seconds bound) {
  std::unique_lock lock(output_mutex);
  return output_changed.wait_for(lock, bound,
                                 [&] { return os.write_sizes.size() >= count; });
}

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
    const std::int32_t error = step.error;
    os.reads.pop_front();
    return {0, error};
  }
  std::size_t count = std::min(size, step.bytes.size() - os.taken);
  if (os.read_limit > 0) {
    count = std::min(count, 1 + static_cast<std::size_t>(os.read_requests - 1) %
                                    os.read_limit);
  }
  std::memcpy(buffer, step.bytes.data() + os.taken, count);
  os.taken += count;
  if (os.taken == step.bytes.size()) {
    os.reads.pop_front();
    os.taken = 0;
  }
  return {count, 0};
}

std::int32_t WriteStandardOutput(const unsigned char* bytes,
                                 std::size_t size) noexcept {
  std::unique_lock lock(fake::output_mutex);
  const bool by_worker = std::this_thread::get_id() == fake::worker.get_id();
  if (by_worker) fake::output_changed.wait(lock, [] { return fake::gate_open; });
  std::int32_t error = 0;
  if (!os.write_errors.empty()) {
    error = os.write_errors.front();
    os.write_errors.pop_front();
  }
  if (error == 0) {
    os.out.append(reinterpret_cast<const char*>(bytes), size);
    os.write_sizes.push_back(size);
    os.written_by_worker.push_back(by_worker);
    fake::output_changed.notify_all();
  }
  return error;
}

bool ErrorNumbersHaveTableTexts() noexcept { return false; }

void WriteStandardError(const char* bytes, std::size_t size) noexcept {
  os.err.append(bytes, size);
}

std::uint32_t ClockSeed() noexcept { return os.clock += os.clock_step; }

std::int64_t Nanoseconds() noexcept { return os.nanoseconds += os.request_ns; }

CodeLocation LocateCode(const void*) noexcept {
  CodeLocation location{};
  std::strcpy(location.module_name, "arrays");
  return location;
}

void ConvertToOem(char*, std::size_t) noexcept {}

void PreferLargePages(void*, std::size_t) noexcept {}

unsigned UsableProcessors() noexcept { return os.processors; }

bool StartWorker(void (*body)(void*), void* argument) noexcept {
  if (!os.worker_threads ||
      syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) != 0) {
    return false;
  }
  const std::lock_guard lock(fake::output_mutex);
  fake::worker = std::thread(body, argument);
  return true;
}

void JoinWorker() noexcept {
  fake::worker.join();
  fake::worker = std::thread();
}

// The real fence: the writer's sleep and wake-ups depend on it.
void FenceOtherThreads() noexcept {
  syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
}


void Sleep(Sleeper sleeper) noexcept {
  fake::WakeUp& w = fake::wake_ups[sleeper == Sleeper::kRun ? 0 : 1];
  std::unique_lock lock(w.mutex);
  w.cond.wait(lock, [&] { return w.pending; });
  w.pending = false;
}

void Wake(Sleeper sleeper) noexcept {
  fake::WakeUp& w = fake::wake_ups[sleeper == Sleeper::kRun ? 0 : 1];
  const std::lock_guard lock(w.mutex);
  w.pending = true;
  w.cond.notify_one();
}

// The suites end every run themselves; reaching this is a fault.
void ExitProcess(int) noexcept { std::abort(); }

}  // namespace platform
