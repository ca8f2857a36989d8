#include "console/streams.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <optional>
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
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::uint64_t kMaxMagnitude = 2147483647;  // 2147483648 after a minus

// Bytes past the buffer that a look at eight bytes at a time may read: they
// are never delivered.
constexpr std::size_t kLookAhead = 16;

struct InputStream {
  bool open;
  bool ended;
  std::size_t filled;
  std::size_t next;
  unsigned char buffer[kStreamBufferSize + kLookAhead];
};

// ---- Output ----
//
// The output stream's buffer is a 128-byte block that the run fills and that
// leaves, with one write request, the moment it is full. On a pipe or a file
// with more than one processor to run on, a writer thread may make those
// requests instead (writer.h): once kTimedRequests blocks have left since
// the last read request, and most of the last kTimedHalf of those requests
// cost at least kWriterPaysFrom, the writer starts, and from then on the run
// hands it every full block and goes on at once. Before each read request
// the run waits until the writer has written every block handed over, so
// that nothing is read after a request that fails.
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
//
// The notes and the slots a failure needs stay put: the writer never takes
// the block after one that failed, so the run, which waits for a slot to be
// written before it fills it again, stays less than a full ring ahead of the
// failed block, and neither that block's note nor the next block (the one
// holding the tail) is ever overwritten.

// A line whose text is at most kLabelMove bytes is made in place in the
// run's own block, a listing's label as one move of that size; the room past
// the block takes the longest such line begun in its last byte.
constexpr std::size_t kLabelMove = 32;
constexpr std::size_t kListingSlack = 64;
static_assert(kListingSlack >= kLabelMove + kMaxDecimalSize + kLineEnd.size());

enum class OutputState : std::uint8_t {
  kClosed,       // not open: at start, after a failed opening, after shutdown
  kDirect,       // the run sends each full block, and may yet start the writer
  kDirectOnly,   // the run sends each full block for the rest of the run
  kHandingOver,  // full blocks go to the writer
  kLost,         // the writer has failed: appends are dropped until the
                 // check, and the buffer stays as it was, full; StopWriter
                 // puts in its place what the run would hold
};

struct OutputStream {
  OutputState state;
  bool console;
  unsigned char* buffer;  // `own`, or once the writer has started its slot
  std::size_t held;
  std::uint32_t since_read;     // blocks sent since the last read request,
                                // counted up to kTimedRequests
  std::uint32_t slow_requests;  // of the timed ones, those that cost enough
  std::uint64_t filling;        // the index of the block in `buffer`
  // Room past the block, where a line that fills the block is made in place
  // before the bytes past the block move to its start.
  unsigned char own[kStreamBufferSize + kListingSlack];
};

// The writer pays where the run writes much between two reads, with
// requests that cost more than handing a block over, which takes the two
// processors passing the block's cache lines between them. The run counts
// its requests after a read and times the second half of its first
// kTimedRequests: where output and input alternate, a few blocks at a time
// as in a typed fill, it never gets that far, keeps writing its blocks
// itself, for handing them over would only add the wait before each read,
// and reads no clock. Timing every block of a typed fill cost 2 % of the
// run on two processors at 270 ns a request (10^7 elements: 3.45 s, against
// 3.37 timing only the second half and 3.36 without the writer's code).
//
// Figures from bench/run.sh at 10^6 elements on two processors of the 2-core
// build machine, with nothing else running. The writer itself, with
// requests of 1000 ns: generated runs of 0.86-0.88 s against 0.92-0.95
// without it, typed 1.10-1.12 against 1.12-1.18 (floors 0.85 and 1.04); of
// 1500 ns: 1.30 against 1.36 s generated, 1.64 against 1.66 typed. Timing
// 8 requests, not 32, so that the writer starts within the typed fill: 1.67
// against 1.64 s typed.
//
// Where it starts, from interleaved runs on two processors of an 8-core AMD
// EPYC machine (medians of 12 at 10^6, of 6 at 10^7; bench/request_cost.cpp
// setting each request's cost): started whatever its requests cost, with
// requests of 100 ns it costs, 0.213 against 0.138 s generated and 0.191
// against 0.179 typed; at 150 and 200 ns it is even within 4 %; at 270 ns
// it pays, 0.273 against 0.286 s generated and 0.356 against 0.383 typed,
// and at 10^7 2.53 against 2.90 s generated and 3.46 against 3.67 typed.
// A request's timed cost there is its own and about 50 ns more (the clock
// reads, the call): starting from 200 ns, the writer started in 4 of 5 runs
// with requests of 100 ns; from 300, in none up to 200 ns and in every run
// at 270 (6 runs each).
constexpr std::uint32_t kTimedRequests = 32;   // blocks: 4 KiB
constexpr std::uint32_t kTimedHalf = kTimedRequests / 2;
constexpr std::int64_t kWriterPaysFrom = 300;  // ns per request
#if defined(ARRAYS_BENCH_NO_WRITER)
constexpr bool kWriterBuilt = false;  // a benchmark's build, for comparison
#else
constexpr bool kWriterBuilt = true;
#endif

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

