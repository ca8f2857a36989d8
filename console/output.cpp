#include "console/output.h"

#include <algorithm>
#include <cstring>

#include "console/number.h"
#include "console/recorded_code.h"
#include "platform/platform.h"

namespace console {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

struct OutputStream {
  bool open;
  bool console;  // a character device: every operation pushes
  std::size_t held;
  unsigned char buffer[kOutputBufferSize];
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

// Makes the whole of what an operation writes where it goes, where its
// longest form fits without filling the buffer; false where it may not.
[[gnu::always_inline]] inline bool AppendInPlace(std::string_view text,
                                                 const std::int32_t* value,
                                                 bool line_end) noexcept {
  if (text.size() + kMaxDecimalSize + kLineEnd.size() >=
      kOutputBufferSize - output.held) {
    return false;
  }
  char* const start = reinterpret_cast<char*>(output.buffer + output.held);
  CopyShort(start, text.data(), text.size());
  char* at = start + text.size();
  if (value != nullptr) at += FormatDecimal(*value, at);
  if (line_end) at = std::copy(kLineEnd.begin(), kLineEnd.end(), at);
  output.held += static_cast<std::size_t>(at - start);
  return true;
}

}  // namespace

void Append(std::string_view text, const std::int32_t* value,
            bool line_end) noexcept {
  if (!output.open && !Open()) return;
  if (!AppendInPlace(text, value, line_end)) {
    char digits[kMaxDecimalSize];
    AppendPiece(text);
    if (value != nullptr) AppendPiece({digits, FormatDecimal(*value, digits)});
    if (line_end) AppendPiece(kLineEnd);
  }
  Push();
}

// Lines made where they go, one after another, as long as each fits; the
// one that may not goes in through Append, and the caller checks.
std::size_t AppendLabelledLines(std::string_view text, const std::int32_t* values,
                                std::size_t count) noexcept {
  std::size_t done = 0;
  while (done < count) {
    const std::int32_t* const value = values + done++;
    if (!output.open || output.console || !AppendInPlace(text, value, true)) {
      Append(text, value, true);
      return done;
    }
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
