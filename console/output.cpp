#include "console/output.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "console/number.h"
#include "console/recorded_code.h"
#include "platform/platform.h"

namespace console {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// A line of at most kLongestInPlace bytes is made where it goes, in the
// buffer or past its end, in the room that follows it.
constexpr std::size_t kLongestInPlace = 96;

struct OutputStream {
  bool open;
  bool console;  // a character device: every operation pushes
  std::size_t held;
  unsigned char buffer[kOutputBufferSize + kLongestInPlace];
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

// Copies a short text with two moves of a fixed size, overlapping where the
// size is none of theirs. Against memcpy: 12 % of the typed run at 10^6,
// 270 ns (bench/run.sh).
[[gnu::always_inline]] inline void CopyShort(void* to, const void* from,
                                             std::size_t size) noexcept {
  auto* out = static_cast<unsigned char*>(to);
  const auto* in = static_cast<const unsigned char*>(from);
  if (size > 64) {
    std::memcpy(out, in, size);
  } else if (size >= 32) {
    std::memcpy(out, in, 32);
    std::memcpy(out + size - 32, in + size - 32, 32);
  } else if (size >= 16) {
    std::memcpy(out, in, 16);
    std::memcpy(out + size - 16, in + size - 16, 16);
  } else if (size >= 8) {
    std::memcpy(out, in, 8);
    std::memcpy(out + size - 8, in + size - 8, 8);
  } else if (size >= 4) {
    std::memcpy(out, in, 4);
    std::memcpy(out + size - 4, in + size - 4, 4);
  } else {
    for (std::size_t i = 0; i < size; ++i) out[i] = in[i];
  }
}

// One piece into the buffer, which leaves each time it becomes full; a
// failed request loses the rest of the piece.
void AppendPiece(std::string_view piece) noexcept {
  const char* next = piece.data();
  std::size_t left = piece.size();
  while (left >= kOutputBufferSize - output.held) {
    const std::size_t room = kOutputBufferSize - output.held;
    std::memcpy(output.buffer + output.held, next, room);
    output.held = kOutputBufferSize;
    if (!SendHeld()) return;
    next += room;
    left -= room;
  }
  CopyShort(output.buffer + output.held, next, left);
  output.held += left;
}

// The line just made at `start` has filled the buffer: the block leaves,
// and the line's bytes past it move to the buffer's start. A failed request
// loses the rest of the piece that filled the block; each of `ends` is where
// a piece of the line ends.
void SendBlockFilledBy(std::size_t start, std::span<const std::size_t> ends) noexcept {
  const std::size_t line = ends.back();
  std::size_t rest = kOutputBufferSize - start;  // the line's first byte past the block
  output.held = kOutputBufferSize;
  if (!SendHeld()) {
    const std::size_t filled_by = rest - 1;
    rest = *std::upper_bound(ends.begin(), ends.end(), filled_by);
  }
  CopyShort(output.buffer, output.buffer + start + rest, line - rest);
  output.held = line - rest;
}

// Whether a line of `text`, a decimal form and a line end is short enough to
// be made where it goes.
bool FitsInPlace(std::string_view text) noexcept {
  return text.size() + kMaxDecimalSize + kLineEnd.size() <= kLongestInPlace;
}

// Makes what an operation writes where it goes, the text, the decimal form
// of `*value` where there is one and a line end where `line_end` is set;
// true when the block left with it. The text fits in place.
[[gnu::always_inline]] inline bool AppendInPlace(std::string_view text,
                                                 const std::int32_t* value,
                                                 bool line_end) noexcept {
  const std::size_t start = output.held;
  char* const at = reinterpret_cast<char*>(output.buffer + start);
  CopyShort(at, text.data(), text.size());
  std::size_t ends[3];
  std::size_t pieces = 0;
  std::size_t end = ends[pieces++] = text.size();
  if (value != nullptr) end = ends[pieces++] = end + FormatDecimal(*value, at + end);
  if (line_end) {
    at[end] = '\r';
    at[end + 1] = '\n';
    end = ends[pieces++] = end + kLineEnd.size();
  }
  if (end < kOutputBufferSize - start) {
    output.held = start + end;
    return false;
  }
  SendBlockFilledBy(start, {ends, pieces});
  return true;
}

}  // namespace

void Append(std::string_view text, const std::int32_t* value,
            bool line_end) noexcept {
  if (!output.open && !Open()) return;
  if (FitsInPlace(text)) {
    AppendInPlace(text, value, line_end);
  } else {
    char digits[kMaxDecimalSize];
    AppendPiece(text);
    if (value != nullptr) AppendPiece({digits, FormatDecimal(*value, digits)});
    if (line_end) AppendPiece(kLineEnd);
  }
  Push();
}

// Lines made where they go, one after another, as far as one that makes the
// block leave; on a console, and where the stream is still to be opened,
// one line goes in through Append.
std::size_t AppendLabelledLines(std::string_view text, const std::int32_t* values,
                                std::size_t count) noexcept {
  if (!output.open || output.console || !FitsInPlace(text)) {
    Append(text, values, true);
    return 1;
  }
  std::size_t done = 0;
  while (done < count) {
    if (AppendInPlace(text, values + done++, true)) break;
  }
  return done;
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