void UpdateCheckPending() noexcept {
  detail::check_pending = recorded.number != 0 ||
                          output.state == OutputState::kHandingOver ||
                          output.state == OutputState::kLost;
}

bool Accepting(OutputState state) noexcept {
  return state == OutputState::kDirect || state == OutputState::kDirectOnly ||
         state == OutputState::kHandingOver;
}

bool WriterRunning() noexcept {
  return output.state == OutputState::kHandingOver ||
         output.state == OutputState::kLost;
}

// The program's own codes are those the I/O message table was made for.
void Record(failures::IoCode code) noexcept {
  recorded = code;
  detail::check_pending = true;
}

void RecordOwnCode(std::int32_t code) noexcept { Record({code, true}); }

void RecordOsError(std::int32_t error) noexcept {
  Record({error, platform::ErrorNumbersHaveTableTexts()});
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
  output.console = kind == platform::OutputKind::kCharacterDevice;
  // On a console every operation's bytes leave before it returns, and one
  // processor has nobody to hand blocks to.
  output.state =
      !kWriterBuilt || output.console || platform::UsableProcessors() < 2
          ? OutputState::kDirectOnly
          : OutputState::kDirect;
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
    Record(WriteFailureCode(error));
    return false;
  }
  return true;
}

// Starts the writer; the next block is the first one it takes.
void StartWriter() noexcept {
  notes = static_cast<BlockNote*>(
      std::calloc(writer::kRingBlocks, sizeof(BlockNote)));
  if (notes == nullptr || !writer::Start()) {
    std::free(notes);
    notes = nullptr;
    output.state = OutputState::kDirectOnly;
    return;
  }
  output.state = OutputState::kHandingOver;
  output.filling = 0;
  output.buffer = writer::Slot(0);
  detail::check_pending = true;
}

// The run sends a full block itself. It times the second half of its first
// kTimedRequests requests after a read, and starts the writer if most of
// those are slow.
bool SendFullBlockItself() noexcept {
  if (output.state == OutputState::kDirectOnly ||
      output.since_read >= kTimedRequests) {
    return SendHeld();
  }
  if (output.since_read < kTimedRequests - kTimedHalf) {
    ++output.since_read;
    return SendHeld();
  }
  const std::int64_t start = platform::Nanoseconds();
  if (!SendHeld()) return false;
  if (platform::Nanoseconds() - start >= kWriterPaysFrom) ++output.slow_requests;
  if (++output.since_read == kTimedRequests &&
      output.slow_requests * 2 > kTimedHalf) {
    StartWriter();
  }
  return true;
}

// A full buffer leaves: written at once, or handed over. False when the rest
// of the append is lost.
bool SendFullBlock() noexcept {
  if (output.state != OutputState::kHandingOver) return SendFullBlockItself();
  operation = {true, output.filling, 0};
  if (!writer::HandOver(output.filling)) {
    output.state = OutputState::kLost;
    return false;
  }
  output.buffer = writer::Slot(++output.filling);
  output.held = 0;
  return true;
}

