#include "console/writer.h"

#include <atomic>
#include <cstdlib>

#include "platform/platform.h"

namespace console::writer {
namespace {

struct Block {
  unsigned char bytes[kBlockSize];
};

// Taken from the heap when the writer starts, so that a run that never hands
// over its output needs none of it.
Block* ring = nullptr;

// Each side writes its own cache lines and only reads the other's. A side's
// position moves with every block; its flags change only when it sleeps,
// wakes or stops, so they sit apart and the other side's reads of them hit
// its own cache.
//
// Handing over (or writing) a block is a store of one's position followed
// by a load of the other side's `sleeping`; going to sleep is a store of
// one's own `sleeping` followed by a load of the other side's position. If
// both loads could be served before the stores ahead of them were seen, both
// sides could sleep. Rather than a full fence with every block (which would
// also wait for the block's own stores to reach the cache), the side that
// goes to sleep makes the other side's stores visible with
// platform::FenceOtherThreads between its two steps: then either it sees the
// other side's new position, or the other side sees it asleep and wakes it.
// The positions pair as release and acquire: a slot's bytes are seen once its
// position is.
struct alignas(64) Position {
  std::atomic<std::uint64_t> blocks{0};
};

struct alignas(64) RunFlags {
  std::atomic<bool> sleeping{false};
  std::atomic<std::uint64_t> wake_at{0};  // the writer's position it sleeps for
  std::atomic<bool> stop{false};
};

struct alignas(64) WriterFlags {
  std::atomic<bool> sleeping{false};
  std::atomic<bool> failed{false};
  Failure failure{};  // written before `failed`, read after it
};

Position produced;  // blocks handed over: written by the run
Position consumed;  // blocks written: written by the writer
RunFlags run_flags;
WriterFlags writer_flags;

// The run's own copy of the writer's position, as last read.
std::uint64_t consumed_seen = 0;

// Waits until more than `next` blocks have been handed over, or the run
// asks the writer to stop with all its blocks handed over. Returns how many
// have.
std::uint64_t WaitForBlocks(std::uint64_t next) noexcept {
  constexpr auto kAcquire = std::memory_order_acquire;
  for (;;) {
    const std::uint64_t available = produced.blocks.load(kAcquire);
    if (available != next) return available;
    // The run hands over its last block before it asks to stop.
    if (run_flags.stop.load(kAcquire)) return produced.blocks.load(kAcquire);
    writer_flags.sleeping.store(true, std::memory_order_relaxed);
    platform::FenceOtherThreads();
    if (produced.blocks.load(kAcquire) == next &&
        !run_flags.stop.load(kAcquire)) {
      platform::Sleep(platform::Sleeper::kWorker);
    }
    writer_flags.sleeping.store(false, std::memory_order_relaxed);
  }
}

// After a store of one's position: whether the other side sleeps.
bool Asleep(const std::atomic<bool>& sleeping) noexcept {
  // Only the compiler must keep the load after the store; the sleeper's
  // FenceOtherThreads does the rest.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  return sleeping.load(std::memory_order_relaxed);
}

// Wakes a side that sleeps, once: the waker takes its flag, so that the
// blocks that follow, before the sleeper has run, wake it no more.
void WakeOnce(std::atomic<bool>& sleeping, platform::Sleeper sleeper) noexcept {
  if (sleeping.exchange(false, std::memory_order_relaxed)) platform::Wake(sleeper);
}

// The writer thread: one write request per block, in order, until a request
// fails or the run asks it to stop.
void WriteBlocks(void*) {
  std::uint64_t next = 0;
  std::uint64_t available = 0;
  for (;;) {
    if (next == available) {
      available = WaitForBlocks(next);
      if (available == next) return;  // stopped, with everything written
    }
    const std::int32_t error =
        platform::WriteStandardOutput(ring[next % kRingBlocks].bytes, kBlockSize);
    if (error != 0) {
      writer_flags.failure = {error, next};
      writer_flags.failed.store(true, std::memory_order_release);
      WakeOnce(run_flags.sleeping, platform::Sleeper::kRun);
      return;
    }
    consumed.blocks.store(++next, std::memory_order_release);
    if (Asleep(run_flags.sleeping) &&
        next >= run_flags.wake_at.load(std::memory_order_relaxed)) {
      WakeOnce(run_flags.sleeping, platform::Sleeper::kRun);
    }
  }
}

// Waits until the writer has written `target` blocks; false if it fails
// first.
bool WaitUntilWritten(std::uint64_t target) noexcept {
  constexpr auto kAcquire = std::memory_order_acquire;
  for (;;) {
    consumed_seen = consumed.blocks.load(kAcquire);
    if (consumed_seen >= target) return true;
    if (writer_flags.failed.load(kAcquire)) return false;
    run_flags.wake_at.store(target, std::memory_order_relaxed);
    run_flags.sleeping.store(true, std::memory_order_relaxed);
    platform::FenceOtherThreads();
    if (consumed.blocks.load(kAcquire) < target &&
        !writer_flags.failed.load(kAcquire)) {
      platform::Sleep(platform::Sleeper::kRun);
    }
    run_flags.sleeping.store(false, std::memory_order_relaxed);
  }
}

}  // namespace

bool Start() noexcept {
  // A program starts its writer once. The unit tests, which run many
  // dialogues in one process, start it again: for them it starts afresh.
  produced.blocks.store(0, std::memory_order_relaxed);
  consumed.blocks.store(0, std::memory_order_relaxed);
  run_flags.stop.store(false, std::memory_order_relaxed);
  writer_flags.failed.store(false, std::memory_order_relaxed);
  consumed_seen = 0;
  ring = static_cast<Block*>(std::malloc(kRingBlocks * sizeof(Block)));
  if (ring == nullptr) return false;
  if (!platform::StartWorker(&WriteBlocks, nullptr)) {
    Release();
    return false;
  }
  return true;
}

unsigned char* Slot(std::uint64_t index) noexcept {
  return ring[index % kRingBlocks].bytes;
}

bool HandOver(std::uint64_t index) noexcept {
  produced.blocks.store(index + 1, std::memory_order_release);
  if (Asleep(writer_flags.sleeping)) {
    WakeOnce(writer_flags.sleeping, platform::Sleeper::kWorker);
  }
  // The slot of block index + 1 is free once block index + 1 - kRingBlocks
  // has been written.
  const std::uint64_t needed = index + 2 - kRingBlocks;
  if (index + 2 <= kRingBlocks || consumed_seen >= needed) return true;
  consumed_seen = consumed.blocks.load();
  if (consumed_seen >= needed) return true;
  // Full: the run sleeps until seven eighths of the ring are free, so that
  // it sleeps and is woken once per 3584 blocks, not once per block, and
  // the writer still has 512 blocks to write while the run wakes.
  return WaitUntilWritten(index + 1 - kRingBlocks / 8);
}

bool Failed() noexcept {
  return writer_flags.failed.load(std::memory_order_relaxed);
}

bool Settle() noexcept {
  return WaitUntilWritten(produced.blocks.load(std::memory_order_relaxed));
}

Failure Stop() noexcept {
  const bool written = Settle();
  run_flags.stop.store(true, std::memory_order_release);
  if (Asleep(writer_flags.sleeping)) {
    WakeOnce(writer_flags.sleeping, platform::Sleeper::kWorker);
  }
  platform::JoinWorker();
  return written ? Failure{} : writer_flags.failure;
}

void Release() noexcept {
  std::free(ring);
  ring = nullptr;
}

}  // namespace console::writer
