#include "console/input.h"

#include <cstddef>
#include <cstring>

#include "console/number.h"
#include "console/recorded_code.h"
#include "platform/platform.h"

namespace console {
namespace {

constexpr std::size_t kInputBufferSize = 128;
constexpr int kEndOfInput = -1;
constexpr unsigned char kEndOfFileMark = 0x1A;
constexpr unsigned char kBlankLimit = 32;  // bytes 0..32 separate tokens
constexpr unsigned char kCR = 0x0D, kLF = 0x0A;

// The buffer, and what may be read of it:
//
//   | look-behind, 16 | carry room, 16 | a request's bytes, up to 128 | look-ahead, 16 |
//                                      ^ kRequestStart   filled, at the most ^
//
// A token cut by a request's end moves to the carry room's end, before the next request's
// bytes. The decimal reader may read 16 bytes before a token and past those delivered.
constexpr std::size_t kCarryRoom = 16, kRequestStart = kDecimalLookBehind + kCarryRoom;

struct InputStream {
  bool open;
  bool ended;
  std::size_t filled;  // where the bytes the last read request delivered end
  std::size_t next;    // the next byte to deliver
  unsigned char buffer[kRequestStart + kInputBufferSize + kDecimalLookAhead];
};

InputStream input;

bool Open() noexcept {
  if (!platform::OpenStandardInput()) {
    RecordOwnCode(kInputUnavailable);
    return false;
  }
  input = InputStream{};
  input.open = true;
  return true;
}

// One read request, its bytes after any still to deliver (a token's start).
// False when it delivers nothing: at the end of input, which then holds, or
// after a failure, which is stored, and the next take asks again.
bool Refill() noexcept {
  const std::size_t kept = input.filled - input.next;
  std::memmove(input.buffer + kRequestStart - kept, input.buffer + input.next, kept);
  const auto result = platform::ReadStandardInput(input.buffer + kRequestStart, kInputBufferSize);
  input.next = kRequestStart - kept;
  input.filled = kRequestStart + result.count;
  if (result.error != 0) {
    RecordOsError(result.error);
  } else if (result.count == 0) {
    input.ended = true;
  }
  return result.error == 0 && result.count != 0;
}

// The next byte of the input, or kEndOfInput, where the buffer holds none
// to deliver (a refill first, where the input has not ended) or the next one
// is the end-of-file mark.
int RefillAndTakeByte() noexcept {
  if (!input.open && !Open()) return kEndOfInput;
  if (input.ended) return kEndOfInput;
  if (input.next == input.filled && !Refill()) return kEndOfInput;
  if (input.buffer[input.next] == kEndOfFileMark) {
    input.ended = true;  // the mark stays unconsumed, and nothing more is read
    return kEndOfInput;
  }
  return input.buffer[input.next++];
}

// The next byte of the input, or kEndOfInput. Once the input has ended,
// the buffer holds nothing to deliver or its next byte is the mark.
int TakeByte() noexcept {
  if (input.next < input.filled && input.buffer[input.next] != kEndOfFileMark) [[likely]] {
    return input.buffer[input.next++];
  }
  return RefillAndTakeByte();
}

// Only a byte that has just been delivered is ever given back.
void GiveBack() noexcept { --input.next; }

bool IsBlank(int byte) noexcept { return byte <= kBlankLimit; }

// A whole token's value; one that is no valid integer stores code 106.
std::int32_t ConvertHeld(const unsigned char* token, std::size_t size) noexcept {
  if (const auto value = ConvertToken(token, size)) return *value;
  RecordOwnCode(kInvalidNumber);
  return 0;
}

// The value of the number's token read byte by byte: blanks crossed,
// kMaxTokenSize bytes at most.
std::int32_t ReadTokenValue() noexcept {
  int byte = TakeByte();
  while (byte != kEndOfInput && IsBlank(byte)) byte = TakeByte();
  if (byte == kEndOfInput) return 0;

  // A blank (the end-of-file mark too) and the byte after a full token stay.
  unsigned char token[kMaxTokenSize];
  token[0] = static_cast<unsigned char>(byte);
  std::size_t size = 1;
  while (size < kMaxTokenSize) {
    byte = TakeByte();
    if (byte == kEndOfInput) break;
    if (IsBlank(byte)) {
      GiveBack();
      break;
    }
    token[size++] = static_cast<unsigned char>(byte);
  }
  return ConvertHeld(token, size);
}

// Where the common line's reader does not take the line: bytes still to deliver that
// start a token running past them, short enough to go before the next request's bytes,
// are joined to that request's and read again; any other line is read byte by byte.
// Where the joining request fails, the token ends at the bytes held, as a take after
// them would have ended it, and the line skip asks again.
std::int32_t JoinOrReadByteByByte() noexcept {
  bool cut = input.next < input.filled && input.filled - input.next <= kCarryRoom;
  for (std::size_t at = input.next; cut && at < input.filled; ++at) {
    cut = !IsBlank(input.buffer[at]);
  }
  if (cut && Refill()) return ReadNumber();
  std::int32_t value;
  if (cut && !input.ended) {  // the request failed
    const std::size_t start = input.next;
    input.next = input.filled;
    value = ConvertHeld(input.buffer + start, input.filled - start);
  } else {
    value = ReadTokenValue();
  }
  SkipLine();
  return value;
}

}  // namespace

std::int32_t ReadNumber() noexcept {
  // The common line, a decimal token and its LF, read 16 bytes at a time.
  if (input.next < input.filled) [[likely]] {
    std::int32_t value;
    if (const unsigned char* after = ConvertDecimalAhead(
            input.buffer + input.next, input.buffer + input.filled, value)) {
      input.next = static_cast<std::size_t>(after - input.buffer);
      if (*after == kLF) {
        ++input.next;
      } else {
        SkipLine();
      }
      return value;
    }
  }
  return JoinOrReadByteByByte();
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

void CloseInput() noexcept { input = InputStream{}; }

}  // namespace console