// Copies at most kShortCopy bytes with a few moves of fixed size, the first
// and the last overlapping where the size is not one of theirs, in place of
// a call of memcpy for a size known only at run time.
constexpr std::size_t kShortCopy = 64;

[[gnu::always_inline]] inline void CopyShort(unsigned char* to,
                                             const void* source,
                                             std::size_t size) noexcept {
  const auto* from = static_cast<const unsigned char*>(source);
  if (size >= 32) {
    std::memcpy(to, from, 32);
    std::memcpy(to + size - 32, from + size - 32, 32);
  } else if (size >= 16) {
    std::memcpy(to, from, 16);
    std::memcpy(to + size - 16, from + size - 16, 16);
  } else if (size >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + size - 8, from + size - 8, 8);
  } else if (size >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + size - 4, from + size - 4, 4);
  } else {
    for (std::size_t i = 0; i < size; ++i) to[i] = from[i];
  }
}

[[gnu::always_inline]] inline void Copy(unsigned char* to, const void* from,
                                        std::size_t size) noexcept {
  if (size <= kShortCopy) {
    CopyShort(to, from, size);
  } else {
    std::memcpy(to, from, size);
  }
}

// Where every 128-byte block leaves: the bytes of an operation's pieces, one
// after another (each of `ends` is where a piece ends in `bytes`), go into
// the buffer, which is sent each time it becomes full. A failed request loses
// its block and the rest of the piece that filled it; the later pieces still
// go in.
void AppendPieces(const unsigned char* bytes, const std::size_t* ends,
                  std::size_t count) noexcept {
  if (output.state == OutputState::kClosed && !OpenOutput()) return;
  if (output.state == OutputState::kLost) return;
  const std::size_t size = ends[count - 1];
  std::size_t at = 0;
  std::size_t piece = 0;
  while (size - at >= kStreamBufferSize - output.held) {
    const std::size_t room = kStreamBufferSize - output.held;
    Copy(output.buffer + output.held, bytes + at, room);
    output.held = kStreamBufferSize;
    at += room;
    while (ends[piece] < at) ++piece;  // the piece whose byte filled the block
    if (!SendFullBlock()) {
      if (output.state == OutputState::kLost) return;
      at = ends[piece];
    } else if (output.state == OutputState::kHandingOver) {
      // The operation's later pieces begin here in the next block.
      operation.tail_begin = ends[piece] - at;
    }
  }
  Copy(output.buffer + output.held, bytes + at, size - at);
  output.held += size - at;
}

// Whether `size` more bytes fit in the buffer without filling it: then they
// go straight in, and no block leaves.
bool Fits(std::size_t size) noexcept {
  return Accepting(output.state) && size < kStreamBufferSize - output.held;
}

