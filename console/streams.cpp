#include "console/streams.h"

#include <cstdlib>
#include <cstring>
#include <span>

#include "console/number.h"
#include "console/writer.h"
#include "platform/platform.h"

namespace console {
namespace {

constexpr int kEndOfInput = -1;
constexpr unsigned char kEndOfFileMark = 0x1A;
constexpr unsigned char kBlankLimit = 32;  // bytes 0..32 separate tokens
constexpr unsigned char kCR = 0x0D;
constexpr unsigned char kLF = 0x0A;

struct InputStream {
  bool open;
  bool ended;
  std::size_t filled;
  std::size_t next;
  unsigned char buffer[kStreamBufferSize];
};

// The output stream. Its buffer is a 128-byte block that the run fills and
// that leaves, with one write request, the moment it is full. On a pipe or
// a file with more than one processor to run on, a writer thread makes those
// requests (writer.h) whenever the run writes much without reading: once
// kStreamAfter blocks have left since the last read request, the run hands
// each full block to the writer and goes on at once, until its next read
// request, before which it waits for the writer to catch up. Where output
// and input alternate, block by block as in a typed fill, the run writes its
// blocks itself: handing them over would only add the wait.
//
// The requests stay the same, and so do their failures. Without the writer,
// a request fails within the operation whose append filled its block: the
// rest of that append is lost, the operation's later appends go into the
// emptied buffer, and the operation's check ends the run, whose report first
// sends what the buffer holds. With the writer, the run learns of the failure
// later, so it keeps for each block handed over a note of the operation that
// filled it: its failure address and where, in the next block, the bytes of
// its later appends lie (an operation writes less than one block, so it fills
// at most one). When the writer fails, the run ends as that operation's check
// would have ended it, and those bytes are what the buffer holds.
struct OutputStream {
  bool open;
  bool console;
  unsigned char* buffer;  // `own`, or once the writer has started its slot
  std::size_t held;
  std::uint64_t since_read;  // blocks that have left since the last read
  bool no_writer;       // the writer does not pay here, or cannot be had
  bool writer_started;  // buffer is the ring slot of block `filling`
  bool streaming;       // full blocks go to the writer
  bool lost;            // the writer has failed: what is appended is lost
  std::uint64_t filling;
  unsigned char own[kStreamBufferSize];
};

// The writer pays where the run writes this much between two reads: its start
// and every wait for it cost little beside the requests it takes over.
constexpr std::uint64_t kStreamAfter = 128;  // blocks: 16 KiB

// What the run keeps of the operation in progress, and of the operation
// that filled each block handed over.
struct Operation {
  bool filled_block;       // one of its appends filled a block
  std::uint64_t block;     // that block
  std::size_t tail_begin;  // where, in the next block, its later appends begin
};

struct BlockNote {
  const void* address;     // the failure address of the operation that filled it
  std::uint8_t tail_begin;
  std::uint8_t tail_end;
};

OutputStream output;
Operation operation;
BlockNote* notes = nullptr;  // one for each slot of the writer's ring
InputStream input;
failures::IoCode recorded;

// The program's own codes are those the I/O message table was made for.
void RecordOwnCode(std::int32_t code) noexcept { recorded = {code, true}; }

void RecordOsError(std::int32_t error) noexcept {
  recorded = {error, platform::ErrorNumbersHaveTableTexts()};
}

// The code of a failed write request, made by the run or by the writer. A
// request that moved nothing has no error number of the OS's; it is the
// program's own 101, "Disk full" on every platform: the output took no more.
failures::IoCode WriteFailureCode(std::int32_t error) noexcept {
  if (error == platform::kNothingWritten) return {kDiskFull, true};
  return {error, platform::ErrorNumbersHaveTableTexts()};
}

bool OpenOutput() noexcept {
  const platform::OutputKind kind = platform::OpenStandardOutput();
  if (kind == platform::OutputKind::kUnavailable ||
      kind == platform::OutputKind::kUndetermined) {
    RecordOwnCode(kOutputUnavailable);
    return false;
  }
  output = OutputStream{};
  output.open = true;
  output.console = kind == platform::OutputKind::kCharacterDevice;
  output.buffer = output.own;
  return true;
}

// One write request for the bytes held. The buffer is emptied whether or not
// the request succeeds, so bytes that failed to leave are never sent later.
bool SendHeld() noexcept {
  const std::int32_t error =
      platform::WriteStandardOutput(output.buffer, output.held);
  output.held = 0;
  if (error != 0) {
    recorded = WriteFailureCode(error);
    return false;
  }
  return true;
}

// Starts the writer, on the first time the run streams. The buffer, full,
// moves into the first slot of the ring.
bool StartWriter() noexcept {
  if (output.console || platform::UsableProcessors() < 2) return false;
  notes = static_cast<BlockNote*>(
      std::calloc(writer::kRingBlocks, sizeof(BlockNote)));
  if (notes == nullptr) return false;
  if (!writer::Start()) {
    std::free(notes);
    notes = nullptr;
    return false;
  }
  output.writer_started = true;
  output.filling = 0;
  std::memcpy(writer::Slot(0), output.buffer, output.held);
  output.buffer = writer::Slot(0);
  return true;
}

// A full buffer leaves: written at once, or handed over. False when the rest
// of the append is lost.
bool SendFullBlock() noexcept {
  if (!output.streaming) {
    if (++output.since_read <= kStreamAfter || output.no_writer) {
      return SendHeld();
    }
    if (!output.writer_started && !StartWriter()) {
      output.no_writer = true;
      return SendHeld();
    }
    output.streaming = true;
  }
  operation = {true, output.filling, 0};
  if (!writer::HandOver(output.filling)) {
    output.lost = true;
    return false;
  }
  output.buffer = writer::Slot(++output.filling);
  output.held = 0;
  return true;
}

// Where every 128-byte block leaves: the bytes go into the buffer, which is
// sent each time it becomes full. A failed request loses its block and the
// rest of these bytes.
void AppendSendingFullBlocks(const unsigned char* bytes,
                             std::size_t size) noexcept {
  if (!output.open && !OpenOutput()) return;
  if (output.lost) return;
  const std::uint64_t filling = output.filling;
  while (size >= kStreamBufferSize - output.held) {
    const std::size_t room = kStreamBufferSize - output.held;
    std::memcpy(output.buffer + output.held, bytes, room);
    output.held = kStreamBufferSize;
    bytes += room;
    size -= room;
    if (!SendFullBlock()) return;
  }
  std::memcpy(output.buffer + output.held, bytes, size);
  output.held += size;
  if (output.streaming && output.filling != filling) {
    operation.tail_begin = output.held;
  }
}

// Stops the writer and returns its failure, if any: the run then holds what
// it would have held had it written that block itself.
IoFailure StopWriter() noexcept {
  const writer::Failure failure = writer::Stop();
  output.writer_started = false;
  output.streaming = false;
  output.lost = false;
  output.no_writer = true;
  if (failure.error == 0) return {};
  const BlockNote& note = notes[failure.block % writer::kRingBlocks];
  output.buffer = writer::Slot(failure.block + 1) + note.tail_begin;
  output.held = note.tail_end - note.tail_begin;
  return {WriteFailureCode(failure.error), note.address};
}

// ---- Input ----

bool OpenInput() noexcept {
  if (!platform::OpenStandardInput()) {
    RecordOwnCode(kInputUnavailable);
    return false;
  }
  input = InputStream{.open = true, .ended = false, .filled = 0, .next = 0,
                      .buffer = {}};
  return true;
}

// One read request, whose bytes become the whole content of the buffer.
// False when it delivered nothing: at the end of input, which then lasts,
// or after a failure, which is recorded and leaves the next take to ask
// again.
bool Refill() noexcept {
  // No reading ahead of the output: every block handed over has left before
  // the run asks for more input, and after a failed one it asks for none.
  if (output.streaming) {
    if (!writer::Settle()) return false;
    output.streaming = false;
  }
  output.since_read = 0;
  const platform::ReadResult result =
      platform::ReadStandardInput(input.buffer, kStreamBufferSize);
  if (result.error != 0) {
    RecordOsError(result.error);
    return false;
  }
  if (result.count == 0) {
    input.ended = true;
    return false;
  }
  input.filled = result.count;
  input.next = 0;
  return true;
}

// The next byte of the input, or kEndOfInput.
int TakeByte() noexcept {
  if (!input.open && !OpenInput()) return kEndOfInput;
  if (input.ended) return kEndOfInput;
  if (input.next == input.filled && !Refill()) return kEndOfInput;
  if (input.buffer[input.next] == kEndOfFileMark) {
    input.ended = true;  // the mark stays unconsumed, and nothing more is read
    return kEndOfInput;
  }
  return input.buffer[input.next++];
}

// Only a byte that has just been delivered is ever given back.
void GiveBack() noexcept { --input.next; }

bool IsBlank(int byte) noexcept { return byte <= kBlankLimit; }

// Consumes blanks, line ends included. False at the end of input; otherwise
// the first byte that is no blank stays in the input.
bool SkipBlanks() noexcept {
  for (;;) {
    const int byte = TakeByte();
    if (byte == kEndOfInput) return false;
    if (!IsBlank(byte)) {
      GiveBack();
      return true;
    }
  }
}

// Takes the bytes of one token, at most kMaxTokenSize of them. A blank ends
// the token and stays in the input; so does the byte after a full token.
std::span<const unsigned char> CollectToken(
    unsigned char (&room)[kMaxTokenSize]) noexcept {
  // Mostly the token ends within the bytes buffered: it is converted where
  // it lies, found without a take for each byte (3.5 % fewer instructions
  // typed). Otherwise its bytes are gathered in `room` across refills.
  const unsigned char* const begin = input.buffer + input.next;
  const unsigned char* const buffered = input.buffer + input.filled;
  const unsigned char* end = begin;
  while (end < buffered && end - begin < std::ptrdiff_t{kMaxTokenSize} &&
         *end > kBlankLimit) {
    ++end;
  }
  input.next = static_cast<std::size_t>(end - input.buffer);
  auto size = static_cast<std::size_t>(end - begin);
  if (end < buffered || size >= kMaxTokenSize) return {begin, size};
  std::memcpy(room, begin, size);
  while (size < kMaxTokenSize) {
    const int byte = TakeByte();
    if (byte == kEndOfInput) break;
    if (IsBlank(byte)) {
      GiveBack();
      break;
    }
    room[size++] = static_cast<unsigned char>(byte);
  }
  return {room, size};
}

}  // namespace

std::int32_t RecordedCode() noexcept { return recorded.number; }

failures::IoCode TakeRecordedCode() noexcept {
  const failures::IoCode code = recorded;
  recorded = {};
  return code;
}

// Speed figures here are the program's own work over the floor of its
// requests, counted in instructions by callgrind (valgrind), run at 10^6
// elements on one thread: at 10^7 the same differences are within the wall
// time's run-to-run noise on the 2-core build machine, whose requests cost
// about 1.5 us each.

// A piece that fits goes in here, inline in the operation; the call is for
// the rest. Without this: 22 % more instructions typed, 41 % generated.
void Append(std::string_view bytes) noexcept {
  const auto* next = reinterpret_cast<const unsigned char*>(bytes.data());
  if (output.open && bytes.size() < kStreamBufferSize - output.held) [[likely]] {
    std::memcpy(output.buffer + output.held, next, bytes.size());
    output.held += bytes.size();
    return;
  }
  AppendSendingFullBlocks(next, bytes.size());
}

void AppendDecimal(std::int32_t value) noexcept {
  // With room for the longest form, and no block to fill, the digits go
  // straight into the buffer: 3.8 % fewer instructions, typed and generated.
  if (output.open && kStreamBufferSize - output.held > kMaxDecimalSize) {
    output.held += FormatDecimal(
        value, reinterpret_cast<char*>(output.buffer + output.held));
    return;
  }
  char decimal[kMaxDecimalSize];
  Append({decimal, FormatDecimal(value, decimal)});
}

void Push() noexcept {
  if (output.open && output.console && output.held > 0) SendHeld();
}

void SendHeldOutput() noexcept {
  if (output.writer_started) StopWriter();
  if (output.open && output.held > 0) SendHeld();
}

IoFailure EndOperation(const void* address) noexcept {
  if (output.writer_started) {
    if (operation.filled_block) {
      notes[operation.block % writer::kRingBlocks] = {
          address, static_cast<std::uint8_t>(operation.tail_begin),
          static_cast<std::uint8_t>(output.held)};
      operation.filled_block = false;
    }
    // A failure of the output handed over came first: it is the failure of
    // the operation that filled the block. So it is for a failure of this
    // operation's own, once the output before it has been written.
    if (writer::Failed() || recorded.number != 0) {
      if (const IoFailure failure = StopWriter()) return failure;
    }
  }
  if (recorded.number == 0) return {};
  return {TakeRecordedCode(), address};
}

IoFailure AwaitOutput() noexcept {
  return output.writer_started ? StopWriter() : IoFailure{};
}

std::int32_t ReadNumber() noexcept {
  if (!SkipBlanks()) return 0;
  unsigned char room[kMaxTokenSize];
  const std::span<const unsigned char> token = CollectToken(room);
  if (const auto value = ConvertToken(token.data(), token.size())) return *value;
  RecordOwnCode(kInvalidNumber);
  return 0;
}

void SkipLine() noexcept {
  for (;;) {
    int byte = TakeByte();
    if (byte == kEndOfInput || byte == kLF) return;
    if (byte == kCR) {
      byte = TakeByte();
      if (byte == kEndOfInput || byte == kLF) return;
      GiveBack();
    }
  }
}

void CloseStreams() noexcept {
  if (output.writer_started) StopWriter();
  if (output.open && output.held > 0) {
    platform::WriteStandardOutput(output.buffer, output.held);
  }
  output = OutputStream{};
  input = InputStream{};
  writer::Release();
  std::free(notes);
  notes = nullptr;
}

}  // namespace console
