#include "console/writer.h"

#include <atomic>
#include <cstdlib>

#include "platform/platform.h"

namespace console::writer {
namespace {

// Each side keeps its own copy of the other's position and publishes its own
// every kPublishEvery blocks (and whenever it has to wait): publishing after
// every block had the two processors pass one cache line back and forth on
// every block, and gained nothing.
constexpr std::uint64_t kPublishEvery = 64;
// How long a side spins on the other's position before it sleeps. The run
// waits for the writer before every read request, which in a typed run comes
// every few blocks, so the writer spins long enough to be awake for the next
// block; the run spins briefly, as its waits are short or long.
constexpr int kRunSpins = 1 << 12;
constexpr int kWriterSpins = 1 << 16;

struct Block {
  unsigned char bytes[kBlockSize];
};

// Taken from the heap when the writer starts, so that a run that never hands
// over its output needs none of it.
Block* ring = nullptr;

// Written by the run, read by the writer.
struct alignas(64) RunSide {
  std::atomic<std::uint64_t> produced{0};  // blocks handed over
  std::atomic<bool> sleeping{false};
  std::atomic<std::uint64_t> wake_at{0};  // the position the run sleeps for
  std::atomic<bool> stop{false};
};

// Written by the writer, read by the run.
struct alignas(64) WriterSide {
  std::atomic<std::uint64_t> consumed{0};  // blocks written
  std::atomic<bool> sleeping{false};
  std::atomic<bool> idle{false};  // has written all it was given
  std::atomic<bool> failed{false};
  Failure failure{};  // set before `failed`, read after it
};

RunSide run_side;
WriterSide writer_side;

// The run's own state.
struct {
  std::uint64_t produced;       // blocks handed over, published or not
  std::uint64_t published;      // what run_side.produced says
  std::uint64_t consumed_seen;  // the writer's position, as last read
} run;

// Wakes the run if it sleeps until the writer has reached `written`. A wake-
// up costs a system call on the writer's side, which is the one that keeps
// the pace: the run, waiting for room, sleeps until half the ring is free.
void WakeRunIfWaitingFor(std::uint64_t written) noexcept {
  if (run_side.sleeping.load() && written >= run_side.wake_at.load()) {
    platform::Wake(platform::Sleeper::kRun);
  }
}

// Waits, spinning and then sleeping, until more than `next` blocks have been
// handed over, or the run asks the writer to stop. Returns how many have.
std::uint64_t WaitForBlocks(std::uint64_t next) noexcept {
  writer_side.idle.store(true);
  for (int spin = 0;; ++spin) {
    std::uint64_t available = run_side.produced.load();
    if (available == next && run_side.stop.load()) {
      // The run publishes its last blocks before it asks to stop.
      available = run_side.produced.load();
      writer_side.idle.store(false);
      return available;
    }
    if (available != next) {
      writer_side.idle.store(false);
      return available;
    }
    if (spin == kWriterSpins) {
      writer_side.sleeping.store(true);
      if (run_side.produced.load() == next && !run_side.stop.load()) {
        platform::Sleep(platform::Sleeper::kWorker);
      }
      writer_side.sleeping.store(false);
      spin = 0;
    }
  }
}

// The writer thread: one write request per block, in order, until a request
// fails or the run asks it to stop.
void WriteBlocks(void*) {
  std::uint64_t next = 0;
  std::uint64_t available = 0;
  for (;;) {
    if (next == available) {
      writer_side.consumed.store(next);
      WakeRunIfWaitingFor(next);
      available = WaitForBlocks(next);
      if (available == next) return;  // stopped, with everything written
    }
    const std::int32_t error =
        platform::WriteStandardOutput(ring[next % kRingBlocks].bytes, kBlockSize);
    if (error != 0) {
      writer_side.failure = {error, next};
      writer_side.failed.store(true);
      if (run_side.sleeping.load()) platform::Wake(platform::Sleeper::kRun);
      return;
    }
    ++next;
    if (next % kPublishEvery == 0) {
      writer_side.consumed.store(next);
      WakeRunIfWaitingFor(next);
    }
  }
}

void Publish() noexcept {
  run_side.produced.store(run.produced);
  run.published = run.produced;
  if (writer_side.sleeping.load()) platform::Wake(platform::Sleeper::kWorker);
}

// Spins, then sleeps, until the writer has written `target` blocks; false if
// it fails first.
bool WaitUntilWritten(std::uint64_t target) noexcept {
  for (int spin = 0;; ++spin) {
    run.consumed_seen = writer_side.consumed.load();
    if (run.consumed_seen >= target) return true;
    if (writer_side.failed.load()) return false;
    if (spin == kRunSpins) {
      run_side.wake_at.store(target);
      run_side.sleeping.store(true);
      if (writer_side.consumed.load() < target && !writer_side.failed.load()) {
        platform::Sleep(platform::Sleeper::kRun);
      }
      run_side.sleeping.store(false);
      spin = 0;
    }
  }
}

}  // namespace

bool Start() noexcept {
  if (ring == nullptr) {
    ring = static_cast<Block*>(std::malloc(kRingBlocks * sizeof(Block)));
    if (ring == nullptr) return false;
  }
  run_side.produced.store(0);
  run_side.stop.store(false);
  writer_side.consumed.store(0);
  writer_side.idle.store(false);
  writer_side.failed.store(false);
  run = {};
  return platform::StartWorker(&WriteBlocks, nullptr);
}

unsigned char* Slot(std::uint64_t index) noexcept {
  return ring[index % kRingBlocks].bytes;
}

bool HandOver(std::uint64_t index) noexcept {
  run.produced = index + 1;
  // While the writer keeps up, each block goes to it at once; while it is
  // busy, they go kPublishEvery at a time.
  if (run.produced - run.published >= kPublishEvery ||
      writer_side.idle.load(std::memory_order_relaxed)) {
    Publish();
  }
  if (run.produced - run.consumed_seen < kRingBlocks) return true;
  run.consumed_seen = writer_side.consumed.load();
  if (run.produced - run.consumed_seen < kRingBlocks) return true;
  // Full: the run waits until half the ring is free.
  Publish();
  return WaitUntilWritten(run.produced - kRingBlocks / 2);
}

bool Failed() noexcept {
  return writer_side.failed.load(std::memory_order_relaxed);
}

bool Settle() noexcept {
  if (run.published != run.produced) Publish();
  return WaitUntilWritten(run.produced);
}

Failure Stop() noexcept {
  const bool written = Settle();
  run_side.stop.store(true);
  if (writer_side.sleeping.load()) platform::Wake(platform::Sleeper::kWorker);
  platform::JoinWorker();
  return written ? Failure{} : writer_side.failure;
}

void Release() noexcept {
  std::free(ring);
  ring = nullptr;
}

}  // namespace console::writer