// Stops the writer and returns its failure, if any: the run then holds what
// it would have held had it written that block itself.
IoFailure StopWriter() noexcept {
  const writer::Failure failure = writer::Stop();
  output.state = OutputState::kDirectOnly;
  UpdateCheckPending();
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
  if (WriterRunning() && !writer::Settle()) return false;
  output.since_read = 0;
  output.slow_requests = 0;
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
  // it lies, found without a take for each byte. Otherwise its bytes are
  // gathered in `room` across refills.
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

// Eight bytes a word, the first the lowest.
constexpr std::uint64_t kEachByte = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

std::uint64_t WordAt(const unsigned char* at) noexcept {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// How many of the word's bytes, from the first, are digits 0..9. A byte
// that is no digit sets its high bit in one of the two sums; a carry or a
// borrow they make runs only into the bytes after it.
unsigned LeadingDigits(std::uint64_t word) noexcept {
  const std::uint64_t non_digits =
      ((word + 0x46 * kEachByte) | (word - 0x30 * kEachByte)) & kHighBits;
  return non_digits == 0 ? 8 : static_cast<unsigned>(std::countr_zero(non_digits)) / 8;
}

// The value of the first `count` (1..8) bytes of `word`, all digits: they
// are moved to the word's top, behind zeros that stand for leading zeros,
// and combined pairwise, then in fours, then in eights.
std::uint32_t DigitsValue(std::uint64_t word, unsigned count) noexcept {
  std::uint64_t digits = (word - 0x30 * kEachByte) << (64 - 8 * count);
  digits = digits * 10 + (digits >> 8);  // pairs in every other byte
  digits = (((digits & 0x000000FF000000FF) * (100 + (1000000ull << 32))) +
            (((digits >> 16) & 0x000000FF000000FF) * (1 + (10000ull << 32)))) >>
           32;
  return static_cast<std::uint32_t>(digits);
}

// The common token: a decimal number that ends within the bytes buffered,
// read eight bytes at a time. Gives its value and consumes it, or gives
// nothing and consumes nothing. Against a loop over the digits, reading
// the numbers takes 37 % fewer instructions, the whole typed run 6 % fewer
// (callgrind, 10^5 full-range values).
std::optional<std::int32_t> TakeBufferedDecimal() noexcept {
  const unsigned char* at = input.buffer + input.next;
  const unsigned char* const buffered = input.buffer + input.filled;
  const bool negative = *at == '-';
  if (negative || *at == '+') ++at;
  // At most 16 digits, two words: the longest token with a value has 11
  // bytes, and leading zeros are rare.
  const std::uint64_t first = WordAt(at);
  unsigned count = LeadingDigits(first);
  std::uint64_t magnitude;
  if (count < 8) {
    if (count == 0) return std::nullopt;
    magnitude = DigitsValue(first, count);
  } else {
    const std::uint64_t second = WordAt(at + 8);
    const unsigned more = LeadingDigits(second);
    if (more == 8) return std::nullopt;
    static constexpr std::uint64_t kPowers[] = {1,      10,      100,      1000,
                                                10000,  100000,  1000000,  10000000};
    magnitude = std::uint64_t{DigitsValue(first, 8)} * kPowers[more];
    if (more > 0) magnitude += DigitsValue(second, more);
    count += more;
  }
  at += count;
  if (at >= buffered || *at > kBlankLimit || magnitude > kMaxMagnitude + negative) {
    return std::nullopt;
  }
  input.next = static_cast<std::size_t>(at - input.buffer);
  auto pattern = static_cast<std::uint32_t>(magnitude);
  if (negative) pattern = 0u - pattern;
  return static_cast<std::int32_t>(pattern);
}

// The bytes of a line at `at`: the text, the decimal form of `value` if there
// is one, and the line end. Returns where each piece ends.
struct LineEnds {
  std::size_t text;
  std::size_t digits;
  std::size_t line;
};

[[gnu::always_inline]] inline LineEnds MakeLine(
    unsigned char* at, std::string_view text, const std::int32_t* value) noexcept {
  Copy(at, text.data(), text.size());
  std::size_t end = text.size();
  if (value != nullptr) {
    end += FormatDecimal(*value, reinterpret_cast<char*>(at + end));
  }
  at[end] = kCR;
  at[end + 1] = kLF;
  return {text.size(), end, end + kLineEnd.size()};
}

// A line that may fill the block: made aside, then appended as its pieces.
// True when it filled the block, which then left.
[[gnu::noinline]] bool AppendLineAside(std::string_view text,
                                       const std::int32_t* value) noexcept {
  // An operation writes less than one block.
  unsigned char line[kStreamBufferSize];
  const LineEnds made = MakeLine(line, text, value);
  if (Fits(made.line)) {
    Copy(output.buffer + output.held, line, made.line);
    output.held += made.line;
    return false;
  }
  if (value != nullptr) {
    const std::size_t ends[] = {made.text, made.digits, made.line};
    AppendPieces(line, ends, 3);
  } else {
    const std::size_t ends[] = {made.text, made.line};
    AppendPieces(line, ends, 2);
  }
  return true;
}

// A line made in place in the run's own block, `held` bytes into it, that
// fills the block: the block leaves, and the line's bytes past it move to
// the start of the next. A failed request loses the rest of the line's piece
// (its text, its digits or its line end) that filled the block, as when the
// line goes in as its pieces. True when the run may go on in its own block
// with nothing to check.
[[gnu::noinline]] bool SendOwnBlockFilledBy(std::size_t held,
                                            const LineEnds& made) noexcept {
  const unsigned char* const line = output.own + held;
  output.held = kStreamBufferSize;
  std::size_t rest_from = kStreamBufferSize - held;
  if (!SendFullBlockItself()) {
    const std::size_t filled_by = rest_from - 1;
    rest_from = filled_by < made.text     ? made.text
                : filled_by < made.digits ? made.digits
                                          : made.line;
  }
  // Where the writer has just started, the rest goes to its first slot.
  CopyShort(output.buffer, line + rest_from, made.line - rest_from);
  output.held = made.line - rest_from;
  return output.buffer == output.own && !detail::check_pending;
}

// The lines of a listing in the run's own block, each made where it goes,
// the label one fixed move from a copy padded to kLabelMove bytes. With
// the one-line path in place as well, against lines made aside where they
// might fill the block and a call of WriteLabelled for each: the generated
// run takes 30 % fewer instructions, the typed one 19 % fewer (callgrind,
// 10^5 elements, one thread).
std::size_t AppendLinesToOwnBlock(std::string_view text,
                                  const std::int32_t* values,
                                  std::size_t count) noexcept {
  unsigned char label[kLabelMove] = {};
  std::memcpy(label, text.data(), text.size());
  std::size_t held = output.held;
  for (std::size_t done = 0; done < count;) {
    unsigned char* const at = output.own + held;
    std::memcpy(at, label, kLabelMove);
    const std::size_t digits =
        text.size() + FormatDecimal(values[done], reinterpret_cast<char*>(at + text.size()));
    at[digits] = kCR;
    at[digits + 1] = kLF;
    const std::size_t line = digits + kLineEnd.size();
    ++done;
    if (line < kStreamBufferSize - held) {
      held += line;
      continue;
    }
    if (!SendOwnBlockFilledBy(held, {text.size(), digits, line})) return done;
    held = output.held;
  }
  output.held = held;
  return count;
}

// The lines of a listing in the writer's slots: those that fit in their
// longest form are made in place, and the line that may fill the block goes
// in as its pieces.
std::size_t AppendLinesToSlot(std::string_view text, const std::int32_t* values,
                              std::size_t count) noexcept {
  const std::size_t longest = text.size() + kMaxDecimalSize + kLineEnd.size();
  std::size_t done = 0;
  for (;;) {
    unsigned char* const buffer = output.buffer;
    std::size_t held = output.held;
    while (done < count && longest < kStreamBufferSize - held) {
      held += MakeLine(buffer + held, text, values + done).line;
      ++done;
    }
    output.held = held;
    if (done == count) return done;
    const bool filled = AppendLineAside(text, values + done);
    ++done;
    if (filled || done == count) return done;
  }
}

}  // namespace

namespace detail {
bool check_pending = false;
}  // namespace detail

failures::IoCode TakeRecordedCode() noexcept {
  const failures::IoCode code = recorded;
  recorded = {};
  UpdateCheckPending();
  return code;
}

// The fast paths of the operations: where the whole of what an operation
// writes fits in the buffer without filling it, it is written there in one
// go. Otherwise it goes in as its pieces, by the rule of a block that fills.

void AppendText(std::string_view text) noexcept {
  if (text.size() <= kShortCopy && Fits(text.size())) {
    CopyShort(output.buffer + output.held, text.data(), text.size());
    output.held += text.size();
    return;
  }
  const std::size_t ends[] = {text.size()};
  AppendPieces(reinterpret_cast<const unsigned char*>(text.data()), ends, 1);
}

// A line is made where it goes when the buffer has room for its longest
// form, and otherwise aside.

void AppendLine(std::string_view text) noexcept {
  if (text.size() <= kShortCopy && Fits(text.size() + kLineEnd.size())) {
    output.held += MakeLine(output.buffer + output.held, text, nullptr).line;
    return;
  }
  AppendLineAside(text, nullptr);
}

void AppendLabelledLine(std::string_view text, std::int32_t value) noexcept {
  if (output.buffer == output.own && Accepting(output.state) &&
      text.size() <= kLabelMove) {
    const std::size_t held = output.held;
    const LineEnds made = MakeLine(output.own + held, text, &value);
    if (made.line < kStreamBufferSize - held) {
      output.held = held + made.line;
    } else {
      SendOwnBlockFilledBy(held, made);
    }
    return;
  }
  if (text.size() <= kShortCopy &&
      Fits(text.size() + kMaxDecimalSize + kLineEnd.size())) {
    output.held += MakeLine(output.buffer + output.held, text, &value).line;
    return;
  }
  AppendLineAside(text, &value);
}

std::size_t AppendLabelledLines(std::string_view text,
                                const std::int32_t* values,
                                std::size_t count) noexcept {
  if (count == 0) return 0;
  // On a console each line is pushed by itself; a closed or lost output
  // takes the one-line path, which opens it or drops the line.
  if (count == 1 || !Accepting(output.state) || output.console ||
      text.size() > kLabelMove) {
    AppendLabelledLine(text, values[0]);
    return 1;
  }
  return output.buffer == output.own ? AppendLinesToOwnBlock(text, values, count)
                                     : AppendLinesToSlot(text, values, count);
}

void Push() noexcept {
  if (output.console && output.held > 0 && Accepting(output.state)) SendHeld();
}

void SendHeldOutput() noexcept {
  if (WriterRunning()) StopWriter();
  if (output.state != OutputState::kClosed && output.held > 0) SendHeld();
}

IoFailure EndOperation(const void* address) noexcept {
  if (WriterRunning()) {
    if (operation.filled_block) {
      notes[operation.block % writer::kRingBlocks] = {
          address, static_cast<std::uint8_t>(operation.tail_begin),
          static_cast<std::uint8_t>(output.held)};
      operation.filled_block = false;
    }
    // A failure of the output handed over came first: it is the failure of
    // the operation that filled the block. So it is for a failure of this
    // operation's own, once the output before it has been written.
    if (output.state == OutputState::kLost || writer::Failed() ||
        recorded.number != 0) {
      if (const IoFailure failure = StopWriter()) return failure;
    }
  }
  if (recorded.number == 0) [[likely]] return {};
  return {TakeRecordedCode(), address};
}

IoFailure AwaitOutput() noexcept {
  return WriterRunning() ? StopWriter() : IoFailure{};
}

std::int32_t ReadNumber() noexcept {
  if (input.open && !input.ended && input.next < input.filled) {
    if (const auto value = TakeBufferedDecimal()) return *value;
  }
  if (!SkipBlanks()) return 0;
  unsigned char room[kMaxTokenSize];
  const std::span<const unsigned char> token = CollectToken(room);
  if (const auto value = ConvertToken(token.data(), token.size())) return *value;
  RecordOwnCode(kInvalidNumber);
  return 0;
}

void SkipLine() noexcept {
  // Mostly the line ends with the byte in hand.
  if (input.open && !input.ended && input.next < input.filled &&
      input.buffer[input.next] == kLF) {
    ++input.next;
    return;
  }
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
  if (WriterRunning()) StopWriter();
  if (output.state != OutputState::kClosed && output.held > 0) {
    platform::WriteStandardOutput(output.buffer, output.held);
  }
  output = OutputStream{};
  input = InputStream{};
  writer::Release();
  std::free(notes);
  notes = nullptr;
  UpdateCheckPending();
}

}  // namespace console
