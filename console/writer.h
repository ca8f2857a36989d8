#pragma once
/// The writer: a second thread that makes the output's write requests while
/// the run goes on. The output stream fills 128-byte blocks as ever; once the
/// writer has started, every full block goes into a ring that the writer
/// empties, one write request per block, in order. Nothing else changes: the
/// same requests, in the same order, and a failed request ends the run where
/// it would have ended without the writer (see streams.cpp). Only the run's
/// thread calls these functions.

#include <cstddef>
#include <cstdint>

#include "console/streams.h"

namespace console::writer {

inline constexpr std::size_t kBlockSize = kStreamBufferSize;
/// Blocks the ring holds: 512 KiB of output. With 64, runs with requests of
/// 1500 ns took 23 % longer (bench/run.sh, 10^6, typed and generated).
inline constexpr std::size_t kRingBlocks = 4096;

/// Takes the ring from the heap and starts the writer thread; false when
/// either cannot be had, and then the output stays with the run. Called once.
bool Start() noexcept;

/// The ring slot of block `index` (blocks are counted from 0, the first one
/// handed over).
unsigned char* Slot(std::uint64_t index) noexcept;

/// Hands over block `index`, which is full, and returns once the slot of
/// block `index + 1` may be filled. False when the writer has failed: its
/// slots are then no longer taken.
bool HandOver(std::uint64_t index) noexcept;

/// Whether a request has failed. Cheap: the run asks at every operation.
bool Failed() noexcept;

/// Waits until every block handed over has been written. False when a
/// request failed.
bool Settle() noexcept;

struct Failure {
  std::int32_t error;   // the OS's error number; 0 when nothing failed
  std::uint64_t block;  // the index of the block that did not leave
};

/// Settles, then ends the writer thread. Returns the failed request, if one
/// failed. The slots stay readable until Release.
Failure Stop() noexcept;

/// Gives the ring back, once the writer has stopped.
void Release() noexcept;

}  // namespace console::writer
