#pragma once
/// The output stream: standard output behind a buffer of 128 bytes, opened
/// at the first append. A buffer that becomes full is sent at once with one
/// write request; on a console each operation also pushes what it holds.
/// Nothing here allocates or throws: a failure is stored as the recorded
/// code (recorded_code.h), which the operation checks at its end. The line
/// one operation writes is made inline in it, where it does not fill a block.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "console/messages.h"
#include "console/number.h"

namespace console {

inline constexpr std::size_t kOutputBufferSize = 128;

namespace detail {

// The buffer: a block that leaves with one write request once it is full,
// room past it for the rest of the line that filled it, and as much again.
//
//   | block, 128 bytes          | room, the longest line: 82 | 82 more |
//                   ^ held: where the next line is made, whole
//
// A listing moves each line it makes in kLineMove bytes, whatever the line's
// size; the rest of a line that filled the block moves down in kLongestLine
// bytes, whatever its size, from as far as the room's end.
inline constexpr std::size_t kLongestLine = kLongestMessage + kDecimalLineRoom;
inline constexpr std::size_t kLineMove = 48;  // against the line's size: 8.0 % typed, 20.8 % gen.

struct OutputStream {
  bool open;
  bool console;  // a character device: every operation pushes
  std::size_t held;
  unsigned char buffer[kOutputBufferSize + 2 * kLongestLine];
};
extern OutputStream output;  // kept by output.cpp

void OpenAndAppend(std::string_view text, const std::int32_t* value, bool line_end) noexcept;

// The line made at `start`, its pieces (text, decimal form, line end) ending where given
// from there, has filled the block: the block leaves, true where it did, and the line's
// rest moves to the buffer's start; a failed request loses the rest of its piece too.
bool SendFilledBlock(std::size_t start, std::size_t text_end,
                     std::size_t value_end, std::size_t line_end) noexcept;

}  // namespace detail

/// On a console, sends what the buffer holds, storing a failed request's code; else nothing.
void PushToConsole() noexcept;

/// Appends what one write operation writes, opening the stream first if need be, then
/// pushes: `text`, then the decimal form of `*value` and a line end where `value` is given,
/// or a line end alone where `line_end` is set. Each is a piece of its own: when the buffer
/// becomes full it is sent, a failed request loses the bytes of its buffer and the rest of
/// the piece that filled it, and the later pieces still go in. `text` is at most as long as
/// the longest message (messages.h): one line fills at most one block.
/// Inline, against a call: saves 3.3 % typed, costs 0.1 % generated at 10^6 (callgrind, d2ed1b3).
[[gnu::always_inline]] inline void Append(std::string_view text, const std::int32_t* value,
                                          bool line_end) noexcept {
  using namespace detail;
  if (!output.open) [[unlikely]] return OpenAndAppend(text, value, line_end);
  const std::int32_t number = value != nullptr ? *value : 0;  // before the text's stores
  const std::size_t start = output.held;
  unsigned char* const at = output.buffer + start;
  std::memcpy(at, text.data(), text.size());
  const std::size_t text_end = text.size();
  std::size_t end = text_end;
  if (value != nullptr) {
    end += FormatDecimalLine(number, reinterpret_cast<char*>(at + end));
  } else if (line_end) {
    std::memcpy(at + end, "\r\n", 2);
    end += 2;
  }
  const std::size_t value_end = value != nullptr ? end - 2 : text_end;
  if (start + end >= kOutputBufferSize) [[unlikely]] {
    SendFilledBlock(start, text_end, value_end, end);
    return PushToConsole();
  }
  output.held = start + end;
  if (output.console) [[unlikely]] return PushToConsole();
}

/// Append with `text`, each of `values` and a line end in turn, as far as
/// the first line whose block fails to leave, or to the last; returns how
/// many went in (one on a console, or where `text` is over 33 bytes). A
/// caller that checks after each return checks wherever a failure can arise.
std::size_t AppendLabelledLines(std::string_view text, const std::int32_t* values,
                                std::size_t count) noexcept;

/// Sends what the buffer holds, whatever kind of stream it is, and stores
/// the code of a failed request: before a failure report, and as the last
/// write of a completed run. The buffer is emptied whether or not the request
/// succeeds, so bytes that failed to leave are never sent later.
void SendHeldStoringFailure() noexcept;

/// The shutdown of the stream: sends what it holds, storing no failure, and
/// leaves it not open, as at start.
void CloseOutputIgnoringFailure() noexcept;

}  // namespace console
