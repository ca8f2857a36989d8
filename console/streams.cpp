#include "console/streams.h"

#include <cstring>

#include "console/number.h"
#include "platform/platform.h"

namespace console {
namespace {

constexpr int kEndOfInput = -1;
constexpr unsigned char kEndOfFileMark = 0x1A;
constexpr unsigned char kBlankLimit = 32;  // bytes 0..32 separate tokens
constexpr unsigned char kCR = 0x0D;
constexpr unsigned char kLF = 0x0A;

struct OutputStream {
  bool open;
  bool console;
  std::size_t held;
  unsigned char buffer[kStreamBufferSize];
};

struct InputStream {
  bool open;
  bool ended;
  std::size_t filled;
  std::size_t next;
  unsigned char buffer[kStreamBufferSize];
};

OutputStream output;
InputStream input;
failures::IoCode recorded;

// The program's own codes are those the I/O message table was made for.
void RecordOwnCode(std::int32_t code) noexcept { recorded = {code, true}; }

void RecordOsError(std::int32_t error) noexcept {
  recorded = {error, platform::ErrorNumbersHaveTableTexts()};
}

bool OpenOutput() noexcept {
  const platform::OutputKind kind = platform::OpenStandardOutput();
  if (kind == platform::OutputKind::kUnavailable ||
      kind == platform::OutputKind::kUndetermined) {
    RecordOwnCode(kOutputUnavailable);
    return false;
  }
  output.console = kind == platform::OutputKind::kCharacterDevice;
  output.held = 0;
  output.open = true;
  return true;
}

// The buffer is emptied whether or not the request succeeds, so bytes that
// failed to leave are never sent later.
bool SendBuffer() noexcept {
  const std::int32_t error =
      platform::WriteStandardOutput(output.buffer, output.held);
  output.held = 0;
  if (error != 0) {
    RecordOsError(error);
    return false;
  }
  return true;
}

// Opens the stream, refills the buffer or meets the end of input: everything
// a take needs beyond handing out the next buffered byte.
[[gnu::noinline]] int TakeByteSlowly() noexcept {
  if (!input.open) {
    if (!platform::OpenStandardInput()) {
      RecordOwnCode(kInputUnavailable);
      return kEndOfInput;
    }
    input = InputStream{.open = true, .ended = false, .filled = 0, .next = 0,
                        .buffer = {}};
  }
  if (input.ended) return kEndOfInput;
  if (input.next == input.filled) {
    const platform::ReadResult result =
        platform::ReadStandardInput(input.buffer, kStreamBufferSize);
    if (result.error != 0) {
      RecordOsError(result.error);
      return kEndOfInput;  // the next take asks again
    }
    if (result.count == 0) {
      input.ended = true;
      return kEndOfInput;
    }
    input.filled = result.count;
    input.next = 0;
  }
  if (input.buffer[input.next] == kEndOfFileMark) {
    input.ended = true;  // the mark stays unconsumed, and nothing more is read
    return kEndOfInput;
  }
  return input.buffer[input.next++];
}

inline int TakeByte() noexcept {
  if (input.next < input.filled) [[likely]] {
    const unsigned char byte = input.buffer[input.next];
    if (byte != kEndOfFileMark) {
      ++input.next;
      return byte;
    }
  }
  return TakeByteSlowly();
}

// Copies a piece of sizeof(Word) to 2 * sizeof(Word) bytes as its first and
// its last word, which may overlap.
template <typename Word>
void CopyEnds(unsigned char* to, const unsigned char* from,
              std::size_t size) noexcept {
  Word head, tail;
  std::memcpy(&head, from, sizeof head);
  std::memcpy(&tail, from + size - sizeof tail, sizeof tail);
  std::memcpy(to, &head, sizeof head);
  std::memcpy(to + size - sizeof tail, &tail, sizeof tail);
}

struct Block16 {
  std::uint64_t low, high;
};

// Appended pieces are mostly a few bytes to a few dozen: copying them with a
// couple of word moves beats calling the library for each.
inline void CopyShort(unsigned char* to, const unsigned char* from,
                      std::size_t size) noexcept {
  if (size > 32) {
    std::memcpy(to, from, size);
  } else if (size >= 16) {
    CopyEnds<Block16>(to, from, size);
  } else if (size >= 8) {
    CopyEnds<std::uint64_t>(to, from, size);
  } else if (size >= 4) {
    CopyEnds<std::uint32_t>(to, from, size);
  } else if (size >= 2) {
    CopyEnds<std::uint16_t>(to, from, size);
  } else if (size == 1) {
    *to = *from;
  }
}

// Only a byte that has just been delivered is ever given back.
void GiveBack() noexcept { --input.next; }

bool IsBlank(int byte) noexcept { return byte <= kBlankLimit; }

}  // namespace

std::int32_t RecordedCode() noexcept { return recorded.number; }

failures::IoCode TakeRecordedCode() noexcept {
  const failures::IoCode code = recorded;
  recorded = {};
  return code;
}

// The filling loop: every time the buffer becomes full it is sent.
[[gnu::noinline]] void AppendFilling(const unsigned char* next,
                                     std::size_t left) noexcept {
  if (!output.open && !OpenOutput()) return;
  while (left >= kStreamBufferSize - output.held) {
    const std::size_t room = kStreamBufferSize - output.held;
    CopyShort(output.buffer + output.held, next, room);
    output.held = kStreamBufferSize;
    next += room;
    left -= room;
    if (!SendBuffer()) return;  // the rest of this append is lost
  }
  CopyShort(output.buffer + output.held, next, left);
  output.held += left;
}

void Append(std::string_view bytes) noexcept {
  const auto* next = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  if (output.open && size < kStreamBufferSize - output.held) [[likely]] {
    CopyShort(output.buffer + output.held, next, size);
    output.held += size;
    return;
  }
  AppendFilling(next, size);
}

void AppendDecimal(std::int32_t value) noexcept {
  if (output.open && kStreamBufferSize - output.held > kMaxDecimalSize) {
    // Room for the longest form, and the buffer cannot become full: the
    // digits can go straight in.
    output.held += FormatDecimal(
        value, reinterpret_cast<char*>(output.buffer + output.held));
    return;
  }
  unsigned char decimal[kMaxDecimalSize];
  AppendFilling(decimal,
                FormatDecimal(value, reinterpret_cast<char*>(decimal)));
}

void Push() noexcept {
  if (output.open && output.console && output.held > 0) SendBuffer();
}

void SendHeldOutput() noexcept {
  if (output.open && output.held > 0) SendBuffer();
}

std::int32_t ReadNumber() noexcept {
  int byte;
  do {
    byte = TakeByte();
    if (byte == kEndOfInput) return 0;
  } while (IsBlank(byte));
  GiveBack();

  unsigned char token[kMaxTokenSize];
  std::size_t size = 0;
  // Bytes already buffered are collected with the position held in a local:
  // stores into the token could otherwise alias the stream's state. A blank,
  // or the end-of-file mark (which is below 33 too), ends the token and stays
  // in the input, as a take would leave it.
  std::size_t next = input.next;
  while (size < kMaxTokenSize && next < input.filled &&
         input.buffer[next] > kBlankLimit) {
    token[size++] = input.buffer[next++];
  }
  const bool ended_in_buffer = next < input.filled;
  input.next = next;
  while (!ended_in_buffer && size < kMaxTokenSize) {
    byte = TakeByte();
    if (byte == kEndOfInput) break;
    if (IsBlank(byte)) {
      GiveBack();
      break;
    }
    token[size++] = static_cast<unsigned char>(byte);
  }

  if (const auto value = ConvertToken(token, size)) return *value;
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
  if (output.open && output.held > 0) {
    platform::WriteStandardOutput(output.buffer, output.held);
  }
  output = OutputStream{};
  input = InputStream{};
}

}  // namespace console
