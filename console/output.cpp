#include "console/output.h"

#include <cstring>

#include "console/messages.h"
#include "console/number.h"
#include "console/recorded_code.h"
#include "platform/platform.h"

namespace console {
namespace {

// Every line an operation writes, at most the longest message, a decimal
// form and a line end, is made where it goes: in the buffer, and past its
// end in the room that follows. Lines are moved in whole moves of kMove
// bytes, and the room takes the last of them.
constexpr std::size_t kMove = 16;
constexpr std::size_t kLongestLine = kLongestMessage + kMaxDecimalSize + 2;
constexpr std::size_t kLineRoom = (kLongestLine + kMove - 1) / kMove * kMove;
constexpr std::size_t kCommonLine = 3 * kMove;  // moved whatever the line's size

struct OutputStream {
  bool open;
  bool console;  // a character device: every operation pushes
  std::size_t held;
  alignas(kMove) unsigned char buffer[kOutputBufferSize + kLineRoom + kCommonLine];
};

OutputStream output;

bool Open() noexcept {
  const platform::OutputKind kind = platform::OpenStandardOutput();
  if (kind == platform::OutputKind::kUnavailable ||
      kind == platform::OutputKind::kUndetermined) {
    RecordOwnCode(kOutputUnavailable);
    return false;
  }
  output.open = true;
  output.console = kind == platform::OutputKind::kCharacterDevice;
  output.held = 0;
  return true;
}

// One write request for the bytes held. The buffer is emptied whether or not
// the request succeeds, so bytes that failed to leave are never sent later.
bool SendHeld() noexcept {
  const std::int32_t error = platform::WriteStandardOutput(output.buffer, output.held);
  output.held = 0;
  if (error == 0) return true;
  RecordOsError(error);
  return false;
}

// A line of `size` bytes in whole moves of kMove, at least kCommonLine of
// them: where the line came from has room for the last move. A listing's
// lines take the kCommonLine alone.
[[gnu::always_inline]] inline void MoveLine(unsigned char* to, const unsigned char* from,
                                            std::size_t size) noexcept {
  std::memcpy(to, from, kCommonLine);
  for (std::size_t moved = kCommonLine; moved < size; moved += kMove) {
    std::memcpy(to + moved, from + moved, kMove);
  }
}

// A text of the caller's, exactly: overlapping moves of a fixed size.
[[gnu::always_inline]] inline void CopyText(unsigned char* to,
                                            std::string_view text) noexcept {
  const char* from = text.data();
  const std::size_t size = text.size();
  if (size >= kMove) {
    for (std::size_t done = 0; done + kMove < size; done += kMove) {
      std::memcpy(to + done, from + done, kMove);
    }
    std::memcpy(to + size - kMove, from + size - kMove, kMove);
  } else if (size >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + size - 8, from + size - 8, 8);
  } else {
    for (std::size_t i = 0; i < size; ++i) to[i] = static_cast<unsigned char>(from[i]);
  }
}

// Where the pieces of a line end, counted from its start: the text, the
// decimal form (where there is none, where the text ends), the line end.
struct Pieces {
  std::size_t text, value, end;
};

// The value's decimal form and a line end, after the text of `line` at `at`.
[[gnu::always_inline]] inline void EndLine(unsigned char* at, std::int32_t value,
                                           Pieces& line) noexcept {
  line.value = line.text + FormatDecimal(value, reinterpret_cast<char*>(at + line.text));
  std::memcpy(at + line.value, "\r\n", 2);
  line.end = line.value + 2;
}

// The line made at `start` has filled the block: the block leaves, and the
// line's bytes past it move to the buffer's start. A failed request loses
// the rest of the piece that filled the block as well. Nothing but where
// the kept bytes would begin is held across the request.
[[gnu::noinline]] bool SendFilledBlock(std::size_t start, std::size_t text_end,
                                       std::size_t value_end, std::size_t line_end) noexcept {
  const std::size_t kept_after_failure =
      start + (start + text_end >= kOutputBufferSize    ? text_end
               : start + value_end >= kOutputBufferSize ? value_end
                                                        : line_end);
  output.held = start + line_end;
  const std::int32_t error =
      platform::WriteStandardOutput(output.buffer, kOutputBufferSize);
  const std::size_t kept = error == 0 ? kOutputBufferSize : kept_after_failure;
  MoveLine(output.buffer, output.buffer + kept, output.held - kept);
  output.held -= kept;
  if (error == 0) return true;
  RecordOsError(error);
  return false;
}

}  // namespace

// Where the stream is still to be opened: opens it, then appends.
[[gnu::noinline]] void OpenAndAppend(std::string_view text, const std::int32_t* value,
                                     bool line_end) noexcept {
  if (Open()) Append(text, value, line_end);
}

// Every call leaves Append as its last step, so that the line's making
// keeps nothing across a call.
void Append(std::string_view text, const std::int32_t* value,
            bool line_end) noexcept {
  if (!output.open) [[unlikely]] return OpenAndAppend(text, value, line_end);
  const std::size_t start = output.held;
  unsigned char* const at = output.buffer + start;
  CopyText(at, text);
  Pieces line{text.size(), text.size(), text.size()};
  if (value != nullptr) {
    line.value = line.end += FormatDecimal(*value, reinterpret_cast<char*>(at + line.end));
  }
  if (line_end) {
    std::memcpy(at + line.end, "\r\n", 2);
    line.end += 2;
  }
  if (start + line.end >= kOutputBufferSize) [[unlikely]] {
    SendFilledBlock(start, line.text, line.value, line.end);
    return Push();
  }
  output.held = start + line.end;
  if (output.console) [[unlikely]] return Push();
}

// On a file or a pipe, the lines are made one after another in a line of
// their own, each value's line once for its repeats that follow it, and
// moved to where they go; the listing stops where a request fails. On a
// console, where the stream is still to be opened and where the lines are
// longer than the common ones, one line goes in through Append.
std::size_t AppendLabelledLines(std::string_view text, const std::int32_t* values,
                                std::size_t count) noexcept {
  if (!output.open || output.console ||
      text.size() + kMaxDecimalSize + 2 > kCommonLine) {
    Append(text, values, true);
    return 1;
  }
  alignas(kMove) unsigned char made[kCommonLine];
  CopyText(made, text);
  Pieces line{text.size(), 0, 0};
  std::int32_t previous = ~values[0];
  std::size_t held = output.held;
  for (const std::int32_t* next = values; next != values + count;) {
    const std::int32_t value = *next++;
    if (value != previous) EndLine(made, value, line);
    previous = value;
    std::memcpy(output.buffer + held, made, kCommonLine);
    held += line.end;
    if (held < kOutputBufferSize) continue;
    if (!SendFilledBlock(held - line.end, line.text, line.value, line.end)) {
      return static_cast<std::size_t>(next - values);
    }
    held = output.held;
  }
  output.held = held;
  return count;
}

void Push() noexcept {
  if (output.open && output.console && output.held > 0) SendHeld();
}

void SendHeldOutput() noexcept {
  if (output.open && output.held > 0) SendHeld();
}

void CloseOutput() noexcept {
  if (output.open && output.held > 0) {
    platform::WriteStandardOutput(output.buffer, output.held);
  }
  output = OutputStream{};
}

}  // namespace console
